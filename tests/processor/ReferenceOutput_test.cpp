// The processor's output against stored renders: noise, tones and a burst through the real
// processor at every Quality and at 44.1, 48 and 96 kHz, at Depth 5 and at Depth 7 with a
// stretch of automation, and at 48 kHz with a sidechain bus while a host automates the
// crossover every block or toggles channel mode, focus listen or the sidechain every 100 ms.
// Work on speed or memory of the signal path or of its parameter changes must leave the output
// within -110 dB of full scale of these files and the latency as it is.
//
// Setting ORVEL_WRITE_REFERENCE writes the files instead of comparing (see
// tests/data/reference/README.md); --gtest_filter picks which ones.

#include "Render.h"

#include "dsp/KXP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

using namespace orvel::test;

namespace
{
const juce::File referenceFolder (ORVEL_REFERENCE_DIR);
constexpr double storedSeconds = 0.4;
// Long enough for two crossfades of a toggled setting at Ultra.
constexpr double automatedSeconds = 0.6;
constexpr int blockSize = 512;
// -110 dB of full scale.
const double tolerance = std::pow (10.0, -110.0 / 20.0);

/** What a host automates while the render runs (besides the Depth 7 stretch). */
enum class Moving
{
    nothing,
    crossover,   // a new crossover every block
    channelMode, // L/R and M/S every 100 ms
    focusListen, // Off, LF, HF every 100 ms
    sidechain    // off and on every 100 ms
};

struct Case
{
    int quality; // 0 Off, 1 Normal, 2 High, 3 Ultra
    double rate;
    int depth;
    Moving moving = Moving::nothing;
};

juce::String nameOf (const Case& c)
{
    static const char* const qualities[] = {"Off", "Normal", "High", "Ultra"};
    static const char* const movings[] = {"", "CrossoverMoving", "ChannelModeToggled", "FocusListenToggled",
                                          "SidechainToggled"};
    const auto prefix = juce::String (qualities[c.quality]) + "_" + juce::String ((int) c.rate) + "_";
    if (c.moving != Moving::nothing)
        return prefix + movings[(int) c.moving];
    return prefix + "Depth" + juce::String (c.depth);
}

/** Noise, a low tone on both channels, a tone on the left and a shaped high burst on the right. */
juce::AudioBuffer<float> referenceInput (double rate, int samples)
{
    auto b = gaussianNoise (2, samples, 0.1, 2205u);
    const auto at = [rate] (double seconds) { return (int) std::lround (seconds * rate); };
    for (int c = 0; c < 2; ++c)
        addSine (b, c, rate, 220.0, 0.2, 0, samples);
    addSine (b, 0, rate, 5500.0, 0.05, 0, samples);
    addSine (b, 1, rate, 9000.0, 0.4, at (0.12), at (0.16), true);
    return b;
}

struct Render
{
    juce::AudioBuffer<float> output; // the stored stretch, from the first sample the latency lets through
    int latency = 0;
};

/** Noise and a tone that comes and goes, louder than the main input, for the sidechain bus. */
juce::AudioBuffer<float> sidechainInput (double rate, int samples)
{
    auto b = gaussianNoise (2, samples, 0.15, 4410u);
    const auto at = [rate] (double seconds) { return (int) std::lround (seconds * rate); };
    addSine (b, 0, rate, 7000.0, 0.5, at (0.05), at (0.35), true);
    addSine (b, 1, rate, 3000.0, 0.3, 0, samples);
    return b;
}

/** The host's automation before the block that starts at sample start, as the automation
    benchmark does it: the crossover every block, a toggle every 100 ms. */
void automate (OrvelProcessor& p, const Case& c, int start)
{
    const int block = start / blockSize;
    const int blocksPer100ms = std::max (1, (int) (0.1 * c.rate / blockSize));
    const int toggles = block / blocksPer100ms;
    const bool toggle = block % blocksPer100ms == 0;
    switch (c.moving)
    {
    case Moving::nothing:
        break;
    case Moving::crossover:
        setLogical (p, KXP.crossover, 2000.0 + 1500.0 * std::sin (block * 0.05));
        break;
    case Moving::channelMode:
        if (toggle)
            setLogical (p, KXP.ch_mode, toggles % 2);
        break;
    case Moving::focusListen:
        if (toggle)
            setLogical (p, KXP.focus_listen, toggles % 3);
        break;
    case Moving::sidechain:
        if (toggle)
            setLogical (p, KXP.sidechain, toggles % 2);
        break;
    }
}

Render renderCase (const Case& c)
{
    OrvelProcessor p;
    setLogical (p, KXP.oversampling, c.quality);
    setLogical (p, KXP.depth, c.depth);
    setLogical (p, KXP.recover, 100.0);
    setLogical (p, KXP.sidechain, 0.0);
    const bool automated = c.moving != Moving::nothing;
    prepare (p, c.rate, blockSize, 2, automated ? 2 : 0);

    Render r;
    r.latency = p.getLatencySamples();
    const int stored = (int) std::lround ((automated ? automatedSeconds : storedSeconds) * c.rate);
    const auto input = referenceInput (c.rate, r.latency + stored);
    const auto side = sidechainInput (c.rate, r.latency + stored);
    const auto at = [&c] (double seconds) { return (int) std::lround (seconds * c.rate / blockSize) * blockSize; };
    const auto out = runBlocks (p, input, blockSize, automated ? &side : nullptr,
                                [&] (int start)
                                {
                                    automate (p, c, start);
                                    if (c.depth != 7 || automated)
                                        return;
                                    if (start == at (0.22))
                                        setLogical (p, KXP.tilt, 4.0);
                                    if (start == at (0.28))
                                    {
                                        setLogical (p, KXP.ch_link_lr, 50.0);
                                        setLogical (p, KXP.output, -1.5);
                                    }
                                    if (start == at (0.34))
                                        setLogical (p, KXP.crossover, 6000.0);
                                });
    r.output.setSize (2, stored);
    for (int ch = 0; ch < 2; ++ch)
        r.output.copyFrom (ch, 0, out, ch, r.latency, stored);
    return r;
}

juce::File dataFile (const Case& c)
{
    return referenceFolder.getChildFile (nameOf (c) + ".f32");
}
juce::File latencyFile()
{
    return referenceFolder.getChildFile ("latency.txt");
}

/** Interleaved little-endian float32 frames. */
void writeFrames (const juce::AudioBuffer<float>& b, const juce::File& file)
{
    juce::MemoryBlock data ((size_t) b.getNumSamples() * (size_t) b.getNumChannels() * sizeof (float));
    auto* f = static_cast<float*> (data.getData());
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            *f++ = b.getSample (ch, i);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize())) << file.getFullPathName();
}

bool readFrames (const juce::File& file, int channels, juce::AudioBuffer<float>& b)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() % (sizeof (float) * (size_t) channels) != 0)
        return false;
    const int frames = (int) (data.getSize() / (sizeof (float) * (size_t) channels));
    b.setSize (channels, frames);
    const auto* f = static_cast<const float*> (data.getData());
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, *f++);
    return true;
}

/** The stored latencies, one "name samples" line per render. */
std::map<juce::String, int> readLatencies()
{
    std::map<juce::String, int> latencies;
    juce::StringArray lines;
    lines.addLines (latencyFile().loadFileAsString());
    for (const auto& line : lines)
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", "");
        if (tokens.size() == 2)
            latencies[tokens[0]] = tokens[1].getIntValue();
    }
    return latencies;
}

void writeLatency (const juce::String& name, int latency)
{
    auto latencies = readLatencies();
    latencies[name] = latency;
    juce::String text;
    for (const auto& [n, l] : latencies)
        text << n << " " << l << "\n";
    ASSERT_TRUE (latencyFile().replaceWithText (text));
}

class ReferenceOutput : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (ReferenceOutput, StaysWithin110DbOfTheStoredRenderWithTheSameLatency)
{
    const Case c = GetParam();
    const auto r = renderCase (c);

    if (std::getenv ("ORVEL_WRITE_REFERENCE") != nullptr)
    {
        ASSERT_TRUE (referenceFolder.createDirectory());
        writeFrames (r.output, dataFile (c));
        writeLatency (nameOf (c), r.latency);
        GTEST_SKIP() << "wrote " << dataFile (c).getFullPathName();
    }

    const auto latencies = readLatencies();
    const auto stored = latencies.find (nameOf (c));
    ASSERT_NE (stored, latencies.end()) << "no latency stored for " << nameOf (c);
    EXPECT_EQ (r.latency, stored->second);

    juce::AudioBuffer<float> reference;
    ASSERT_TRUE (readFrames (dataFile (c), 2, reference)) << "cannot read " << dataFile (c).getFullPathName();
    ASSERT_EQ (reference.getNumSamples(), r.output.getNumSamples());
    double worst = 0.0;
    int worstAt = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double d = std::abs ((double) r.output.getSample (ch, i) - reference.getSample (ch, i));
            if (d > worst)
            {
                worst = d;
                worstAt = i;
            }
        }
    EXPECT_LE (worst, tolerance) << "peak difference " << 20.0 * std::log10 (std::max (worst, 1e-30)) << " dB at frame "
                                 << worstAt;
    EXPECT_GT (r.output.getMagnitude (0, r.output.getNumSamples()), 0.1f) << "the render carries signal";
}

INSTANTIATE_TEST_SUITE_P (EveryQualityRateAndDepth, ReferenceOutput,
                          ::testing::ValuesIn (
                              []
                              {
                                  std::vector<Case> cases;
                                  for (int quality = 0; quality < 4; ++quality)
                                      for (double rate : {44100.0, 48000.0, 96000.0})
                                          for (int depth : {5, 7})
                                              cases.push_back ({quality, rate, depth});
                                  return cases;
                              }()),
                          [] (const ::testing::TestParamInfo<Case>& info)
                          { return nameOf (info.param).toStdString(); });

INSTANTIATE_TEST_SUITE_P (
    AutomatedWithSidechainBus, ReferenceOutput,
    ::testing::ValuesIn (
        []
        {
            std::vector<Case> cases;
            for (int quality = 0; quality < 4; ++quality)
                for (auto moving : {Moving::crossover, Moving::channelMode, Moving::focusListen, Moving::sidechain})
                    cases.push_back ({quality, 48000.0, 7, moving});
            return cases;
        }()),
    [] (const ::testing::TestParamInfo<Case>& info) { return nameOf (info.param).toStdString(); });
