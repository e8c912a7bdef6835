#pragma once

#include "params/Parameter.h"

/** A switch: range 0..1 in two steps; valueTexts names the off and on states ("Off|On"). */
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                      bool defaultValue, const juce::String& valueTexts, juce::uint32 flags);

    int getStepsCount() const override { return 2; }
    /** The range of a switch is always 0..1, whatever is asked. */
    void setMinMax (double min, double max) override;
    /** The off text below 0.5, the on text from 0.5, even when that text is empty. */
    juce::String logicalToText (double value) const override;
    Parameter* duplicate() const override;
};
