// The built module inside a host's process call: no heap allocation on the processing thread,
// neither in the module nor in the framework's wrapper around it. The test executable exports
// its counting allocation functions, so the loaded module binds to them.

#include "AllocationCounter.h"
#include "HostKit.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace orvel::host;
using orvel::test::AllocationCounter;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);

/** A stream over a buffer sized beforehand, which allocates nothing while the module reads or
    writes it, so that everything counted during a state call is the module's. */
class FixedStream : public Steinberg::IBStream
{
public:
    explicit FixedStream (std::size_t capacity) : bytes (capacity) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown_iid) ||
            Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream_iid))
        {
            *object = this;
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // Lives on the test's stack.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 count, Steinberg::int32* done) override
    {
        const auto n = std::min<std::size_t> ((std::size_t) std::max (count, 0), size - position);
        std::memcpy (buffer, bytes.data() + position, n);
        position += n;
        if (done != nullptr)
            *done = (Steinberg::int32) n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 count, Steinberg::int32* done) override
    {
        if (count < 0 || (std::size_t) count > bytes.size() - position)
            return Steinberg::kResultFalse;
        std::memcpy (bytes.data() + position, buffer, (std::size_t) count);
        position += (std::size_t) count;
        size = std::max (size, position);
        if (done != nullptr)
            *done = count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 to, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? (Steinberg::int64) position
                                               : (Steinberg::int64) size;
        if (base + to < 0 || base + to > (Steinberg::int64) size)
            return Steinberg::kResultFalse;
        position = (std::size_t) (base + to);
        return tell (result);
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* result) override
    {
        if (result != nullptr)
            *result = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }

    std::size_t written() const { return size; }

private:
    std::vector<char> bytes;
    std::size_t size = 0, position = 0;
};
} // namespace

TEST (HostedRealtimeSafety, TheCounterSeesAllocationsMadeInsideTheModule)
{
    // The process call's count of zero below means something only if what the loaded module
    // allocates is counted. Its state calls allocate, and nothing else runs in them here.
    juce::String error;
    auto module = HostedModule::load (bundle, 48000.0, 512, error);
    ASSERT_NE (module, nullptr) << error;
    auto* component = static_cast<Steinberg::Vst::IComponent*> (module->processor().getPlatformSpecificData());
    ASSERT_NE (component, nullptr);

    FixedStream stream (1 << 20);
    {
        AllocationCounter counter;
        ASSERT_EQ (component->getState (&stream), Steinberg::kResultOk);
        EXPECT_GT (counter.count(), 0u) << "the module's getState";
    }
    ASSERT_GT (stream.written(), 0u);
    {
        AllocationCounter counter;
        ASSERT_EQ (component->setState (&stream), Steinberg::kResultOk);
        EXPECT_GT (counter.count(), 0u) << "the module's setState";
    }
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
