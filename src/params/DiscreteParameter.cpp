/*
 * An integer selector built on Parameter. The step count comes from the range and values are
 * rounded to whole numbers. A value's text is taken from valueTexts by its offset from minValue,
 * or else printed as an integer. Typed text is read as a number, an end text or a step name.
 */
#include "params/DiscreteParameter.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& internalNameIn, const juce::String& nameIn,
                                      const juce::String& labelIn, int minIn, int maxIn, int defaultIn,
                                      const juce::String& valueTextsIn, juce::uint32 flagsIn)
    : Parameter (internalNameIn, nameIn, labelIn, minIn, maxIn, defaultIn, 0, valueTextsIn, flagsIn)
{
    typeName = "DiscreteParameter";
    // The step texts live in valueTexts alone; none of them is an end or middle text.
    minText = {};
    maxText = {};
    middleText = {};
}

int DiscreteParameter::getStepsCount() const
{
    // For example, min 0 and max 2 give floor(3) = 3 steps.
    return roundToInt (std::floor (maxValue - minValue + 1.0));
}

double DiscreteParameter::getValue() const
{
    return std::round (getLogicalValue());
}

juce::String DiscreteParameter::logicalToText (double value) const
{
    if (! valueTexts.isEmpty())
        return valueTexts[roundToInt (value - minValue)];

    juce::String text;
    if (getEndText (value, text))
        return text;
    return formatInteger (value);
}

bool DiscreteParameter::textToLogical (const juce::String& text, double& value) const
{
    // Starting from the current value, text that matches nothing returns false with the value
    // unchanged.
    auto v = getLogicalValue();
    bool success = scanNumber (text, v);
    // matchEndTexts comes first so it always runs, and a matched end text overrides a scanned
    // number.
    success = matchEndTexts (text, v) || success;

    // No break: a matching step name overrides any number, and the last match wins.
    for (int i = 0; i < valueTexts.size(); ++i)
    {
        if (valueTexts[i].equalsIgnoreCase (text))
        {
            v = minValue + i;
            success = true;
        }
    }

    value = v;
    return success;
}

Parameter* DiscreteParameter::duplicate() const
{
    return new DiscreteParameter (*this);
}
