// Steady play through the built module as a host runs it (512-sample float blocks, Depth 5,
// Recover 100 %), as real-time factor per Quality, rate and bus layout (stereo or mono, the
// sidechain bus off or keying). With ORVEL_COMPARE_BUNDLE naming another build's Orvel.vst3,
// every case runs for both modules in the same process, one after the other, so that the two
// figures share the machine's state: absolute figures drift between machines and runs, their
// ratio much less.
//
//     ORVEL_COMPARE_BUNDLE=/path/to/other/Orvel.vst3 taskset -c 7 orvel_bench \
//         --benchmark_filter=ModuleSteadyPlay --benchmark_repetitions=5

#include "BusLayouts.h"
#include "HostKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
constexpr int blockSize = 512;
constexpr int blocksPerIteration = 16;
const char* qualityNames[] = {"Off", "Normal", "High", "Ultra"};

juce::File bundleOf (int build)
{
    if (build == 0)
        return juce::File (ORVEL_BENCH_BUNDLE);
    const char* other = std::getenv ("ORVEL_COMPARE_BUNDLE");
    return other != nullptr ? juce::File (other) : juce::File();
}

void BM_ModuleSteadyPlay (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1), build = (int) state.range (3);
    const auto& layout = orvel::bench::busLayouts[state.range (2)];
    const auto bundle = bundleOf (build);
    if (bundle == juce::File())
    {
        state.SkipWithError ("no ORVEL_COMPARE_BUNDLE given");
        return;
    }

    juce::String error;
    auto module = orvel::host::HostedModule::load (bundle, rate, blockSize, error);
    if (module == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    auto& p = module->processor();
    if (! orvel::host::setLayout (p, layout.mainChannels, layout.sidechainChannels))
    {
        state.SkipWithError ("the module refuses the bus layout");
        return;
    }
    if (! orvel::host::setParameter (p, "Sidechain", layout.sidechainChannels > 0 ? "On" : "Off", false, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    orvel::host::setParameter (p, "Depth", "5", false, error);
    orvel::host::setParameter (p, "Recover", "100", false, error);
    orvel::host::setParameter (p, "Quality", qualityNames[quality], false, error);
    p.setRateAndBufferSizeDetails (rate, blockSize);
    p.prepareToPlay (rate, blockSize);

    // Noise plus a 5 kHz sine: steady material, whose level the limiter's threshold follows, so
    // it takes little. With ORVEL_BENCH_MATERIAL=hits, quiet noise with a decaying noise hit every
    // 50 ms instead, loud enough that the limiter works on every hit.
    const bool hits = juce::String (std::getenv ("ORVEL_BENCH_MATERIAL")) == "hits";
    juce::AudioBuffer<float> input (2, blockSize * blocksPerIteration);
    std::mt19937 rng (11);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        if (hits)
        {
            const int sinceHit = n % (rate / 20);
            const float envelope = 0.02f + 6.0f * std::exp (-(float) sinceHit / (0.005f * (float) rate));
            input.setSample (0, n, envelope * noise (rng));
            input.setSample (1, n, envelope * noise (rng));
            continue;
        }
        const float s = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 5000.0f * (float) n / (float) rate);
        input.setSample (0, n, s + noise (rng));
        input.setSample (1, n, 0.8f * s + noise (rng));
    }

    juce::AudioBuffer<float> work (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    const auto run = [&]
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            orvel::bench::fillBlock (work, input, layout, b * blockSize, blockSize);
            p.processBlock (work, midi);
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    };
    // Past the start: the overlap-add filters' first blocks and the fades.
    for (int i = 0; i < 4; ++i)
        run();

    for (auto _ : state)
        run();

    state.SetLabel (std::string (qualityNames[quality]) + ", " + layout.name +
                    (build == 0 ? ", this build" : ", compared build") + (hits ? ", hits" : ""));
    // Seconds of audio per CPU second.
    state.counters["x_realtime"] = benchmark::Counter (
        (double) state.iterations() * blockSize * blocksPerIteration / rate, benchmark::Counter::kIsRate);
    p.releaseResources();
}
} // namespace

BENCHMARK (BM_ModuleSteadyPlay)
    ->ArgsProduct ({{44100, 48000, 96000}, {0, 1, 2, 3}, orvel::bench::busLayoutArgs(), {0, 1}})
    ->ArgNames ({"rate", "quality", "layout", "build"})
    ->Unit (benchmark::kMillisecond);
