#pragma once

// Processors built in the test process: the product processor, and a processor base over the
// product's parameters that records what the dispatch hands to the signal path.

#include "dsp/KXP.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orvel::test
{
/** The processor base with the product's parameters, recording every delivered id. */
class RecordingProcessor : public QuillonAudioProcessor
{
public:
    RecordingProcessor()
        : QuillonAudioProcessor (OrvelProcessor::initParameters(), 0, 0, {},
                                 BusesProperties()
                                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                 {})
    {
        delivered.reserve (4096);
    }

    void processParameterChange (int id) override
    {
        delivered.push_back (id);
        if (onChange)
            onChange (id);
    }

    /** Prepares as the host wrapper does: block size first, then prepareToPlay. */
    void prepare (int blockSize)
    {
        setRateAndBufferSizeDetails (48000.0, blockSize);
        prepareToPlay (48000.0, blockSize);
    }

    std::vector<int> take()
    {
        auto d = delivered;
        delivered.clear();
        return d;
    }

    std::vector<int> delivered;
    std::function<void (int)> onChange;
};

/** Every test starts without settings files and with an empty shared configuration. */
struct SettingsFolderTest : public ::testing::Test
{
    SettingsFolderTest() { reset(); }
    ~SettingsFolderTest() override { reset(); }

    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    static juce::File settingsFile (const juce::String& name)
    {
        return juce::File (ParamList::getConfigFileFullPath (name));
    }
};

/** Counts what the host wrapper of one parameter is told. */
struct HostListener : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { events.add ("value " + juce::String (v, 3)); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }

    juce::StringArray events;
};
} // namespace orvel::test
