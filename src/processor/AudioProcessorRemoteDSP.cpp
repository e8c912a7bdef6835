/*
 * Parses a parameter text as a plain number, rejecting texts with other characters, with no digit,
 * or with a non-finite result.
 */
#include "processor/AudioProcessorRemoteDSP.h"

#include <cmath>

bool AudioProcessorRemoteDSP::getParameterValueForText (int, const juce::String& text, float& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789.+-eE") || ! t.containsAnyOf ("0123456789"))
        return false;
    const double parsed = t.getDoubleValue();
    if (! std::isfinite (parsed))
        return false;
    value = (float) parsed;
    return true;
}
