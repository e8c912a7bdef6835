#include "dsp/KXP.h"
#include "dsp/KX_MasterStack.h"
#include "dsp/KX_Orvel_Algorithm.h"
#include "dsp/KX_Plugin.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
/** The whole signal path as the processor sets it up: master entries, init, prepare, flush,
    and the crossfade timing of twice the latency before a 50 ms ramp. */
struct SignalPath
{
    std::unique_ptr<KX_Plugin<KX_Orvel_Algorithm>> host = std::make_unique<KX_Plugin<KX_Orvel_Algorithm>>();
    int rate;

    SignalPath (int hostRate, int factor, int channels = 2) : rate (hostRate)
    {
        KX_MasterStack::addEntries (host->master);
        host->init (1);
        host->setParam (KXP.active, 1.0f);
        host->setParam (KXP.depth, 5.0f);
        KX_MasterStack::prepare (host->master, hostRate, channels, factor);
        host->prepareChannels (channels);
        host->flush();
        const double latencyMs = hostLatency() * 1000.0 / hostRate;
        host->setCrossfadeTiming (50.0f, (float) (2.0 * latencyMs));
    }

    int hostLatency() const { return (int) host->getParamValue (KXP.latencySamples) / host->getOversamplingFactor(); }

    double input (int n) const { return 0.4 * std::sin (2.0 * std::numbers::pi * 440.0 * n / rate); }
};
} // namespace

TEST (KX_Plugin_Orvel, LatencyIsKnownRightAfterPreparation)
{
    SignalPath path (48000, 2);
    EXPECT_EQ (path.host->getParamValue (KXP.latencySamples), 7386.0f);
    EXPECT_EQ (path.hostLatency(), 3693);
    EXPECT_EQ (path.host->getOversamplingLatency(), 61);
}

TEST (KX_Plugin_Orvel, ChannelModeChangeCrossfadesWithoutADiscontinuity)
{
    SignalPath path (48000, 1);
    const int latency = path.hostLatency();
    const double sineStep = 0.4 * 2.0 * std::numbers::pi * 440.0 / 48000.0;

    // L = R, a tone far below the crossover: both channel modes pass it unchanged, so the
    // crossfade must neither click nor dip.
    double previous = 0.0, largestStep = 0.0, largestError = 0.0;
    bool crossfaded = false;
    for (int n = 0; n < 4 * latency + 48000; ++n)
    {
        if (n == latency + 100)
            path.host->setParam (KXP.ch_mode, 1.0f);
        double l = path.input (n), r = path.input (n), outL, outR;
        path.host->processStereo (l, r, outL, outR);
        if (n > latency + 10)
        {
            largestStep = std::max (largestStep, std::abs (outL - previous));
            largestError = std::max (largestError, std::abs (outL - path.input (n - latency)));
        }
        crossfaded = crossfaded || ! path.host->getCrossfade().isFinished();
        previous = outL;
    }
    EXPECT_TRUE (crossfaded);
    EXPECT_TRUE (path.host->getCrossfade().isFinished());
    EXPECT_EQ (path.host->getCrossfade().getValue(), 0.0f);
    EXPECT_EQ (path.host->getParamValue (KXP.ch_mode), 1.0f);
    EXPECT_LT (largestStep, sineStep * 1.05);
    EXPECT_LT (largestError, 1e-3);
}

TEST (KX_Plugin_Orvel, ProcessingAllocatesNothingOnceSetUp)
{
    for (int factor : {1, 4})
    {
        SCOPED_TRACE (factor);
        SignalPath path (48000, factor);
        for (int n = 0; n < 8192; ++n) // past the first curve of every overlap-add filter
        {
            double l = path.input (n), r = -path.input (n), outL, outR;
            path.host->processStereo (l, r, outL, outR);
        }

        orvel::test::AllocationCounter counter;
        for (int n = 0; n < 20000; ++n)
        {
            switch (n)
            {
            case 100:
                path.host->setParam (KXP.tilt, 6.0f);
                break;
            case 2000:
                path.host->setParam (KXP.crossover, 2500.0f);
                break;
            case 3000:
                path.host->setParam (KXP.ch_link_lr, 50.0f);
                break;
            case 4000:
                path.host->setParam (KXP.depth, 8.0f);
                break;
            case 5000:
                path.host->setParam (KXP.ch_mode, 1.0f);
                break; // crossfade
            case 6000:
                path.host->setParam (KXP.delta, 1.0f);
                break;
            default:
                break;
            }
            double l = path.input (n), r = -path.input (n), outL, outR;
            path.host->processStereo (l, r, outL, outR);
        }
        EXPECT_EQ (counter.count(), 0u);
    }
}

TEST (KX_Plugin_Orvel, EveryProcessFormAndARestartAllocateNothing)
{
    // Mono and the sidechain forms run their own filters; a restart (playback jumping) flushes
    // every instance; structural changes crossfade with the sidechain key in use.
    enum Form
    {
        stereo,
        mono,
        stereoKeyed,
        monoKeyed
    };
    for (const Form form : {stereo, mono, stereoKeyed, monoKeyed})
    {
        SCOPED_TRACE (form);
        SignalPath path (48000, 2, form == mono || form == monoKeyed ? 1 : 2);
        const auto frame = [&] (int n)
        {
            double x = path.input (n), y = -x, key = 0.5 * std::sin (2.1 * n), outL, outR;
            switch (form)
            {
            case stereo:
                path.host->processStereo (x, y, outL, outR);
                break;
            case mono:
                path.host->processMono (x, outL);
                break;
            case stereoKeyed:
                path.host->processStereoSidechain (x, y, key, key, outL, outR);
                break;
            case monoKeyed:
                path.host->processMonoSidechain (x, key, outL);
                break;
            }
        };
        for (int n = 0; n < 8192; ++n)
            frame (n);

        orvel::test::AllocationCounter counter;
        for (int n = 0; n < 30000; ++n)
        {
            if (n == 100)
                path.host->flush();
            if (n == 5000)
                path.host->setParam (KXP.focus_listen, 2.0f);
            if (n == 9000)
                path.host->setParam (KXP.recover, 200.0f);
            if (n == 12000)
                path.host->setParam (KXP.sidechain, 1.0f);
            if (n == 20000)
                path.host->setParam (KXP.focus_listen, 1.0f);
            frame (n);
        }
        EXPECT_EQ (counter.count(), 0u);
    }
}

namespace
{
/** A parameter change made before the block that starts at frame `at`; id restart restarts
    the path (a playback jump). */
struct Change
{
    int at;
    int id;
    float value;
};
constexpr int restart = -1;

struct BlockCase
{
    const char* name;
    int factor;
    std::vector<Change> changes;
    /** With a stereo sidechain that detects. */
    bool keyed = false;
    /** Whether a silent instance must have left frames for a later block. */
    bool lags = false;
    /** Host blocks of this many frames (0: uneven lengths). */
    int blockLength = 0;
    /** One main channel or two. */
    int channels = 2;
    /** With a sidechain: the key's channels (the processor averages two for a mono main and
        feeds one to both lanes of a stereo main). */
    int keyChannels = 2;
    /** One channel's filter pipelines kept on the baseline registers where the processor has
        AVX. */
    bool narrow = false;
    /** The host's rate in Hz. */
    int rate = 48000;
};

/** Noise with a sine, loud enough for the limiter to work hard at Depth 9. */
double testSignal (int channel, int n)
{
    const double noise = std::sin (12.9898 * n + 78.233 * channel) * 43758.5453;
    return 0.2 * (noise - std::floor (noise) - 0.5) + 0.3 * std::sin (0.7 * n + channel);
}

class KX_Plugin_OrvelBlocks : public ::testing::TestWithParam<BlockCase>
{
};
} // namespace

TEST (KX_Plugin_Orvel, MonoSoundsAsTheFirstLaneOfTheStereoChainsWithItsKeyInTheSecond)
{
    // A mono input and its sidechain have chains of one lane each. They must give what one
    // pair of stereo chains gives with the input in the first lane and the key in the second,
    // silence while the sidechain is off: a key chain that stood still must take the
    // silence it missed, short stretches and long ones alike.
    for (const int factor : {2, 4, 8})
    {
        SCOPED_TRACE (factor);
        SignalPath path (48000, factor, 1);
        path.host->setParam (KXP.depth, 9.0f);
        path.host->flush();
        // The heard instance, with the settings the path's master held at its restart.
        KX_ParameterStack master;
        KX_MasterStack::addEntries (master);
        master.set (KXP.active, 1.0f, false);
        master.set (KXP.depth, 9.0f, false);
        KX_MasterStack::prepare (master, 48000, 1, factor);
        KX_Orvel_Algorithm algorithm;
        algorithm.setParameters (master);
        FirFilterHalfBandBase<S_Sample, double> up2 (125, 2.0, nullptr);
        Downsampler2xBase<S_Sample> down2 (125, nullptr);
        Upsampler4xBase<S_Sample> up4 (125), up8 (125);
        Downsampler4xBase<S_Sample> down4 (125), down8 (125);
        // One host frame as the pair of stereo chains ran it, the heard instance alone.
        const auto reference = [&] (double x, const double* key)
        {
            S_Sample up[8], results[8];
            const S_Sample in (x, key != nullptr ? *key : 0.0);
            if (factor == 4)
                up4.processSample (in, up);
            else
            {
                S_Sample z[2];
                up2.history.pushSample (in);
                up2.getSamples (factor == 2 ? up : z);
                if (factor == 8)
                    up8.processSample (z[0], up), up8.processSample (z[1], up + 4);
            }
            for (int k = 0; k < factor; ++k)
            {
                algorithm.parameters.smoothAll (0);
                double frameIn = up[k].left, frameKey = up[k].right, y = 0.0;
                if (key != nullptr)
                    algorithm.processMonoSidechain (frameIn, frameKey, y);
                else
                    algorithm.processMono (frameIn, y);
                results[k] = S_Sample (1.0 * y + 0.0 * 0.0, 0.0);
            }
            if (factor == 2)
                return down2.processSample (results).left;
            if (factor == 4)
                return down4.processSample (results).left;
            const S_Sample d[2] = {down8.processSample (results), down8.processSample (results + 4)};
            return down2.processSample (d).left;
        };

        // Keyed and plain stretches, by blocks and by frames.
        const int stretches[] = {3000, 1, 500, 70, 800, 255, 400, 257, 600, 5000, 3000, 40, 2000};
        std::vector<double> block (100), keys (100);
        double deepestMeter = 0.0;
        int n = 0;
        for (int s = 0; s < (int) std::size (stretches); ++s)
        {
            const bool keyed = s % 2 == 0, byBlocks = s % 4 < 2;
            for (int end = n + stretches[s]; n < end;)
            {
                const int count = byBlocks ? std::min (100, end - n) : 1;
                for (int i = 0; i < count; ++i)
                    block[(size_t) i] = testSignal (0, n + i), keys[(size_t) i] = 2.0 * testSignal (3, 5 * (n + i));
                if (byBlocks && keyed)
                    path.host->processMonoSidechainBlock (block.data(), keys.data(), count);
                else if (byBlocks)
                    path.host->processMonoBlock (block.data(), count);
                else if (keyed)
                    path.host->processMonoSidechain (block[0], keys[0], block[0]);
                else
                    path.host->processMono (block[0], block[0]);
                deepestMeter = std::min (deepestMeter, path.host->getInstance (0).getMeter (0));
                for (int i = 0; i < count; ++i, ++n)
                {
                    const double key = 2.0 * testSignal (3, 5 * n);
                    const double expected = reference (testSignal (0, n), keyed ? &key : nullptr);
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (block[(size_t) i]),
                               std::bit_cast<std::uint64_t> (expected))
                        << "frame " << n;
                }
            }
        }
        EXPECT_LT (deepestMeter, -1.0) << "the limiter worked";
    }
}

TEST_P (KX_Plugin_OrvelBlocks, BlocksEqualFrameByFrameProcessing)
{
    // The block path holds state locally, runs stages over runs of frames and falls back to
    // single frames around changes: none of it may change a single output value.
    const auto& c = GetParam();
    const bool mono = c.channels == 1;
    struct WideRuns
    {
        explicit WideRuns (bool allowed) { KX_Orvel_Algorithm::allowWideRuns (allowed); }
        ~WideRuns() { KX_Orvel_Algorithm::allowWideRuns (true); }
    } wideRuns (! c.narrow);
    SignalPath frames (c.rate, c.factor, c.channels), blocks (c.rate, c.factor, c.channels);
    for (auto* path : {&frames, &blocks})
        path->host->setParam (KXP.depth, 9.0f);

    // Blocks of uneven lengths, one longer than a steady run takes at once.
    const int lengths[] = {512, 37, 700, 256, 1, 129};
    const int total = 4 * frames.hostLatency() + 30000;
    std::vector<S_Sample> block (1024), keys (1024);
    std::vector<double> monoBlock (1024), monoKeys (1024);
    // The key: louder, on other tones; as the processor forms it for the layout.
    const auto key = [&c] (int channel, int n)
    {
        const auto tone = [] (int ch, int m) { return 1.5 * testSignal (ch + 2, 3 * m); };
        if (c.keyChannels == 1)
            return tone (0, n);
        return c.channels == 1 ? 0.5 * (tone (0, n) + tone (1, n)) : tone (channel, n);
    };
    int steadyBlocks = 0, crossfadeBlocks = 0;
    double deepestMeter = 0.0;
    size_t nextChange = 0;
    orvel::test::AllocationCounter counter;
    for (int start = 0, b = 0; start < total; ++b)
    {
        const int n = std::min (c.blockLength > 0 ? c.blockLength : lengths[b % 6], total - start);
        for (; nextChange < c.changes.size() && c.changes[nextChange].at <= start; ++nextChange)
            for (auto* path : {&frames, &blocks})
                if (c.changes[nextChange].id == restart)
                    path->host->flush();
                else
                    path->host->setParam (c.changes[nextChange].id, c.changes[nextChange].value);

        for (int i = 0; i < n; ++i)
        {
            block[(size_t) i] = S_Sample (testSignal (0, start + i), testSignal (1, start + i));
            keys[(size_t) i] = S_Sample (key (0, start + i), key (1, start + i));
            monoBlock[(size_t) i] = block[(size_t) i].left;
            monoKeys[(size_t) i] = keys[(size_t) i].left;
        }
        steadyBlocks += blocks.host->playsOneInstanceSteadily() ? 1 : 0;
        crossfadeBlocks += blocks.host->crossfadesSteadily() ? 1 : 0;
        if (mono && c.keyed)
            blocks.host->processMonoSidechainBlock (monoBlock.data(), monoKeys.data(), n);
        else if (mono)
            blocks.host->processMonoBlock (monoBlock.data(), n);
        else if (c.keyed)
            blocks.host->processStereoSidechainBlock (block.data(), keys.data(), n);
        else
            blocks.host->processStereoBlock (block.data(), n);

        for (int i = 0; i < n; ++i)
        {
            double l = testSignal (0, start + i), r = testSignal (1, start + i), outL, outR;
            double kl = key (0, start + i), kr = key (1, start + i);
            if (mono)
            {
                if (c.keyed)
                    frames.host->processMonoSidechain (l, kl, outL);
                else
                    frames.host->processMono (l, outL);
                // Equal as bits: a zero's sign counts too.
                ASSERT_EQ (std::bit_cast<std::uint64_t> (monoBlock[(size_t) i]), std::bit_cast<std::uint64_t> (outL))
                    << "frame " << start + i;
                continue;
            }
            if (c.keyed)
                frames.host->processStereoSidechain (l, r, kl, kr, outL, outR);
            else
                frames.host->processStereo (l, r, outL, outR);
            ASSERT_EQ (std::bit_cast<std::uint64_t> (block[(size_t) i].left), std::bit_cast<std::uint64_t> (outL))
                << "frame " << start + i;
            ASSERT_EQ (std::bit_cast<std::uint64_t> (block[(size_t) i].right), std::bit_cast<std::uint64_t> (outR))
                << "frame " << start + i;
        }
        for (int instance = 0; instance < 2; ++instance)
            deepestMeter = std::min (deepestMeter, blocks.host->getInstance (instance).getMeter (0));
        // The gain-reduction meters follow the block path's gains too (the first instance's, and
        // not while instances run late: their meters catch up with their frames).
        for (int channel = 0; channel < (c.lags ? 0 : c.channels); ++channel)
            ASSERT_EQ (std::bit_cast<std::uint64_t> (blocks.host->getInstance (0).getMeter (channel)),
                       std::bit_cast<std::uint64_t> (frames.host->getInstance (0).getMeter (channel)))
                << "meter " << channel << " after frame " << start + n;
        start += n;
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (c.lags ? crossfadeBlocks : steadyBlocks, 20) << "the block path ran";
    const bool crossfades =
        std::any_of (c.changes.begin(), c.changes.end(),
                     [] (const Change& change) { return change.id == KXP.focus_listen || change.id == KXP.ch_mode; });
    if (crossfades)
    {
        EXPECT_GT (crossfadeBlocks, 20) << "the crossfade's block path ran";
    }
    EXPECT_LT (deepestMeter, -1.0) << "the limiter worked";
    if (c.lags)
    {
        EXPECT_GT (blocks.host->getLagsTaken(), 0) << "a silent instance ran late";
    }
}

namespace
{
/** Every case in every layout: stereo and mono, and with a sidechain, a key of two channels
    and of one; mono without a key also with its pipelines on the baseline registers. */
std::vector<BlockCase> inEveryLayout (std::vector<BlockCase> cases)
{
    std::vector<BlockCase> all;
    for (const auto& c : cases)
        for (const int channels : {2, 1})
            for (const int keyChannels : c.keyed ? std::vector<int>{2, 1} : std::vector<int>{2})
            {
                auto variant = c;
                variant.channels = channels;
                variant.keyChannels = keyChannels;
                all.push_back (variant);
                if (channels == 1 && ! c.keyed)
                {
                    variant.narrow = true;
                    all.push_back (variant);
                }
            }
    return all;
}

std::string layoutName (const BlockCase& c)
{
    std::string name = c.name;
    name += c.channels == 1 ? "_Mono" : "_Stereo";
    if (c.keyed)
        name += c.keyChannels == 1 ? "KeyedByMono" : "KeyedByStereo";
    if (c.narrow)
        name += "OnBaselineRegisters";
    if (c.rate != 48000)
        name += "_At" + std::to_string (c.rate) + "Hz";
    return name;
}

void PrintTo (const BlockCase& c, std::ostream* os)
{
    *os << layoutName (c);
}
} // namespace

INSTANTIATE_TEST_SUITE_P (
    SettingsAndChanges, KX_Plugin_OrvelBlocks,
    ::testing::ValuesIn (inEveryLayout (
        {BlockCase{"Plain", 1, {}}, BlockCase{"PlainNormal", 2, {}}, BlockCase{"PlainHigh", 4, {}},
         BlockCase{"PlainUltra", 8, {}},
         BlockCase{"TiltCrossoverLinkDepth",
                   1,
                   {{3000, KXP.tilt, 6.0f},
                    {6000, KXP.crossover, 2500.0f},
                    {9000, KXP.ch_link_lr, 50.0f},
                    {12000, KXP.depth, 7.0f}}},
         BlockCase{"MidSideWeights",
                   2,
                   {{0, KXP.ch_mode, 1.0f}, {6000, KXP.ch_weight_ms, -40.0f}, {14000, KXP.ch_weight_ms, 60.0f}}},
         BlockCase{"FocusListenBothBands",
                   1,
                   {{2000, KXP.focus_listen, 1.0f}, {10000, KXP.focus_listen, 2.0f}, {18000, KXP.tilt, -5.0f}}},
         BlockCase{"DeltaRecoverOffAndInactive",
                   4,
                   {{2000, KXP.delta, 1.0f},
                    {5000, KXP.delta_include_recover, 0.0f},
                    {9000, KXP.recover, 0.0f},
                    {13000, KXP.active, 0.0f}}},
         BlockCase{"Restart", 2, {{4000, restart, 0.0f}, {4001, restart, 0.0f}}},
         // The tilt glides for longer than a case runs, and no frame runs in a block while it
         // does: a restart sets it at once, so the tilt filters run in blocks away from zero.
         BlockCase{.name = "TiltUpSetByARestart",
                   .factor = 1,
                   .changes = {{5000, KXP.tilt, 6.0f}, {5000, restart, 0.0f}},
                   .rate = 44100},
         BlockCase{.name = "TiltDownFromTheStart",
                   .factor = 2,
                   .changes = {{0, KXP.tilt, -6.0f}, {0, restart, 0.0f}},
                   .rate = 96000},
         BlockCase{.name = "KeyedTiltSetByARestart",
                   .factor = 4,
                   .changes = {{3000, KXP.tilt, 6.0f}, {3000, restart, 0.0f}},
                   .keyed = true},
         // Toggles that arrive while a crossfade runs wait for its end and start the next.
         BlockCase{"TogglesDuringCrossfades",
                   8,
                   {{2000, KXP.ch_mode, 1.0f},
                    {4000, KXP.ch_mode, 0.0f},
                    {6000, KXP.focus_listen, 2.0f},
                    {15000, KXP.ch_mode, 1.0f},
                    {16000, KXP.sidechain, 1.0f}}},
         // The sidechain detects: its own split (through a crossover change), detector and peaks.
         BlockCase{"Keyed", 8, {{6000, KXP.crossover, 2500.0f}, {9000, KXP.tilt, 3.0f}}, true},
         BlockCase{"KeyedTogglesDuringCrossfades",
                   4,
                   {{2000, KXP.ch_mode, 1.0f}, {4000, KXP.focus_listen, 1.0f}, {14000, KXP.ch_mode, 0.0f}},
                   true},
         // A sidechain switched every 9 blocks of 512 frames, as a host automating it every
         // 100 ms would: the silent instance's crossover blocks meet the heard one's, and it
         // runs late, with a parameter arriving while it lags.
         BlockCase{"SidechainTogglesWhileSilentInstancesRunLate",
                   8,
                   {{4608, KXP.sidechain, 1.0f},
                    {9216, KXP.sidechain, 0.0f},
                    {13824, KXP.sidechain, 1.0f},
                    {16896, KXP.crossover, 3000.0f},
                    {18432, KXP.sidechain, 0.0f},
                    {23040, KXP.sidechain, 1.0f},
                    {27648, KXP.sidechain, 0.0f},
                    {32256, KXP.sidechain, 1.0f},
                    {36864, KXP.sidechain, 0.0f}},
                   true,
                   true,
                   512}})),
    [] (const auto& info) { return layoutName (info.param); });
