#pragma once

#include "params/FrequencyParameter.h"

/** A frequency shown with more decimals the lower it is (3 below 0.1 Hz, 2 below 1 Hz, 1 below
    10 Hz). Its unit is always "Hz", its value unrounded, and a read number is clamped into the range. */
class PreciseFrequencyParameter : public FrequencyParameter
{
public:
    using FrequencyParameter::FrequencyParameter;
    using FrequencyParameter::textToLogical;

    double getValue() const override { return getLogicalValue(); }
    juce::String logicalToText2 (double value, bool display) const override;
    juce::String logicalToTextLabel (double value) const override;
    bool textToLogical (const juce::String& text, double& value) const override
    {
        return textToLogicalClamped (text, value);
    }
    Parameter* duplicate() const override { return new PreciseFrequencyParameter (*this); }

protected:
    /** The number of decimals shown for a value. */
    virtual int getDecimals (double value) const;
};
