/*
 * Measures steady processBlock cost of the full processor as a real-time factor, for each rate,
 * Quality and bus layout. SteadyPlay prepares a processor in one layout and holds eight blocks of
 * material. Each run lays every block out with fillBlock and processes it in place.
 */
#include "HostedProcessor.h"

namespace
{
using orvel::bench::HostedProcessor;

constexpr int blockSize = 512;
constexpr int blocksPerIteration = 8;

/** Steady play in one bus layout, 512-sample float blocks. */
struct SteadyPlay
{
    // Refers into busLayouts, which lives for the whole program, so the reference never dangles.
    const orvel::bench::BusLayout& layout;
    HostedProcessor host;
    juce::AudioBuffer<float> input, work;
    juce::MidiBuffer midi;

    // host is declared before work, so host.channels() is already valid when work is sized.
    SteadyPlay (int rate, int quality, const orvel::bench::BusLayout& busLayout)
        : layout (busLayout), host (rate, quality, blockSize, busLayout),
          input (orvel::bench::testMaterial (rate, blockSize * blocksPerIteration)), work (host.channels(), blockSize)
    {
        work.clear();
    }

    void run()
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            orvel::bench::fillBlock (work, input, layout, b * blockSize, blockSize);
            host.processor->processBlock (work, midi);
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
};

void BM_ProcessBlock (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1);
    SteadyPlay play (rate, quality, orvel::bench::busLayouts[state.range (2)]);
    // A refused layout would time the processor in a different layout than the label names, so the
    // case is skipped.
    if (! play.host.accepted)
    {
        state.SkipWithError ("the processor refuses the bus layout");
        return;
    }
    play.run(); // past the first blocks of the overlap-add filters
    state.SetLabel (std::string (play.layout.name) + ", factor " +
                    std::to_string (play.host.processor->getOversamplingFactor()));
    for (auto _ : state)
        play.run();
    // Seconds of audio per CPU second.
    state.counters["x_realtime"] = benchmark::Counter (
        (double) state.iterations() * blockSize * blocksPerIteration / rate, benchmark::Counter::kIsRate);
}
} // namespace

// 3 rates × 4 Qualities × 5 layouts = 60 cases, each iteration 8 × 512 = 4096 samples.
BENCHMARK (BM_ProcessBlock)
    ->ArgsProduct ({{44100, 48000, 96000}, {0, 1, 2, 3}, orvel::bench::busLayoutArgs()})
    ->ArgNames ({"rate", "quality", "layout"})
    ->Unit (benchmark::kMillisecond);
