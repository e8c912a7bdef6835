#pragma once

#include "BusLayouts.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>

namespace orvel::bench
{
/** The processor keeps its settings files in the user's folder: benchmarks give it a scratch one. */
inline const bool scratchHome = []
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel-bench-home");
    dir.createDirectory();
    return setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1) == 0;
}();

/** The product processor as a host runs it: stereo (or a layout of steady play) in and out,
    the sidechain bus off or stereo, Depth 5, Recover 100 %, one Quality, prepared for float
    blocks of one size. */
struct HostedProcessor
{
    std::unique_ptr<OrvelProcessor> processor = std::make_unique<OrvelProcessor>();

    HostedProcessor (int rate, int quality, int blockSize, bool sidechainBus = false)
    {
        auto& p = *processor;
        if (sidechainBus)
        {
            auto layout = p.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            p.setBusesLayout (layout);
        }
        prepare (rate, quality, blockSize);
    }

    /** Played in a bus layout of steady play, the sidechain switched on with its bus. */
    HostedProcessor (int rate, int quality, int blockSize, const BusLayout& busLayout)
    {
        auto& p = *processor;
        const auto channels = [] (int n)
        {
            return n == 1   ? juce::AudioChannelSet::mono()
                   : n == 2 ? juce::AudioChannelSet::stereo()
                            : juce::AudioChannelSet::disabled();
        };
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = channels (busLayout.mainChannels);
        layout.outputBuses.getReference (0) = channels (busLayout.mainChannels);
        layout.inputBuses.getReference (1) = channels (busLayout.sidechainChannels);
        accepted = p.setBusesLayout (layout);
        set (KXP.sidechain, busLayout.sidechainChannels > 0 ? 1.0 : 0.0);
        prepare (rate, quality, blockSize);
    }

    /** Whether the processor took the bus layout asked for. */
    bool accepted = true;

    void prepare (int rate, int quality, int blockSize)
    {
        auto& p = *processor;
        set (KXP.depth, 5.0);
        set (KXP.recover, 100.0);
        set (KXP.oversampling, quality);
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
    }

    /** Sets a parameter as the host does, by its logical value. */
    void set (int index, double value)
    {
        auto& p = *processor;
        p.getHostParameter (index)->setValue (p.getParamManager()[index]->logicalToNormalized (value));
    }

    int channels() const
    {
        return std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    }
};

/** Noise plus a 5 kHz sine in two channels, the material of every signal-path benchmark. */
inline juce::AudioBuffer<float> testMaterial (int rate, int samples)
{
    juce::AudioBuffer<float> input (2, samples);
    std::mt19937 rng (11);
    std::normal_distribution<double> noise (0.0, 0.1);
    for (int n = 0; n < samples; ++n)
    {
        const double s = 0.3 * std::sin (2.0 * std::numbers::pi * 5000.0 * n / rate);
        input.setSample (0, n, (float) (s + noise (rng)));
        input.setSample (1, n, (float) (0.8 * s + noise (rng)));
    }
    return input;
}
} // namespace orvel::bench
