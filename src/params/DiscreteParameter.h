#pragma once

#include "params/Parameter.h"

/** A selector over the integers minValue..maxValue; valueTexts names each step in order
    ("Off|LF|HF"), and without them the value shows as an integer. */
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& internalName, const juce::String& name, const juce::String& label,
                       int minValue, int maxValue, int defaultValue, const juce::String& valueTexts,
                       juce::uint32 flags);

    int getStepsCount() const override;
    /** The logical value rounded half away from zero. */
    double getValue() const override;
    /** The step's own text (empty for a value outside the texts), else the integer. */
    juce::String logicalToText (double value) const override;
    /** A number, or one of the step texts in any letter case. */
    bool textToLogical (const juce::String& text, double& value) const override;
    Parameter* duplicate() const override;
};
