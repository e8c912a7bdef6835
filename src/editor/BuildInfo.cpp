#include "editor/BuildInfo.h"

namespace BuildInfo
{
juce::String formatName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
    case juce::AudioProcessor::wrapperType_VST:
        return " VST2";
    case juce::AudioProcessor::wrapperType_VST3:
        return " VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return " AU";
    case juce::AudioProcessor::wrapperType_AAX:
        return " AAX";
    default:
        return {};
    }
}

juce::String buildDate()
{
    // The compiler pads a one-digit day with a space, which goes.
    return juce::String (__DATE__).replace ("  ", " ") + ", " + __TIME__;
}
} // namespace BuildInfo
