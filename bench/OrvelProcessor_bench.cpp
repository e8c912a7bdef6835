#include "HostedProcessor.h"

namespace
{
using orvel::bench::HostedProcessor;

constexpr int blockSize = 512;
constexpr int blocksPerIteration = 8;

/** Steady play: the sidechain bus present but switched off, 512-sample float blocks. */
struct SteadyPlay
{
    HostedProcessor host;
    juce::AudioBuffer<float> input, work;
    juce::MidiBuffer midi;

    SteadyPlay (int rate, int quality)
        : host (rate, quality, blockSize), input (orvel::bench::testMaterial (rate, blockSize * blocksPerIteration)),
          work (host.channels(), blockSize)
    {
        work.clear();
    }

    void run()
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            for (int c = 0; c < 2; ++c)
                work.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            host.processor->processBlock (work, midi);
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
};

void BM_ProcessBlock (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1);
    SteadyPlay play (rate, quality);
    play.run(); // past the first blocks of the overlap-add filters
    state.SetLabel ("factor " + std::to_string (play.host.processor->getOversamplingFactor()));
    for (auto _ : state)
        play.run();
    // Seconds of audio per CPU second.
    state.counters["x_realtime"] = benchmark::Counter (
        (double) state.iterations() * blockSize * blocksPerIteration / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_ProcessBlock)
    ->ArgsProduct ({{44100, 48000, 96000}, {0, 1, 2, 3}})
    ->ArgNames ({"rate", "quality"})
    ->Unit (benchmark::kMillisecond);
