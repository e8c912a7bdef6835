/*
 * Formats frequencies with more decimals the smaller the value, and adds " Hz" only when a label
 * is set and the value shows no end text.
 */
#include "params/PreciseFrequencyParameter.h"

juce::String PreciseFrequencyParameter::logicalToText2 (double value, bool) const
{
    juce::String text;
    if (getEndText (value, text))
        return text;
    const auto digits = getDecimals (value);
    return formatDecimals (roundToPrecision (value, digits), digits);
}

juce::String PreciseFrequencyParameter::logicalToTextLabel (double value) const
{
    juce::String text;
    if (label.isEmpty() || getEndText (value, text))
        return logicalToText2 (value, true);
    return logicalToText2 (value, true) + " Hz";
}

int PreciseFrequencyParameter::getDecimals (double value) const
{
    // For example, 0.05 gets 3 decimals, 0.5 gets 2, 5 gets 1 and 12 gets 0.
    return value < 0.1 ? 3 : value < 1.0 ? 2 : value < 10.0 ? 1 : 0;
}
