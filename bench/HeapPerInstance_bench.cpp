#include "HostedProcessor.h"

#include <malloc.h>

namespace
{
using orvel::bench::busLayouts;
using orvel::bench::HostedProcessor;

/** Bytes the allocator has handed out and not yet taken back, in every arena. */
double liveHeapBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

/** One instance as a host makes it: constructed, Depth 5, a Quality, prepared for 512-sample
    blocks in a layout (stereo unless given), and two blocks played so that every filter holds
    its first curve. */
std::unique_ptr<OrvelProcessor> preparedInstance (int rate, int quality, int layout = 0)
{
    HostedProcessor host (rate, quality, 512, busLayouts[layout]);
    auto& p = *host.processor;
    juce::AudioBuffer<float> buffer (host.channels(), 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    return std::move (host.processor);
}

/** Heap one prepared instance holds (construction and preparation), in MB; the first
    instance of the process also builds the shared settings, so one is made beforehand. */
void BM_HeapPerInstance (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1), layout = (int) state.range (2);
    static const auto warmUp = preparedInstance (44100, 0);
    double bytes = 0.0;
    for (auto _ : state)
    {
        malloc_trim (0);
        const double before = liveHeapBytes();
        auto instance = preparedInstance (rate, quality, layout);
        bytes = liveHeapBytes() - before;
        state.SetLabel (std::string (busLayouts[layout].name) + ", factor " +
                        std::to_string (instance->getOversamplingFactor()));
    }
    state.counters["heap_MB"] = bytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (BM_HeapPerInstance)
    // Stereo, and mono, which alone holds the chains and work areas of one lane.
    ->ArgsProduct ({{48000, 96000}, {0, 1, 2, 3}, {0, 1}})
    ->ArgNames ({"rate", "quality", "layout"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
