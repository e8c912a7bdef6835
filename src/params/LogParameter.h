#pragma once

#include "params/Parameter.h"

/** A continuous parameter mapped logarithmically between its normalised and logical values.
    The range must be above 0. */
class LogParameter : public Parameter
{
public:
    LogParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                  double minValue, double maxValue, double defaultValue, int precision, const juce::String& valueTexts,
                  juce::uint32 flags);

    void setMinMax (double min, double max) override;
    double normalizedToLogical (float value) const override;
    float logicalToNormalized (double value) const override;
    bool isLinear() const override { return false; }
    Parameter* duplicate() const override;

protected:
    double logMin = 0.0;
    double logMax = 0.0;
};
