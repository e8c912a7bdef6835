// The built module inside a host's process call: no heap allocation on the processing thread,
// neither in the module nor in the framework's wrapper around it. The test executable exports
// its counting allocation functions, so the loaded module binds to them.

#include "AllocationCounter.h"
#include "HostKit.h"

#include <gtest/gtest.h>

#include <random>

using namespace orvel::host;
using orvel::test::AllocationCounter;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);
}

TEST (HostedRealtimeSafety, TheProcessCallAllocatesNothingUnderFullAutomation)
{
    constexpr double rate = 48000.0;
    constexpr int largestBlock = 4096;
    juce::String error;
    auto module = HostedModule::load (bundle, rate, largestBlock, error);
    ASSERT_NE (module, nullptr) << error;
    auto& p = module->processor();
    ASSERT_TRUE (setLayout (p, 2, 2)) << "stereo with a stereo sidechain";
    ASSERT_TRUE (setParameter (p, "Sidechain", "On", false, error)) << error;
    p.setRateAndBufferSizeDetails (rate, largestBlock);
    p.prepareToPlay (rate, largestBlock);

    const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    ASSERT_EQ (channels, 4);
    juce::AudioBuffer<float> buffer (channels, largestBlock);
    juce::MidiBuffer midi;
    std::mt19937 random (5);
    std::uniform_int_distribution<int> blockSizes (1, largestBlock);
    std::uniform_real_distribution<float> values (0.0f, 1.0f), signal (-0.7f, 0.7f);

    const auto& parameters = p.getParameters();
    ASSERT_GE (parameters.size(), 14) << "the product's parameters and the host's program parameter";

    // The host's side of the call (JUCE's hosting code) sizes its bus and parameter-queue
    // vectors at the first call: that one block goes uncounted.
    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (values (random));
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, largestBlock);
        block.clear();
        p.processBlock (block, midi);
    }

    std::size_t allocations = 0;
    int blocks = 0;
    for (int done = 0; done < (int) rate * 10; ++blocks)
    {
        const int n = std::min (blockSizes (random), (int) rate * 10 - done);
        // Every parameter moves before every block; the host hands the changes over inside
        // the next process call.
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (values (random));

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                block.setSample (ch, i, signal (random));

        {
            AllocationCounter counter;
            p.processBlock (block, midi);
            allocations += counter.count();
        }
        done += n;
    }
    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    p.releaseResources();
}
