// Quality changed while playing, through the built module: another thread builds the
// instances for the new Quality while the current ones keep playing, and the audio thread
// then swaps them in and restarts the path. Afterwards the module sounds exactly like one that
// was started at the new Quality at the moment of the hand-over.

#include "HostKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace orvel::host;

namespace
{
const juce::File bundle (ORVEL_TEST_BUNDLE);
constexpr double rate = 48000.0;
constexpr int block = 512;
const char* qualityNames[] = {"Off", "Normal", "High", "Ultra"};

/** A module at a Quality and Depth 5, stereo, prepared for 512-sample blocks. */
std::unique_ptr<HostedModule> loadAt (const char* quality)
{
    juce::String error;
    auto module = HostedModule::load (bundle, rate, block, error);
    EXPECT_NE (module, nullptr) << error;
    if (module == nullptr)
        return {};
    auto& p = module->processor();
    EXPECT_TRUE (setLayout (p, 2, 0));
    EXPECT_TRUE (setParameter (p, "Depth", "5", false, error)) << error;
    EXPECT_TRUE (setParameter (p, "Quality", quality, false, error)) << error;
    p.setRateAndBufferSizeDetails (rate, block);
    // A host reads the latency again at the next activation.
    p.prepareToPlay (rate, block);
    p.releaseResources();
    p.prepareToPlay (rate, block);
    return module;
}

/** Runs one block of `input` from `start` into `output` at the same place. */
void processBlockAt (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input, int start,
                     juce::AudioBuffer<float>& output, int outputStart)
{
    juce::AudioBuffer<float> work (2, block);
    for (int c = 0; c < 2; ++c)
        work.copyFrom (c, 0, input, c, start, block);
    juce::MidiBuffer midi;
    p.processBlock (work, midi);
    for (int c = 0; c < 2; ++c)
        output.copyFrom (c, outputStart, work, c, 0, block);
}

bool isSilentBlock (const juce::AudioBuffer<float>& b, int start)
{
    for (int c = 0; c < 2; ++c)
        for (int i = start; i < start + block; ++i)
            if (b.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace

TEST (HostedQualityChange, EveryDirectionPlaysOnAndThenSoundsLikeAFreshInstance)
{
    // Bright noise, loud enough to be limited; long enough for a slow hand-over.
    constexpr int blocks = 1200, preRoll = 60, after = 40;
    juce::AudioBuffer<float> input (2, blocks * block);
    std::mt19937 random (17);
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, noise (random));

    for (int from = 0; from < 4; ++from)
        for (int to = 0; to < 4; ++to)
        {
            if (from == to)
                continue;
            SCOPED_TRACE (juce::String (qualityNames[from]) + " to " + qualityNames[to]);
            auto module = loadAt (qualityNames[from]);
            ASSERT_NE (module, nullptr);
            auto& p = module->processor();
            const int latency = p.getLatencySamples();
            juce::AudioBuffer<float> out (2, input.getNumSamples());
            out.clear();

            int b = 0;
            for (; b < preRoll; ++b)
                processBlockAt (p, input, b * block, out, b * block);

            // The host automates Quality: the change arrives inside the next process call.
            auto* quality = findParameter (p, "Quality");
            ASSERT_NE (quality, nullptr);
            quality->setValueNotifyingHost ((float) to / 3.0f);

            // Until the hand-over the current instances play; the hand-over restarts the path,
            // whose output is silent until it has filled again.
            int handOver = -1;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
            for (; b < blocks - after - latency / block - 1 && handOver < 0; ++b)
            {
                processBlockAt (p, input, b * block, out, b * block);
                if (isSilentBlock (out, b * block))
                    handOver = b;
                else if (b > preRoll + 20) // a real host's pace, so that the other thread gets on
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                if (std::chrono::steady_clock::now() > until)
                    break;
            }
            ASSERT_GT (handOver, preRoll) << "the change was handed over";
            const int end = handOver + latency / block + after;
            for (; b < end; ++b)
                processBlockAt (p, input, b * block, out, b * block);
            EXPECT_EQ (p.getLatencySamples(), latency) << "the host is told nothing";

            // Finite and bounded all along.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < end * block; ++i)
                {
                    const float x = out.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 2.0f) << c << ", " << i << ": " << x;
                }

            // From the hand-over on: a fresh instance at the new Quality started there. Its
            // path has the length it reports for that Quality; the changed one keeps the
            // length it reported at its preparation.
            auto fresh = loadAt (qualityNames[to]);
            ASSERT_NE (fresh, nullptr);
            const int shift = latency - fresh->processor().getLatencySamples();
            juce::AudioBuffer<float> freshOut (2, input.getNumSamples());
            freshOut.clear();
            for (int k = handOver; k < end; ++k)
                processBlockAt (fresh->processor(), input, k * block, freshOut, k * block);
            double worst = 0.0, loudest = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = handOver * block + std::max (0, shift); i < end * block + std::min (0, shift); ++i)
                {
                    const float expected = freshOut.getSample (c, i - shift);
                    worst = std::max (worst, (double) std::abs (out.getSample (c, i) - expected));
                    loudest = std::max (loudest, (double) std::abs (expected));
                }
            EXPECT_GT (loudest, 0.1);
            EXPECT_LT (worst, 1e-6);
        }
}
