// The product processor in the test process: parameter application, preparation and latency,
// the block frame's sleep, fades, delta and transport resets, and real-time safety.

#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace orvel::test;

namespace
{
/** A host transport the test moves by hand. */
struct Transport : public juce::AudioPlayHead
{
    // Only playing and position change between calls; the tempo is always 120 BPM.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);
        info.setBpm (120.0);
        return info;
    }

    bool playing = false;
    int64_t position = 0;
};

class Processor : public SettingsFolderTest
{
protected:
    // main and side are the channel counts of the main and sidechain buses; by default the main
    // bus is stereo and there is no sidechain.
    static void prepare (OrvelProcessor& p, double rate, int block, int main = 2, int side = 0)
    {
        orvel::test::prepare (p, rate, block, main, side);
    }

    /** Between blocks, after a block has taken a Quality change: waits until another thread
        has prepared the instances for it, so that the next block hands them over. */
    static void awaitPreparedQuality (OrvelProcessor& p)
    {
        // Must follow a block that has taken the Quality change. It then polls every millisecond,
        // for up to 60 seconds, until the preparation on the other thread reports ready, and fails
        // the test if that never happens.
        ASSERT_TRUE (p.isQualityChangePending());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! p.isQualityChangeReady() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_TRUE (p.isQualityChangeReady());
    }

    // The value is in the parameter's own units as the tests use them, for example Depth 10 or
    // Quality 3, not a normalised value.
    static void set (OrvelProcessor& p, int index, double value) { setLogical (p, index, value); }

    static juce::AudioBuffer<float> run (OrvelProcessor& p, const juce::AudioBuffer<float>& main, int block,
                                         const juce::AudioBuffer<float>* side = nullptr,
                                         const std::function<void (int)>& before = {})
    {
        // Feeds main in blocks of the given size. before gets each block's start sample before
        // that block runs, which is where the tests change parameters mid-stream.
        return runBlocks (p, main, block, side, before);
    }

    /** Noise with a strong high band: something the limiter works on. */
    static juce::AudioBuffer<float> brightNoise (int channels, int samples, float gain = 0.5f)
    {
        juce::AudioBuffer<float> b (channels, samples);
        // The fixed seed makes every call with the same arguments return the same noise, so two
        // renders can be compared sample for sample. Values lie in [-gain, gain).
        juce::Random random (7);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, gain * (2.0f * random.nextFloat() - 1.0f));
        return b;
    }

    static juce::AudioBuffer<float> sines (int channels, int samples, double rate, double f1, float a1, double f2,
                                           float a2)
    {
        // Both sines start at phase zero and are the same on every channel.
        juce::AudioBuffer<float> b (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i,
                             a1 * (float) std::sin (juce::MathConstants<double>::twoPi * f1 * i / rate) +
                                 a2 * (float) std::sin (juce::MathConstants<double>::twoPi * f2 * i / rate));
        return b;
    }

    /** Largest |out[n] - in[n - delay]| over [from, to) of every channel. */
    static double deviationFromDelayed (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in,
                                        int delay, int from, int to)
    {
        double worst = 0.0;
        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = std::max (from, delay); i < to; ++i)
                worst = std::max (worst, (double) std::abs (out.getSample (c, i) - in.getSample (c, i - delay)));
        return worst;
    }

    // Largest jump between neighbouring samples over [from, to), used as a click detector: the
    // fade tests accept output whose jump stays within 1.25 times the input's own largest jump.
    static double largestStep (const juce::AudioBuffer<float>& b, int from, int to)
    {
        double worst = 0.0;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = std::max (1, from); i < to; ++i)
                worst = std::max (worst, (double) std::abs (b.getSample (c, i) - b.getSample (c, i - 1)));
        return worst;
    }
};
} // namespace

TEST_F (Processor, InstanceIdsCountEveryConstructionAndAreNeverReused)
{
    auto a = std::make_unique<OrvelProcessor>();
    auto b = std::make_unique<OrvelProcessor>();
    EXPECT_EQ (b->getInstanceId(), a->getInstanceId() + 1);
    a.reset();
    OrvelProcessor c;
    // Ids keep increasing after a destruction: c gets b's id plus one, never the freed id of a.
    EXPECT_EQ (c.getInstanceId(), b->getInstanceId() + 1);
}

TEST_F (Processor, TheConfigurationGivesTheDefaultQualityAndTheDeltaOption)
{
    struct Case
    {
        const char* stored;
        int quality;
    };
    // The config value is read when a processor is constructed, so each case writes it through a
    // holder and then builds a new instance. Stored values 4, -1 and x all fall back to quality 0.
    for (const auto& c : {Case{"2", 2}, Case{"3", 3}, Case{"4", 0}, Case{"-1", 0}, Case{"x", 0}})
    {
        OrvelProcessor holder;
        holder.getUberParamManager().setConfigValue ("oversampling", "default", c.stored);
        OrvelProcessor p;
        EXPECT_EQ (p.getParamManager()[KXP.oversampling]->getValueInt(), c.quality) << c.stored;
    }

    {
        OrvelProcessor p;
        EXPECT_TRUE (p.isDeltaRecoverIncluded());
        EXPECT_EQ (p.getMasterValue (KXP.delta_include_recover), 1.0f) << "without a key the recover is included";
        // Turning the option off changes the master value and also writes it to the config, which
        // the next instance below reads at construction.
        p.setDeltaRecoverIncluded (false);
        EXPECT_EQ (p.getMasterValue (KXP.delta_include_recover), 0.0f);
        juce::String stored;
        EXPECT_TRUE (p.getUberParamManager().getConfigValue ("delta", "include_recover", stored));
        EXPECT_EQ (stored, "0");

        OrvelProcessor next;
        EXPECT_FALSE (next.isDeltaRecoverIncluded());
        EXPECT_EQ (next.getMasterValue (KXP.delta_include_recover), 0.0f);
    }
}

TEST_F (Processor, IncludeRecoverWaitsForTheNextBlockWhileTheAudioThreadHoldsTheLock)
{
    OrvelProcessor p;
    prepare (p, 48000.0, 256);

    std::atomic<bool> locked{false}, release{false};
    // Holds the callback lock from another thread, as a running block would, until release is set.
    std::thread audio (
        [&]
        {
            const juce::ScopedLock sl (p.getCallbackLock());
            locked = true;
            while (! release)
                std::this_thread::yield();
        });
    while (! locked)
        std::this_thread::yield();

    // The setting takes effect at once, but while the lock is held the master value keeps 1; the
    // next processed block writes the 0.
    p.setDeltaRecoverIncluded (false);
    EXPECT_EQ (p.getMasterValue (KXP.delta_include_recover), 1.0f) << "written while a block runs";
    EXPECT_FALSE (p.isDeltaRecoverIncluded());
    release = true;
    audio.join();

    run (p, brightNoise (2, 256), 256);
    EXPECT_EQ (p.getMasterValue (KXP.delta_include_recover), 0.0f);
}

TEST_F (Processor, ActiveAndBypassMasterMakeOneSwitchForTheAlgorithm)
{
    struct Case
    {
        bool active, bypass;
        float expected;
    };
    OrvelProcessor p;
    // The algorithm's Active is 1 only for Active on with Bypass Master off. Bypass Master's own
    // master value is always 0, so the algorithm sees a single switch.
    for (const auto& c :
         {Case{true, false, 1.0f}, Case{true, true, 0.0f}, Case{false, false, 0.0f}, Case{false, true, 0.0f}})
    {
        set (p, KXP.active, c.active ? 1 : 0);
        set (p, KXP.bypass_master, c.bypass ? 1 : 0);
        p.processAllParametersChange();
        EXPECT_EQ (p.getMasterValue (KXP.active), c.expected) << c.active << " " << c.bypass;
        EXPECT_EQ (p.getMasterValue (KXP.bypass_master), 0.0f);
    }
}

TEST_F (Processor, QualityChoosesTheOversamplingFactorForTheRate)
{
    struct Case
    {
        double rate;
        int factors[4];
    };
    // Each row gives the factor per quality at that rate. Going from 44.1 to 96 kHz, and again
    // from 96 to 192 kHz, halves each factor down to 1; quality 3, for example, is 8 at 44.1 kHz,
    // 4 at 96 kHz and 2 at 192 kHz.
    for (const auto& c : {Case{44100.0, {1, 2, 4, 8}}, Case{96000.0, {1, 1, 2, 4}}, Case{192000.0, {1, 1, 1, 2}}})
        for (int q = 0; q < 4; ++q)
        {
            OrvelProcessor p;
            set (p, KXP.oversampling, q);
            prepare (p, c.rate, 512);
            EXPECT_EQ (p.getOversamplingFactor(), c.factors[q]) << c.rate << " Hz, quality " << q;
            EXPECT_EQ (p.getMasterValue (KXP.oversampling), (float) c.factors[q]);
        }
}

TEST_F (Processor, OfflineRenderingTakesTheHighestQualityOnlyAtPreparation)
{
    {
        OrvelProcessor holder;
        // Written through a holder so that the next instance reads it at construction.
        holder.getUberParamManager().setConfigValue ("rendering", "always_highest_quality", "yes");
    }
    OrvelProcessor p;
    p.setNonRealtime (true);
    set (p, KXP.oversampling, 1);
    prepare (p, 88200.0, 512);
    // Offline, the preparation gives factor 4 rather than the factor of the chosen quality 1. A
    // Quality change inside a block then goes through the normal table and gives 2 for quality 2.
    EXPECT_EQ (p.getOversamplingFactor(), 4);

    set (p, KXP.oversampling, 2);
    run (p, brightNoise (2, 512), 512);
    EXPECT_EQ (p.getOversamplingFactor(), 2) << "a change while rendering takes the ordinary row";
}

TEST_F (Processor, TheLatencyIsFixedAtTheFirstPreparationAndFollowsOnlyTheRate)
{
    OrvelProcessor p;
    set (p, KXP.oversampling, 1);
    prepare (p, 48000.0, 512);
    const int reported = p.getLatencySamples();
    const int algorithm = (int) p.getAlgorithmLatency() / 2;
    // The algorithm latency is divided by the current oversampling factor: 2 here, 8 after the
    // Ultra change and 4 for quality 3 at 96 kHz. The reported latency is that quotient plus 107
    // and 8.
    EXPECT_EQ (reported, 107 + algorithm + 8);
    EXPECT_EQ (p.getAlignmentDelay(), 107 + 8 - 61) << "the 2x chain is 61 samples long";
    EXPECT_NEAR (p.getTailLengthSeconds(), p.getAlgorithmLatency() / 48000.0, 1e-12);

    // A second preparation at the same rate keeps the reported number.
    prepare (p, 48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), reported);

    // Ultra while playing: the host is told nothing, the alignment takes up the difference.
    set (p, KXP.oversampling, 3);
    // Blocks are 512 samples. At the block starting at 512, the change taken by the block at 0 is
    // known but the 2x instances still play; the test then waits for the 8x ones, which the
    // following block hands over.
    run (p, brightNoise (2, 2048), 512, nullptr,
         [&] (int start)
         {
             if (start == 512)
             {
                 EXPECT_EQ (p.getOversamplingFactor(), 2) << "the current instances play while the new ones are built";
                 awaitPreparedQuality (p);
             }
         });
    EXPECT_EQ (p.getOversamplingFactor(), 8);
    EXPECT_EQ (p.getLatencySamples(), reported);
    // The reported latency is unchanged; the alignment delay absorbs the shorter algorithm path so
    // that the sum still equals reported.
    EXPECT_EQ (p.getAlignmentDelay() + (int) p.getAlgorithmLatency() / 8 + 107, reported);

    // Only a new rate changes the reported latency; quality 3 at 96 kHz gives factor 4.
    prepare (p, 96000.0, 512);
    EXPECT_NE (p.getLatencySamples(), reported);
    EXPECT_EQ (p.getLatencySamples(), 107 + (int) p.getAlgorithmLatency() / 4 + 8);
}

TEST_F (Processor, SilenceFromTheStartFadesToDryThenLeavesBlocksUntouched)
{
    OrvelProcessor p;
    prepare (p, 48000.0, 480);
    // A tiny alternating signal, not exact zeros, serves as the quiet input, so the exact equality
    // check below also shows where blocks stop being processed.
    juce::AudioBuffer<float> quiet (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < quiet.getNumSamples(); ++i)
            quiet.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * 5e-8f);

    const auto out = run (p, quiet, 480);
    EXPECT_FALSE (p.isAwake());
    // 50 ms of processing (five blocks), then every block is the input itself.
    EXPECT_GT (deviationFromDelayed (out, quiet, 0, 0, 2400), 0.0);
    // The check starts one block after the 2400 processed samples. From 2880 on, the output equals
    // the input with no delay at all.
    EXPECT_EQ (deviationFromDelayed (out, quiet, 0, 2880, 48000), 0.0);
}

TEST_F (Processor, SignalThenSilenceHoldsThenSleepsAndWakesAtFullLevel)
{
    OrvelProcessor p;
    prepare (p, 48000.0, 480);
    // Hold time in samples: twice the tail, plus 2400 samples (50 ms at 48 kHz).
    const double hold = 2.0 * p.getTailLengthSeconds() * 48000.0 + 2400.0;

    auto input = brightNoise (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 4800; i < 38400; ++i)
            input.setSample (c, i, 0.0f);
    // Sleep is expected at the first block boundary at least one hold after silence begins at
    // 4800. A hold of 5000 samples, for example, gives ceil(10.4) = 11 blocks, so sleepStart is
    // 4800 + 5280 = 10080.
    const int sleepStart = 4800 + (int) std::ceil (hold / 480.0) * 480;
    bool awakeBeforeSleep = false, awakeAfter = true;
    const auto out = run (p, input, 480, nullptr,
                          [&] (int start)
                          {
                              // The callback runs before the block at start, so it sees the state
                              // left by the previous block: still awake at sleepStart and asleep
                              // one block later.
                              if (start == sleepStart)
                                  awakeBeforeSleep = p.isAwake();
                              if (start == sleepStart + 480)
                                  awakeAfter = p.isAwake();
                          });
    EXPECT_TRUE (awakeBeforeSleep) << "silent for less than the hold time";
    EXPECT_FALSE (awakeAfter);

    // Asleep, the output is the raw undelayed input; it is compared from 2400 samples after sleep
    // begins until the signal returns.
    EXPECT_EQ (deviationFromDelayed (out, input, 0, sleepStart + 2400, 38400), 0.0) << "asleep: untouched";
    EXPECT_GT (deviationFromDelayed (out, input, 0, 4800, 4800 + 960), 0.0) << "the tail is still processed";
    // On waking the processed signal (delayed by the latency) is back at once.
    const int latency = p.getLatencySamples();
    // The signal returns at 38400. For one latency after that, the output differs from the
    // undelayed input, because processed, delayed output is back at once.
    EXPECT_GT (deviationFromDelayed (out, input, 0, 38400, 38400 + latency), 0.01);
}

TEST_F (Processor, DeltaIsMutedForOneLatencyAfterATransportStart)
{
    Transport transport;
    OrvelProcessor p;
    p.setPlayHead (&transport);
    set (p, KXP.delta, 1);
    set (p, KXP.depth, 10);
    prepare (p, 48000.0, 256);
    const int latency = p.getLatencySamples();

    const auto input = brightNoise (2, 4096);
    // The first render runs with the transport stopped; the start that is checked is the one at
    // the beginning of the second render, where position follows each block's start.
    run (p, input, 256); // stopped: runs on
    transport.playing = true;
    const auto out = run (p, input, 256, nullptr, [&] (int start) { transport.position = start; });

    // Every sample in the first latency is exactly zero, and 200 samples later the delta output is
    // present again.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0f) << i;
    EXPECT_GT (std::abs (out.getSample (0, latency + 200)) + std::abs (out.getSample (1, latency + 200)), 0.0f);
}

TEST_F (Processor, OnlyAForwardJumpOfTheTransportResets)
{
    struct Case
    {
        int64_t jump;
        bool resets;
    };
    // After a block from 0 to 256, the next expected position is 512. Moving 20000 back or 100
    // ahead of that does not count as a start, but a jump 40000 ahead does.
    for (const auto& c : {Case{-20000, false}, Case{100, false}, Case{40000, true}})
    {
        Transport transport;
        OrvelProcessor p;
        p.setPlayHead (&transport);
        set (p, KXP.delta, 1);
        prepare (p, 48000.0, 256);
        transport.playing = true;
        EXPECT_TRUE (p.hasPlaybackJustStarted (256));
        transport.position = 256;
        EXPECT_FALSE (p.hasPlaybackJustStarted (256));
        transport.position = 512 + c.jump;
        EXPECT_EQ (p.hasPlaybackJustStarted (256), c.resets) << c.jump;
    }
}

TEST_F (Processor, BypassMasterFadesDeltaAndFocusListenOutWithoutASound)
{
    // A low tone and a high one: Focus Listen HF solos the high one, Delta hears next to nothing.
    for (int option : {KXP.delta, KXP.focus_listen})
    {
        OrvelProcessor p;
        // Focus Listen 2 is HF in its value texts; Delta is switched on with 1.
        set (p, option, option == KXP.focus_listen ? 2 : 1);
        prepare (p, 48000.0, 480);
        const auto input = sines (2, 48000, 48000.0, 500.0, 0.4f, 9000.0, 0.1f);
        const auto out = run (p, input, 480, nullptr,
                              [&] (int start)
                              {
                                  // Bypass Master goes on at 0.3 s. The checks cover the output
                                  // from there for clicks, the 0.1 s before it for processing, and
                                  // from 210 ms after it for the exact dry signal.
                                  if (start == 14400)
                                      set (p, KXP.bypass_master, 1);
                              });

        const int latency = p.getLatencySamples();
        EXPECT_LT (largestStep (out, 14400, 48000), 1.25 * largestStep (input, 0, 48000)) << option;
        EXPECT_GT (deviationFromDelayed (out, input, latency, 14400 - 4800, 14400), 0.01)
            << "before: not the dry signal";
        EXPECT_LT (deviationFromDelayed (out, input, latency, 14400 + 10080, 48000), 1e-6)
            << "bypassed: the dry signal";
    }
}

TEST_F (Processor, ActiveOffMovesToTheDrySignalOver200Ms)
{
    OrvelProcessor p;
    set (p, KXP.focus_listen, 2);
    prepare (p, 48000.0, 480);
    const auto input = sines (2, 48000, 48000.0, 500.0, 0.4f, 9000.0, 0.1f);
    const auto out = run (p, input, 480, nullptr,
                          [&] (int start)
                          {
                              // Active off at 9600 does not move the output to dry while Focus
                              // Listen is on; only switching Focus Listen off at 19200 starts the
                              // fade.
                              if (start == 9600)
                                  set (p, KXP.active, 0);
                              if (start == 19200)
                                  set (p, KXP.focus_listen, 0);
                          });
    const int latency = p.getLatencySamples();
    EXPECT_GT (deviationFromDelayed (out, input, latency, 9600 + 4800, 19200), 0.01)
        << "Focus Listen keeps the processed signal at full weight";
    EXPECT_LT (largestStep (out, 19200, 48000), 1.25 * largestStep (input, 0, 48000));
    // 100 to 110 ms into the fade the output is still away from dry; from 250 ms on it is dry to
    // within 1e-6.
    EXPECT_GT (deviationFromDelayed (out, input, latency, 19200 + 4800, 19200 + 5280), 0.001) << "halfway";
    EXPECT_LT (deviationFromDelayed (out, input, latency, 19200 + 12000, 48000), 1e-6);
}

TEST_F (Processor, SidechainSwitchedOnWithoutSidechainChannelsPassesTheAlignedInput)
{
    OrvelProcessor p;
    set (p, KXP.sidechain, 1);
    set (p, KXP.depth, 10);
    prepare (p, 48000.0, 512, 2, 0);
    const auto input = brightNoise (2, 24000);
    const auto out = run (p, input, 512);
    // With no sidechain bus there is nothing to detect from, so even at Depth 10 the output is the
    // input delayed by the reported latency.
    EXPECT_LT (deviationFromDelayed (out, input, p.getLatencySamples(), 0, 24000), 1e-7);
}

TEST_F (Processor, AMonoMainBusHearsTheMeanOfAStereoSidechain)
{
    const auto main = sines (1, 24000, 48000.0, 300.0, 0.3f, 7000.0, 0.3f);
    juce::AudioBuffer<float> side (2, 24000), mean (1, 24000);
    const auto loud = brightNoise (1, 24000, 0.9f);
    // The stereo key carries loud and -0.5 times loud, whose mean is 0.25 times loud; that mean is
    // the mono key, and the two renders must match exactly.
    for (int i = 0; i < 24000; ++i)
    {
        side.setSample (0, i, loud.getSample (0, i));
        side.setSample (1, i, -0.5f * loud.getSample (0, i));
        mean.setSample (0, i, 0.25f * loud.getSample (0, i));
    }

    const auto render = [&] (const juce::AudioBuffer<float>& sc, int channels)
    {
        OrvelProcessor p;
        set (p, KXP.sidechain, 1);
        set (p, KXP.depth, 10);
        prepare (p, 48000.0, 512, 1, channels);
        return run (p, main, 512, &sc);
    };
    const auto fromStereo = render (side, 2);
    const auto fromMono = render (mean, 1);
    EXPECT_EQ (deviationFromDelayed (fromStereo, fromMono, 0, 0, 24000), 0.0);
}

TEST_F (Processor, AMonoTrackSoundsAsEachChannelOfAStereoTrackWithBothChannelsAlike)
{
    // Mono runs blocks of its own, as stereo does: through steady play, glides and crossfades,
    // with the sidechain detecting, switched on without input, or off, a mono track must give
    // what each channel of a dual-mono stereo track gives. Keyed, only without oversampling:
    // a mono track's key is oversampled, a stereo track's held.
    struct Case
    {
        int quality;
        int sideChannels;
        bool sidechainOn;
    };
    const auto input = brightNoise (1, 36000, 0.7f);
    const auto key = sines (1, 36000, 48000.0, 900.0, 0.6f, 11000.0, 0.5f);
    // Keyed cases, with side channels and the sidechain on, use quality 0 only, as the comment
    // above requires; {2, 1, false} has a key bus but detection off.
    for (const auto& c : {Case{0, 0, false}, Case{1, 0, false}, Case{2, 0, false}, Case{3, 0, false}, Case{1, 0, true},
                          Case{0, 1, true}, Case{0, 2, true}, Case{2, 1, false}})
    {
        SCOPED_TRACE (juce::String (c.quality) + " " + juce::String (c.sideChannels) + " " +
                      juce::String ((int) c.sidechainOn));
        const auto render = [&] (int channels)
        {
            OrvelProcessor p;
            set (p, KXP.oversampling, c.quality);
            set (p, KXP.sidechain, c.sidechainOn ? 1 : 0);
            set (p, KXP.depth, 8);
            prepare (p, 48000.0, 512, channels, c.sideChannels);
            return run (p, input, 512, &key,
                        [&] (int start)
                        {
                            // Every change point is a multiple of 512, so each change lands at a
                            // block start.
                            if (start == 8192)
                                set (p, KXP.tilt, 4); // glides: frame by frame
                            if (start == 16384)
                                set (p, KXP.focus_listen, 2); // crossfades
                            if (start == 24576)
                                set (p, KXP.focus_listen, 0);
                            if (start == 29184)
                                set (p, KXP.recover, 40);
                        });
        };
        const auto mono = render (1);
        const auto stereo = render (2);
        // Counts each sample where either stereo channel differs in any way from the mono output;
        // exact equality is required.
        int differing = 0;
        for (int i = 0; i < mono.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                differing += mono.getSample (0, i) == stereo.getSample (ch, i) ? 0 : 1;
        EXPECT_EQ (differing, 0);
        // Makes sure the match is not between two silent renders: the middle 12000 samples must
        // carry signal.
        EXPECT_GT (mono.getMagnitude (0, 24000, 12000), 0.1f);
    }
}

TEST_F (Processor, SteadyProcessingAllocatesNothingAcrossAutomationAndHostBypass)
{
    // Every bus layout, each route through the block path: with and without the sidechain
    // detecting, mono and stereo.
    struct Layout
    {
        int main, side;
    };
    for (const auto layout : {Layout{2, 2}, Layout{2, 1}, Layout{1, 0}, Layout{1, 1}, Layout{1, 2}})
    {
        SCOPED_TRACE (juce::String (layout.main) + " " + juce::String (layout.side));
        OrvelProcessor p;
        prepare (p, 48000.0, 512, layout.main, layout.side);
        // The buffer spans the larger of the input and output channel totals, sidechain included;
        // each channel is filled from input's two channels in turn.
        const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        const auto input = brightNoise (2, 512);
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::AudioBuffer<double> doubles (channels, 512);
        juce::MidiBuffer midi;
        // Each block changes six parameters on different periods and rotates three entry points
        // (host bypass, float and double), so the 200 blocks cross many combinations.
        const auto block = [&] (int k)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input, c % 2, 0, 512);
            doubles.makeCopyOf (buffer, true);
            set (p, KXP.depth, (k % 10) + 0.5);
            set (p, KXP.tilt, (k % 5) - 2.0);
            set (p, KXP.delta, k % 7 == 0 ? 1 : 0);
            set (p, KXP.ch_mode, (k / 8) % 2);
            set (p, KXP.bypass_master, (k / 4) % 2);
            set (p, KXP.sidechain, (k / 12) % 2);
            if (k % 3 == 0)
                p.processBlockBypassed (buffer, midi);
            else if (k % 3 == 1)
                p.processBlock (buffer, midi);
            else
                p.processBlock (doubles, midi);
        };
        // The first 40 blocks are not counted. They already reach every entry point and both
        // values of ch_mode, bypass_master and sidechain, whose periods are 16, 8 and 24 blocks.
        for (int k = 0; k < 40; ++k)
            block (k);

        AllocationCounter counter;
        for (int k = 40; k < 200; ++k)
            block (k);
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST_F (Processor, ProgramsAreThePresetSlotsAndAProgramReachesTheLimiterAtOnce)
{
    OrvelProcessor p;
    prepare (p, 48000.0, 512);
    // 34 programs: the factory presets at 0 to 13, then 20 user slots named USER001 to USER020.
    ASSERT_EQ (p.getNumPrograms(), 34);
    EXPECT_EQ (p.getProgramName (13), "Vinyl Prep");
    EXPECT_EQ (p.getProgramName (14), "USER001");
    EXPECT_EQ (p.getProgramName (33), "USER020");

    p.setCurrentProgram (20);
    // Slot 20, USER007, holds nothing, so the current program stays at 0.
    EXPECT_EQ (p.getCurrentProgram(), 0) << "an empty user slot is ignored";

    p.setCurrentProgram (4);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    // Program 4 holds Depth 10 and Crossover 2000.
    EXPECT_EQ (p.getMasterValue (KXP.depth), 10.0f) << "delivered without waiting for a block";
    EXPECT_EQ (p.getMasterValue (KXP.crossover), 2000.0f);

    p.changeProgramName (14, "Mine");
    EXPECT_EQ (p.getProgramName (14), "Mine");
}

TEST_F (Processor, WithoutAHostPlayHeadTheTransportCountsAsStopped)
{
    OrvelProcessor p;
    p.setPlayHead (nullptr);
    set (p, KXP.delta, 1);
    prepare (p, 48000.0, 256);
    // Without a play head, playback is never reported as started, before or after blocks run.
    EXPECT_FALSE (p.hasPlaybackJustStarted (256));
    run (p, brightNoise (2, 8192), 256);
    EXPECT_FALSE (p.hasPlaybackJustStarted (256));
}

TEST_F (Processor, TheOutputGainAppliesToTheDrySignalUnderTheHostBypass)
{
    OrvelProcessor p;
    set (p, KXP.output, 6.0);
    prepare (p, 48000.0, 480);
    const auto input = brightNoise (2, 24000, 0.3f);
    juce::AudioBuffer<float> louder (input);
    // exp(6 / 8.6858...) equals 10^(6/20), the linear gain of +6 dB, about 1.995.
    louder.applyGain ((float) std::exp (6.0 / 8.68588924407959));

    juce::AudioBuffer<float> work (4, 480);
    juce::AudioBuffer<float> out (2, 24000);
    juce::MidiBuffer midi;
    for (int start = 0; start < 24000; start += 480)
    {
        // work has more channels than the two that are filled; the others are cleared before every
        // block.
        work.clear();
        for (int c = 0; c < 2; ++c)
            work.copyFrom (c, 0, input, c, start, 480);
        p.processBlockBypassed (work, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, work, c, 0, 480);
    }
    // From 10080 on, the host-bypassed output is the input delayed by the reported latency and
    // raised by 6 dB.
    EXPECT_LT (deviationFromDelayed (out, louder, p.getLatencySamples(), 9600 + 480, 24000), 1e-6);
}

TEST_F (Processor, ABlockInALayoutThatWasNotPreparedPassesUntouched)
{
    OrvelProcessor p;
    prepare (p, 48000.0, 256, 1, 0);
    auto layout = p.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    // The layout changes to stereo after a mono preparation, with no new preparation; blocks in it
    // must come out as the input, undelayed.
    ASSERT_TRUE (p.setBusesLayout (layout));

    const auto input = brightNoise (2, 1024);
    const auto out = run (p, input, 256);
    EXPECT_EQ (deviationFromDelayed (out, input, 0, 0, 1024), 0.0);
}

TEST_F (Processor, EachLayoutPreparedInTurnSoundsAsAnInstancePreparedForItAlone)
{
    // A host changes the layout between preparations; the mono input's chains and work areas
    // come and go with them. The sidechain detects wherever the layout has one.
    struct Layout
    {
        int main, side;
    };
    // One instance is reused across nine layouts that alternate mono and stereo mains with 0 to 2
    // sidechain channels, and each is compared with a new instance prepared only for that layout.
    const Layout layouts[] = {{2, 0}, {1, 0}, {2, 2}, {1, 0}, {1, 1}, {2, 0}, {1, 2}, {2, 0}, {2, 1}};
    const auto input = brightNoise (2, 12000, 0.7f);
    const auto settle = [this] (OrvelProcessor& p, const Layout& layout)
    {
        set (p, KXP.oversampling, 1);
        set (p, KXP.depth, 10);
        set (p, KXP.sidechain, layout.side > 0 ? 1 : 0);
    };
    OrvelProcessor changing;
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (juce::String (layout.main) + " " + juce::String (layout.side));
        // Resources are released and then prepared again, as a host does between layouts.
        changing.releaseResources();
        settle (changing, layout);
        prepare (changing, 48000.0, 512, layout.main, layout.side);
        OrvelProcessor fresh;
        settle (fresh, layout);
        prepare (fresh, 48000.0, 512, layout.main, layout.side);
        // The input is also passed as the key, which is used only where the layout has a sidechain
        // bus.
        const auto expected = run (fresh, input, 512, &input);
        const auto out = run (changing, input, 512, &input);
        ASSERT_EQ (out.getNumChannels(), expected.getNumChannels());
        EXPECT_EQ (deviationFromDelayed (out, expected, 0, 0, 12000), 0.0);
        // Also checks that the output is limited, so the equality above is not between two
        // unprocessed copies.
        EXPECT_GT (deviationFromDelayed (out, input, changing.getLatencySamples(), 6000, 12000), 0.01) << "limited";
    }
}

TEST_F (Processor, TheMetersReceiveTheGainReductionOfBothChannels)
{
    OrvelProcessor p;
    set (p, KXP.depth, 10);
    set (p, KXP.recover, 0);
    prepare (p, 48000.0, 480);
    ASSERT_NE (p.getBridge(), nullptr);
    run (p, brightNoise (2, 24000), 480);

    KX_Algorithm_GUI_Bridge::Payload meters;
    ASSERT_TRUE (p.getBridge()->readData (meters));
    // The payload holds one entry per channel, each with a single gain-reduction value.
    ASSERT_EQ (meters.size(), 2u);
    for (const auto& channel : meters)
    {
        ASSERT_EQ (channel.n_elem, 1u);
        EXPECT_LT (channel (0), -0.5) << "gain reduction in dB";
    }
}

TEST_F (Processor, SwitchingTheSidechainOffAgainWithoutSidechainChannelsResumesTheLimiter)
{
    OrvelProcessor p;
    set (p, KXP.depth, 10);
    prepare (p, 48000.0, 480, 2, 0);
    const auto input = brightNoise (2, 96000);
    // The sidechain goes on at 9600 with no sidechain channels and off again at 48000; the checks
    // allow a settling gap after each change.
    const auto out = run (p, input, 480, nullptr,
                          [&] (int start)
                          {
                              if (start == 9600)
                                  set (p, KXP.sidechain, 1);
                              if (start == 48000)
                                  set (p, KXP.sidechain, 0);
                          });
    const int latency = p.getLatencySamples();
    EXPECT_GT (deviationFromDelayed (out, input, latency, 0, 9600), 0.01) << "limited before";
    EXPECT_LT (deviationFromDelayed (out, input, latency, 24000, 48000), 1e-6) << "nothing to detect from: dry";
    EXPECT_GT (deviationFromDelayed (out, input, latency, 72000, 96000), 0.01) << "limited again";
}

TEST_F (Processor, ATrackPreparedUnderBypassMasterIsCleanFromItsFirstSample)
{
    // A bypassed track is the delayed input, whatever Delta or Focus Listen would make of it.
    for (int option : {KXP.delta, KXP.focus_listen})
    {
        OrvelProcessor p;
        set (p, option, option == KXP.focus_listen ? 2 : 1);
        // Bypass Master is set before preparation, so the output is the delayed input within 1e-5
        // from sample 0.
        set (p, KXP.bypass_master, 1);
        prepare (p, 48000.0, 480);
        const auto input = sines (2, 24000, 48000.0, 500.0, 0.4f, 9000.0, 0.1f);
        const auto out = run (p, input, 480);
        EXPECT_LT (deviationFromDelayed (out, input, p.getLatencySamples(), 0, 24000), 1e-5) << option;
    }
}

TEST_F (Processor, AQualityChangeWhilePlayingMutesDeltaWhileThePathRefills)
{
    // At Depth 0 the delta output is silence; a restarted path must not turn it into the
    // inverted input.
    OrvelProcessor p;
    set (p, KXP.delta, 1);
    set (p, KXP.depth, 0);
    set (p, KXP.oversampling, 1);
    prepare (p, 48000.0, 512);
    const int latency = p.getLatencySamples();
    // The change is taken at block 8192; the new instances are handed over at 8704, after the
    // callback for that block has waited for them.
    const int change = 8192, handOver = change + 512;
    const auto input = sines (2, 48128, 48000.0, 500.0, 0.4f, 9000.0, 0.1f);
    const auto out = run (p, input, 512, nullptr,
                          [&] (int start)
                          {
                              if (start == change)
                                  set (p, KXP.oversampling, 3);
                              if (start == handOver)
                                  awaitPreparedQuality (p);
                              if (start == handOver + 512)
                              {
                                  // One block after the hand-over, alignment + algorithm/8 + 107
                                  // already equals the reported latency.
                                  EXPECT_EQ (p.getAlignmentDelay() + (int) p.getAlgorithmLatency() / 8 + 107, latency)
                                      << "the alignment fits the new path from the block of the hand-over";
                              }
                          });

    EXPECT_LT (out.getMagnitude (change - 4096, 4096), 1e-5f) << "silent before";
    // For one latency after the hand-over, every delta sample is exactly zero while the new path
    // refills.
    for (int c = 0; c < 2; ++c)
        for (int i = handOver; i < handOver + latency; ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0f) << i;
    // From one block past that mute, the delta output is silent again.
    const int settled = handOver + latency + 512;
    EXPECT_LT (out.getMagnitude (settled, out.getNumSamples() - settled), 1e-5f) << "silent again";
}
