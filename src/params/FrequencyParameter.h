#pragma once

#include "params/LogParameter.h"

/** A frequency in Hz, mapped logarithmically. Its values and stored texts go in steps of 1 Hz
    up to 2500 Hz and of 100 Hz above; shown texts switch to kHz above 2500 Hz. */
class FrequencyParameter : public LogParameter
{
public:
    FrequencyParameter (const juce::String& internalName, const juce::String& name, double minValue, double maxValue,
                        double defaultValue, int precision, const juce::String& valueTexts, juce::uint32 flags);

    double getValue() const override;
    juce::String logicalToText (double value) const override;
    juce::String logicalToTextLabel (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override;
    /** Like textToLogical, but a number below the range whose thousandfold lies in it is read
        as kHz (typing 4 gives 4000 Hz). */
    bool textToLogicalFromUI (const juce::String& text, double& value) const override;
    Parameter* duplicate() const override;

    /** The stored text (display false) or the shown number (display true, kHz above 2500 Hz). */
    virtual juce::String logicalToText2 (double value, bool display) const;

    /** A number, with "k" anywhere meaning kHz, or an end text. The result is not clamped. */
    bool textToLogical (const juce::String& text, double& value, bool fromUI) const;

    /** "%d Hz" up to 2500 Hz, else "%.1f kHz". */
    static juce::String logicalToTextDisplay (double value);

protected:
    /** textToLogical with the read number clamped into the range. */
    bool textToLogicalClamped (const juce::String& text, double& value) const;
};
