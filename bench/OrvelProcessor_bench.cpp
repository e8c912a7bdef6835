#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>

namespace
{
// The processor keeps its settings files in the user's folder: give it a scratch one.
const bool scratchHome = []
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-bench-home");
    dir.createDirectory();
    return setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1) == 0;
}();

constexpr int blockSize = 512;
constexpr int blocksPerIteration = 8;

/** The product processor as a host runs it: stereo in and out, the sidechain bus present
    but switched off, Depth 5, one Quality, 512-sample float blocks. */
struct HostedProduct
{
    std::unique_ptr<OrvelProcessor> processor = std::make_unique<OrvelProcessor>();
    juce::AudioBuffer<float> input, work;
    juce::MidiBuffer midi;

    HostedProduct (int rate, int quality)
    {
        auto& p = *processor;
        const auto set = [&] (int index, double value)
        { p.getHostParameter (index)->setValue (p.getParamManager()[index]->logicalToNormalized (value)); };
        set (KXP.depth, 5.0);
        set (KXP.recover, 100.0);
        set (KXP.oversampling, quality);
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);

        // Noise plus a sine, the same material as the algorithm's own benchmark.
        const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        input.setSize (2, blockSize * blocksPerIteration);
        work.setSize (channels, blockSize);
        work.clear();
        std::mt19937 rng (11);
        std::normal_distribution<double> noise (0.0, 0.1);
        for (int n = 0; n < input.getNumSamples(); ++n)
        {
            const double s = 0.3 * std::sin (2.0 * std::numbers::pi * 5000.0 * n / rate);
            input.setSample (0, n, (float) (s + noise (rng)));
            input.setSample (1, n, (float) (0.8 * s + noise (rng)));
        }
    }

    void run()
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            for (int c = 0; c < 2; ++c)
                work.copyFrom (c, 0, input, c, b * blockSize, blockSize);
            processor->processBlock (work, midi);
        }
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
};

void BM_ProcessBlock (benchmark::State& state)
{
    const int rate = (int) state.range (0), quality = (int) state.range (1);
    HostedProduct product (rate, quality);
    product.run(); // past the first blocks of the overlap-add filters
    state.SetLabel ("factor " + std::to_string (product.processor->getOversamplingFactor()));
    for (auto _ : state)
        product.run();
    // Seconds of audio per CPU second.
    state.counters["x_realtime"] = benchmark::Counter (
        (double) state.iterations() * blockSize * blocksPerIteration / rate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_ProcessBlock)
    ->ArgsProduct ({{44100, 48000, 96000}, {0, 1, 2, 3}})
    ->ArgNames ({"rate", "quality"})
    ->Unit (benchmark::kMillisecond);
