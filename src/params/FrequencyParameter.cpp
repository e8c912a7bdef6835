/*
 * A logarithmic frequency parameter that snaps values above 2500 Hz to 100 Hz steps. Stored texts
 * are whole Hz, while shown texts switch to kHz with one decimal above the threshold. Typed text
 * accepts a comma as the decimal sign and a "k" anywhere as kHz. Input from the UI may also read a
 * small number as kHz. The clamped reading limits numbers to the range and leaves end texts
 * unchanged.
 */
#include "params/FrequencyParameter.h"

#include <cmath>

namespace
{
// Above this frequency values and texts go in steps of 100 Hz and show in kHz.
constexpr double kiloHertzThreshold = 2500.0;
} // namespace

FrequencyParameter::FrequencyParameter (const juce::String& internalNameIn, const juce::String& nameIn, double minIn,
                                        double maxIn, double defaultIn, int precisionIn,
                                        const juce::String& valueTextsIn, juce::uint32 flagsIn)
    : LogParameter (internalNameIn, nameIn, "Hz", minIn, maxIn, defaultIn, precisionIn, valueTextsIn, flagsIn)
{
    typeName = "FrequencyParameter";
    // Set again here from the logical value, now that the object is a FrequencyParameter, so the
    // normalized value matches the logical one.
    normalizedValue = logicalToNormalized (getLogicalValue());
}

double FrequencyParameter::getValue() const
{
    const auto v = getLogicalValue();
    if (v <= kiloHertzThreshold)
        return roundToPrecision (v, 0);
    // For example, 3456 Hz gives 3.456, which rounds to 3.5 and returns 3500.
    return roundToPrecision (v / 1000.0, 1) * 1000.0;
}

juce::String FrequencyParameter::logicalToText (double value) const
{
    return logicalToText2 (value, false);
}

juce::String FrequencyParameter::logicalToText2 (double value, bool display) const
{
    juce::String text;
    if (getEndText (value, text))
        return text;
    if (value <= kiloHertzThreshold)
        return formatInteger (value);
    // For 3456 Hz the display form is "3.5", while the stored form below is "3500".
    if (display)
        return formatDecimals (roundToPrecision (value / 1000.0, 1), 1);
    return formatInteger (roundToPrecision (value / 1000.0, 1) * 1000.0);
}

juce::String FrequencyParameter::logicalToTextLabel (double value) const
{
    juce::String text;
    if (label.isEmpty() || getEndText (value, text))
        return logicalToText2 (value, true);
    // The unit follows the same threshold as the number; end texts, and a parameter without a
    // label, get no unit.
    return logicalToText2 (value, true) + (value <= kiloHertzThreshold ? " Hz" : " kHz");
}

juce::String FrequencyParameter::logicalToTextDisplay (double value)
{
    if (value <= kiloHertzThreshold)
        return formatInteger (value) + " Hz";
    return formatDecimals (round_to_precision (value / 1000.0, 1), 1) + " kHz";
}

bool FrequencyParameter::textToLogical (const juce::String& text, double& value) const
{
    return textToLogical (text, value, false);
}

bool FrequencyParameter::textToLogicalFromUI (const juce::String& text, double& value) const
{
    return textToLogical (text, value, true);
}

bool FrequencyParameter::textToLogical (const juce::String& text, double& value, bool fromUI) const
{
    double number = 0.0;
    if (scanNumber (text.replaceCharacter (',', '.'), number))
    {
        // "2.5k" or "2,5 kHz" both read as 2500.
        if (text.containsIgnoreCase ("k"))
            value = number * 1000.0;
        else if (fromUI && number < minValue && number * 1000.0 >= minValue && number * 1000.0 <= maxValue)
            value = number * 1000.0;
        else
            value = number;
        return true;
    }

    // Text without a number can still match an end text; otherwise this returns false with the
    // current value.
    auto v = getLogicalValue();
    const bool matched = matchEndTexts (text, v);
    value = v;
    return matched;
}

bool FrequencyParameter::textToLogicalClamped (const juce::String& text, double& value) const
{
    double number = 0.0;
    if (scanNumber (text.replaceCharacter (',', '.'), number))
    {
        // For example, "50k" with a maximum of 20000 gives 20000; text without a number goes on to
        // end-text matching, which is not clamped.
        value = juce::jlimit (minValue, maxValue, text.containsIgnoreCase ("k") ? number * 1000.0 : number);
        return true;
    }
    return textToLogical (text, value, false);
}

Parameter* FrequencyParameter::duplicate() const
{
    return new FrequencyParameter (*this);
}
