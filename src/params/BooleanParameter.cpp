/*
 * A two-state parameter fixed to 0..1 whose text is picked at the halfway point.
 */
#include "params/BooleanParameter.h"

BooleanParameter::BooleanParameter (const juce::String& internalNameIn, const juce::String& nameIn,
                                    const juce::String& labelIn, bool defaultIn, const juce::String& valueTextsIn,
                                    juce::uint32 flagsIn)
    : Parameter (internalNameIn, nameIn, labelIn, 0.0, 1.0, defaultIn ? 1.0 : 0.0, 0, valueTextsIn, flagsIn)
{
    typeName = "TimeParameter";
}

void BooleanParameter::setMinMax (double, double)
{
    Parameter::setMinMax (0.0, 1.0);
}

juce::String BooleanParameter::logicalToText (double value) const
{
    // For example, 0.49 shows the off text and 0.5 the on text.
    return value < 0.5 ? minText : maxText;
}

Parameter* BooleanParameter::duplicate() const
{
    return new BooleanParameter (*this);
}
