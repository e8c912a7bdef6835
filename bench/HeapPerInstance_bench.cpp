#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>

namespace
{
// The processor keeps its settings files in the user's folder: give it a scratch one.
const bool scratchHome = []
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-bench-home");
    dir.createDirectory();
    return setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1) == 0;
}();

/** Bytes the allocator has handed out and not yet taken back, in every arena. */
double liveHeapBytes()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

/** One instance as a host makes it: constructed, Depth 5, a Quality, prepared for stereo
    512-sample blocks, and two blocks played so that every filter holds its first curve. */
std::unique_ptr<OrvelProcessor> preparedInstance (int rate, int quality)
{
    auto processor = std::make_unique<OrvelProcessor>();
    auto& p = *processor;
    const auto set = [&] (int index, double value)
    { p.getHostParameter (index)->setValue (p.getParamManager()[index]->logicalToNormalized (value)); };
    set (KXP.depth, 5.0);
    set (KXP.recover, 100.0);
    set (KXP.oversampling, quality);
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    return processor;
}

/** Heap one prepared instance holds (construction and preparation), in MB; the first
    instance of the process also builds the shared settings, so one is made beforehand. */
void BM_HeapPerInstance (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1);
    static const auto warmUp = preparedInstance (44100, 0);
    double bytes = 0.0;
    for (auto _ : state)
    {
        malloc_trim (0);
        const double before = liveHeapBytes();
        auto instance = preparedInstance (rate, quality);
        bytes = liveHeapBytes() - before;
        state.SetLabel ("factor " + std::to_string (instance->getOversamplingFactor()));
    }
    state.counters["heap_MB"] = bytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (BM_HeapPerInstance)
    ->ArgsProduct ({{48000, 96000}, {0, 1, 2, 3}})
    ->ArgNames ({"rate", "quality"})
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
