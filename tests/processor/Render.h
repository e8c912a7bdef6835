#pragma once

// Rendering through a real product processor as a host does: bus layout and preparation,
// parameter changes by logical value, block-wise processing, and seeded test signals that come
// out the same on every machine.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

namespace orvel::test
{
/** Lays out the buses (main and sidechain channels, 0 = off) and prepares as a host does. */
inline void prepare (OrvelProcessor& p, double rate, int block, int main = 2, int side = 0)
{
    const auto set = [] (int n)
    {
        return n == 1 ? juce::AudioChannelSet::mono()
                      : (n == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
    };
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = set (main);
    layout.inputBuses.getReference (1) = set (side);
    layout.outputBuses.getReference (0) = set (main);
    EXPECT_TRUE (p.setBusesLayout (layout));
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
}

/** Sets a host parameter by its logical value, as the host would. */
inline void setLogical (OrvelProcessor& p, int index, double value)
{
    auto* param = p.getParamManager()[index];
    p.getHostParameter (index)->setValue (param->logicalToNormalized (value));
}

/** Runs main (and sidechain) channels through in blocks; before (block start) runs first. */
inline juce::AudioBuffer<float> runBlocks (OrvelProcessor& p, const juce::AudioBuffer<float>& main, int block,
                                           const juce::AudioBuffer<float>* side = nullptr,
                                           const std::function<void (int)>& before = {})
{
    const int mainChannels = p.getMainBusNumInputChannels();
    const int total = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> work (total, block), out (mainChannels, main.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < main.getNumSamples(); start += block)
    {
        const int n = std::min (block, main.getNumSamples() - start);
        if (before)
            before (start);
        work.clear();
        for (int c = 0; c < mainChannels; ++c)
            work.copyFrom (c, 0, main, std::min (c, main.getNumChannels() - 1), start, n);
        for (int c = mainChannels; side != nullptr && c < p.getTotalNumInputChannels(); ++c)
            work.copyFrom (c, 0, *side, std::min (c - mainChannels, side->getNumChannels() - 1), start, n);
        juce::AudioBuffer<float> view (work.getArrayOfWritePointers(), total, n);
        p.processBlock (view, midi);
        for (int c = 0; c < mainChannels; ++c)
            out.copyFrom (c, start, work, c, 0, n);
    }
    return out;
}

/** Gaussian noise of a given rms, independent per channel. Built from the raw Mersenne
    Twister output and its own Box-Muller step, so every standard library gives the same
    samples for a seed. */
inline juce::AudioBuffer<float> gaussianNoise (int channels, int samples, double rms, uint32_t seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 random (seed);
    const auto uniform = [&random] { return ((double) random() + 0.5) / 4294967296.0; };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; i += 2)
        {
            const double radius = rms * std::sqrt (-2.0 * std::log (uniform()));
            const double angle = juce::MathConstants<double>::twoPi * uniform();
            b.setSample (c, i, (float) (radius * std::cos (angle)));
            if (i + 1 < samples)
                b.setSample (c, i + 1, (float) (radius * std::sin (angle)));
        }
    return b;
}

/** Adds a sine of amplitude a and frequency f (Hz) to one channel over [from, to) samples,
    under a Hann envelope when shaped. */
inline void addSine (juce::AudioBuffer<float>& b, int channel, double rate, double f, double a, int from, int to,
                     bool shaped = false)
{
    to = std::min (to, b.getNumSamples());
    for (int i = std::max (0, from); i < to; ++i)
    {
        const double envelope =
            shaped ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (i - from) / (to - from)) : 1.0;
        b.addSample (channel, i, (float) (a * envelope * std::sin (juce::MathConstants<double>::twoPi * f * i / rate)));
    }
}
} // namespace orvel::test
