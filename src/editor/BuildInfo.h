#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the About texts tell about this build. */
namespace BuildInfo
{
/** The wrapper's format as the About texts write it after "Format:": " VST2", " VST3", " AU" or
    " AAX", with its leading space, and nothing for any other wrapper. */
juce::String formatName (juce::AudioProcessor::WrapperType type);

/** When this module was built, as "Apr 14 2026, 13:18:17". */
juce::String buildDate();
} // namespace BuildInfo
