#include "dsp/KXP.h"
#include "dsp/KX_Algorithm_GUI_Bridge.h"
#include "dsp/KX_MasterStack.h"
#include "dsp/KX_Orvel_Algorithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<int, float>>;

/** One algorithm instance set up as the host does it: a prepared master copied in. */
struct Rig
{
    KX_ParameterStack master;
    KX_Orvel_Algorithm algo;
    int rate;

    explicit Rig (int hostRate, int factor = 1, int channels = 2, const Settings& settings = {})
        : rate (hostRate * factor)
    {
        KX_MasterStack::addEntries (master);
        KX_MasterStack::prepare (master, hostRate, channels, factor);
        for (const auto& [id, value] : settings)
            master.set (id, value, false);
        algo.setParameters (master);
    }

    int latency() const { return (int) algo.parameters.getValue (KXP.latencySamples); }

    /** Runs a stereo signal through; returns the outputs. */
    template <typename Gen> std::vector<std::array<double, 2>> run (int frames, Gen&& gen)
    {
        std::vector<std::array<double, 2>> out ((size_t) frames);
        for (int n = 0; n < frames; ++n)
        {
            auto [l, r] = gen (n);
            algo.processStereo (l, r, out[(size_t) n][0], out[(size_t) n][1]);
        }
        return out;
    }

    double sine (double hz, int n) const { return std::sin (2.0 * std::numbers::pi * hz * n / rate); }
};

/** Largest absolute value of channel c over frames [from, to). */
double peakOf (const std::vector<std::array<double, 2>>& v, int c, int from, int to)
{
    double p = 0.0;
    for (int n = from; n < to; ++n)
        p = std::max (p, std::abs (v[(size_t) n][(size_t) c]));
    return p;
}

/** Ratio of the output's peak to the input amplitude of a steady sine, after settling. */
double steadyGain (Rig& rig, double hz, double amplitude, int frames)
{
    auto out = rig.run (frames,
                        [&] (int n)
                        {
                            const double x = amplitude * rig.sine (hz, n);
                            return std::pair{x, x};
                        });
    return peakOf (out, 0, frames - frames / 4, frames) / amplitude;
}
} // namespace

TEST (KX_Orvel_Algorithm, LatencyAndSizesFollowRateAndFactor)
{
    struct Case
    {
        int hostRate, factor, b, br, la, expectLatency; // expectLatency 0: only the rules are checked
    };
    const Case cases[] = {
        {44100, 1, 2048, 512, 101, 3683}, {48000, 1, 2048, 512, 110, 3692},  {96000, 1, 4096, 1024, 220, 0},
        {44100, 2, 4096, 1024, 202, 0},   {48000, 2, 4096, 1024, 220, 7386}, {96000, 2, 8192, 2048, 441, 0},
        {44100, 4, 8192, 2048, 405, 0},   {48000, 4, 8192, 2048, 441, 0},    {96000, 4, 16384, 4096, 883, 0},
        {44100, 8, 16384, 4096, 811, 0},  {48000, 8, 16384, 4096, 883, 0},   {96000, 8, 32768, 8192, 1766, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.hostRate) + " Hz x" + std::to_string (c.factor));
        Rig rig (c.hostRate, c.factor);
        const auto& a = rig.algo;
        EXPECT_EQ (a.sampleRate, c.hostRate * c.factor);
        EXPECT_EQ (a.getCrossoverBlockSize(), c.b);
        EXPECT_EQ (a.getRecoverBlockSize(), c.br);
        EXPECT_EQ (a.getLookaheadSamples(), c.la);
        EXPECT_EQ (a.getLookaheadCap(), c.b / 2);
        EXPECT_EQ (a.getCrossoverLatency(), c.b + c.b / 2 - 1);
        EXPECT_EQ (a.getRecoverLatency(), c.br - 1);

        const int latency = rig.latency();
        EXPECT_EQ (latency, a.getLookaheadDelay() + a.getCrossoverLatency() + a.getRecoverLatency());
        EXPECT_EQ (latency % c.factor, 0);
        EXPECT_GE (a.getLookaheadDelay(), c.la);
        EXPECT_LT (a.getLookaheadDelay(), c.la + c.factor);
        if (c.expectLatency != 0)
        {
            EXPECT_EQ (latency, c.expectLatency);
        }
    }

    Rig r44 (44100);
    EXPECT_NEAR (r44.algo.getDetectorWindowMs(), 46.44, 0.01);
    EXPECT_EQ (r44.algo.getMeterDecimation(), 367);
    EXPECT_EQ (r44.algo.getLookaheadDelay(), 101);
    Rig r48 (48000);
    EXPECT_NEAR (r48.algo.getDetectorWindowMs(), 42.67, 0.01);
    EXPECT_EQ (r48.algo.getMeterDecimation(), 400);
}

TEST (KX_Orvel_Algorithm, CrossoverSlopeAndCurve)
{
    struct Case
    {
        double fc, slope;
    };
    for (const auto c : {Case{300, 2}, Case{500, 2}, Case{1414.2136, 3}, Case{4000, 4}, Case{15000, 4}})
        EXPECT_NEAR (KX_Orvel_Algorithm::crossoverSlope (c.fc), c.slope, 1e-6) << c.fc;

    Rig rig (44100, 1, 2, {{KXP.crossover, 2000.0f}});
    const auto& curve = rig.algo.getCrossoverCurve();
    const auto& freqs = rig.algo.getCrossoverFreqs();
    ASSERT_EQ (curve.n_elem, 1025u);
    const double p = KX_Orvel_Algorithm::crossoverSlope (2000.0);
    for (arma::uword k = 0; k < curve.n_elem; k += 37)
    {
        EXPECT_NEAR (curve[k].real(), 1.0 / (std::pow (freqs[k] / 2000.0, p) + 1.0), 1e-12);
        EXPECT_EQ (curve[k].imag(), 0.0);
    }
    EXPECT_EQ (curve[0].real(), 1.0);
}

TEST (KX_Orvel_Algorithm, FocusListenMakeUpTables)
{
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (1000, 0), 1.9, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (1000, 12), 3.3, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (1000, 24), 3.3, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (1000, -6), 0.8, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (20000, 0), 18.4, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (100, 0), 1.4, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensation (5000, -12), 4.6, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensationLF (7500), 1.8, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensationLF (400), 3.0, 1e-12);
    EXPECT_NEAR (KX_Orvel_Algorithm::calcFocusListenCompensationLF (15000), 0.7, 1e-12);
}

TEST (KX_Orvel_Algorithm, WithoutLimitingTheOutputIsTheInputDelayed)
{
    // Depth 0, or Depth 10 with Active 0: the bands sum back to the input, L frames later.
    const Settings cases[] = {
        {{KXP.active, 1.0f}, {KXP.depth, 0.0f}},
        {{KXP.active, 0.0f}, {KXP.depth, 10.0f}},
    };
    for (const auto& settings : cases)
    {
        Rig rig (44100, 1, 2, settings);
        const int latency = rig.latency();
        std::mt19937 rng (3);
        std::normal_distribution<double> noise (0.0, 0.2);
        std::vector<std::array<double, 2>> in (20000);
        for (auto& f : in)
            f = {noise (rng), noise (rng)};

        auto out = rig.run ((int) in.size(), [&] (int n) { return std::pair{in[(size_t) n][0], in[(size_t) n][1]}; });

        double error = 0.0;
        for (size_t n = (size_t) latency; n < in.size(); ++n)
            for (int c = 0; c < 2; ++c)
                error = std::max (error, std::abs (out[n][(size_t) c] - in[n - (size_t) latency][(size_t) c]));
        // The band split itself is exact; the neutral recover filter's kernel is designed in
        // single precision, which leaves errors near -135 dB.
        EXPECT_LT (error, 1e-6);
        EXPECT_EQ (rig.algo.getMeter (0), 0.0);
    }
}

TEST (KX_Orvel_Algorithm, DepthTenLimitsToTheRunningLevel)
{
    // A steady high tone sits 3 dB above its own RMS level: Depth 10 takes those 3 dB off.
    {
        Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
        EXPECT_NEAR (steadyGain (rig, 15000.0, 0.5, 30000), std::sqrt (0.5), 0.01);
        EXPECT_NEAR (rig.algo.getMeter (0), -3.01, 0.2);
    }

    // A short burst to twice the running level is pulled down to half.
    {
        Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
        const double a = 0.25;
        const int burstStart = 30000, burstLength = 176; // 4 ms
        auto out = rig.run (burstStart + 8000,
                            [&] (int n)
                            {
                                const bool burst = n >= burstStart && n < burstStart + burstLength;
                                const double x = (burst ? std::sqrt (2.0) * a : a) * rig.sine (15000.0, n);
                                return std::pair{x, x};
                            });
        const int at = burstStart + rig.latency();
        const double burstOut = peakOf (out, 0, at + burstLength / 2, at + burstLength);
        EXPECT_NEAR (burstOut / (std::sqrt (2.0) * a), 0.5, 0.03);
    }

    // Depth 8 puts the threshold 6 dB above the level: the tone passes.
    {
        Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 8.0f}, {KXP.recover, 0.0f}});
        steadyGain (rig, 15000.0, 0.5, 30000);
        EXPECT_GT (rig.algo.getMeter (0), -0.01);
    }
}

TEST (KX_Orvel_Algorithm, ActiveGlidingToZeroSwitchesTheGainStageOffOnlyWhenItArrives)
{
    // Active glides over 10 ms in the instance's stack: the threshold rises with it and the
    // stage keeps limiting until the pass that reaches 0 (the one before leaves Active at 0.002,
    // 29.93 dB). Off, the meter only decays by its release.
    Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
    const auto tone = [&] (int n)
    {
        const double x = 0.5 * rig.sine (15000.0, n);
        return std::pair{x, x};
    };
    rig.run (30000, tone);
    ASSERT_LT (rig.algo.getMeter (0), -2.0);

    const int interval = rig.algo.parameters.smoothingInterval;
    const int passes = (int) std::ceil (0.010 * 44100.0 / interval);
    const double release = std::exp (-1.0 / (0.02 * 44100));
    rig.algo.parameters.set (KXP.active, 0.0f, true);
    int switchedOffAt = -1;
    for (int n = 0; n < 2000 && switchedOffAt < 0; ++n)
    {
        rig.algo.parameters.smoothAll();
        const double before = rig.algo.getMeter (0);
        auto [l, r] = tone (30000 + n);
        double outL, outR;
        rig.algo.processStereo (l, r, outL, outR);
        if (rig.algo.getMeter (0) == before * release)
            switchedOffAt = n;
    }
    EXPECT_EQ (switchedOffAt, passes * interval - 1);
}

TEST (KX_Orvel_Algorithm, LinkAndMidSideWeight)
{
    struct Case
    {
        const char* what;
        Settings settings;
        double leftAmp, rightAmp;
        double meterL, meterR; // expected smoothed gain reduction in dB
    };
    // L/R: level = RMS of (L + R) / 2. Left 1, right 0.25: left is 7.1 dB over, right under.
    const double leftOver = 20.0 * std::log10 ((1.25 / 2.0) / std::sqrt (2.0));
    // M/S of (1, 0): mid and side both 0.5, both 3 dB over the level.
    const double msOver = 20.0 * std::log10 (std::sqrt (0.5));
    const Case cases[] = {
        {"link 0", {{KXP.ch_link_lr, 0.0f}}, 0.5, 0.125, leftOver, 0.0},
        {"link 100", {{KXP.ch_link_lr, 100.0f}}, 0.5, 0.125, leftOver, leftOver},
        {"M/S weight 0", {{KXP.ch_mode, 1.0f}}, 0.5, 0.0, msOver, msOver},
        {"M/S weight -100", {{KXP.ch_mode, 1.0f}, {KXP.ch_weight_ms, -100.0f}}, 0.5, 0.0, 0.0, msOver},
        {"M/S weight +100", {{KXP.ch_mode, 1.0f}, {KXP.ch_weight_ms, 100.0f}}, 0.5, 0.0, msOver, 0.0},
        {"M/S ignores link",
         {{KXP.ch_mode, 1.0f}, {KXP.ch_link_lr, 100.0f}, {KXP.ch_weight_ms, 100.0f}},
         0.5,
         0.0,
         msOver,
         0.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings settings{{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}};
        settings.insert (settings.end(), c.settings.begin(), c.settings.end());
        Rig rig (44100, 1, 2, settings);
        rig.run (30000,
                 [&] (int n)
                 {
                     const double s = rig.sine (15000.0, n);
                     return std::pair{c.leftAmp * s, c.rightAmp * s};
                 });
        EXPECT_NEAR (rig.algo.getMeter (0), c.meterL, 0.1);
        EXPECT_NEAR (rig.algo.getMeter (1), c.meterR, 0.1);
    }
}

TEST (KX_Orvel_Algorithm, FocusListenSolosABandWithItsMakeUp)
{
    // LF solo at 9 kHz crossover: the untilted low band with 10^((1.4 - 3) / 20).
    {
        Rig rig (44100, 1, 2, {{KXP.focus_listen, 1.0f}, {KXP.crossover, 9000.0f}, {KXP.tilt, 6.0f}});
        EXPECT_EQ (rig.algo.getSoloFade(), 1.0);
        EXPECT_NEAR (steadyGain (rig, 200.0, 0.5, 20000), std::pow (10.0, -1.6 / 20.0), 0.005);
        Rig high (44100, 1, 2, {{KXP.focus_listen, 1.0f}, {KXP.crossover, 4000.0f}});
        EXPECT_LT (steadyGain (high, 20000.0, 0.5, 20000), 0.01);
    }

    // HF solo at 4 kHz, tilt 0: the processed high band with 10^((4.3 - 3) / 20); lows vanish.
    {
        Rig rig (44100, 1, 2, {{KXP.focus_listen, 2.0f}, {KXP.crossover, 4000.0f}});
        const double lowLeak = 1.0 / (std::pow (12000.0 / 4000.0, 4.0) + 1.0);
        EXPECT_NEAR (steadyGain (rig, 12000.0, 0.5, 20000), std::pow (10.0, 1.3 / 20.0) * (1.0 - lowLeak), 0.01);
        Rig low (44100, 1, 2, {{KXP.focus_listen, 2.0f}, {KXP.crossover, 4000.0f}});
        EXPECT_LT (steadyGain (low, 100.0, 0.5, 20000), 0.01);
    }

    // Delta stops the solo: the fade falls with 50 ms and the full signal returns.
    {
        Rig rig (44100, 1, 2, {{KXP.focus_listen, 1.0f}, {KXP.delta, 1.0f}});
        const int timeConstant = 2205; // 50 ms
        steadyGain (rig, 12000.0, 0.5, timeConstant);
        EXPECT_NEAR (rig.algo.getSoloFade(), std::exp (-1.0), 1e-3);
        EXPECT_NEAR (steadyGain (rig, 12000.0, 0.5, 44100), 1.0, 0.01);
        EXPECT_LT (rig.algo.getSoloFade(), 1e-6);

        // Delta off again: the fade climbs back towards 1 with the same 50 ms.
        rig.algo.parameters.set (KXP.delta, 0.0f, false);
        steadyGain (rig, 12000.0, 0.5, timeConstant);
        EXPECT_NEAR (rig.algo.getSoloFade(), 1.0 - std::exp (-1.0), 1e-3);
    }
}

TEST (KX_Orvel_Algorithm, RecoverRestoresTheLimitedBandUnlessNeutral)
{
    // A steady limited tone: the recover equaliser restores it, except in its neutral cases.
    struct Case
    {
        const char* what;
        Settings settings;
        double expectGain;
    };
    const double limited = std::sqrt (0.5);
    const Case cases[] = {
        {"recover 100 %", {{KXP.recover, 100.0f}}, 1.0},
        {"recover 0 %", {{KXP.recover, 0.0f}}, limited},
        {"delta without recover",
         {{KXP.recover, 100.0f}, {KXP.delta, 1.0f}, {KXP.delta_include_recover, 0.0f}},
         limited},
        {"delta with recover", {{KXP.recover, 100.0f}, {KXP.delta, 1.0f}, {KXP.delta_include_recover, 1.0f}}, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings settings{{KXP.active, 1.0f}, {KXP.depth, 10.0f}};
        settings.insert (settings.end(), c.settings.begin(), c.settings.end());
        Rig rig (44100, 1, 2, settings);
        EXPECT_NEAR (steadyGain (rig, 15000.0, 0.5, 60000), c.expectGain, 0.02);
    }
}

TEST (KX_Orvel_Algorithm, RecoverGainsStayNeutralWhereTheBandIsSilentAndClimbBackByHalves)
{
    // Limiting over silence: the band is silent before and after, there is nothing to restore
    // and every gain stays at 1. Limited noise moves the gains where the high band carries it,
    // while far below the crossover, where it stays under the floor, they stay close to 1. Once
    // the signal returns unlimited (Active 0: before and after are equal) every gain climbs back
    // to 1 by halves per recover block.
    Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 100.0f}});
    const int block = rig.algo.getRecoverBlockSize();
    const auto bin = [block] (double hz) { return (arma::uword) (hz * block / 44100); };

    rig.run (8 * block, [] (int) { return std::pair{0.0, 0.0}; });
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (arma::abs (rig.algo.getRecoverGains (c) - 1.0).max(), 0.0) << c;

    std::mt19937 rng (5);
    std::normal_distribution<double> noise (0.0, 0.3);
    const auto noisy = [&] (int) { return std::pair{noise (rng), noise (rng)}; };
    const int arrival = rig.algo.getCrossoverLatency() + rig.algo.getLookaheadDelay();
    rig.run ((arrival / block + 6) * block, noisy);
    const arma::vec limited = rig.algo.getRecoverGains (1);
    EXPECT_GT (arma::abs (limited.subvec (bin (8000), bin (20000)) - 1.0).min(), 0.05) << "restoring";
    EXPECT_NEAR (limited[bin (90)], 1.0, 0.05) << "nothing to restore where the band is under the floor";

    rig.algo.parameters.set (KXP.active, 0.0f, false);
    rig.run ((arrival / block + 3) * block, noisy); // the unlimited noise has reached the recover blocks
    const arma::vec start = rig.algo.getRecoverGains (1);
    ASSERT_GT (arma::abs (start - 1.0).max(), 0.005);
    for (int k = 1; k <= 3; ++k)
    {
        rig.run (block, noisy);
        EXPECT_LT (arma::abs ((rig.algo.getRecoverGains (1) - 1.0) - (start - 1.0) * std::pow (0.5, k)).max(), 1e-9)
            << k;
    }
}

TEST (KX_Orvel_Algorithm, OversampledRecoverCurveHasNoStepAboveTheHostBand)
{
    // Noise inside the host's band at twice its rate: above 22.05 kHz the band is empty. The
    // gains there hold the level of the band's top instead of falling towards -25 dB.
    Rig rig (44100, 2, 2, {{KXP.active, 1.0f}, {KXP.depth, 7.0f}, {KXP.recover, 100.0f}});
    const int block = rig.algo.getRecoverBlockSize();
    const auto bin = [&] (double hz) { return (arma::uword) (hz * block / rig.rate); };

    std::mt19937 rng (9);
    std::uniform_real_distribution<double> frequency (300.0, 20000.0), phase (0.0, 2.0 * std::numbers::pi);
    std::vector<std::pair<double, double>> partials (120);
    for (auto& [f, p] : partials)
        p = phase (rng), f = frequency (rng);
    const auto inBand = [&] (int n)
    {
        double x = 0.0;
        for (const auto& [f, p] : partials)
            x += 0.03 * std::sin (2.0 * std::numbers::pi * f * n / rig.rate + p);
        return std::pair{x, 0.8 * x};
    };
    rig.run (rig.latency() + 12 * block, inBand);

    for (int c = 0; c < 2; ++c)
    {
        const arma::vec db = 20.0 * arma::log10 (rig.algo.getRecoverGains (c));
        const double top = arma::mean (db.subvec (bin (17000), bin (20000)));
        EXPECT_GT (std::abs (top), 0.1) << "the limiter works on the band's top";
        EXPECT_LT (arma::abs (db.subvec (bin (22050) + 1, db.n_elem - 1) - top).max(), 1.0) << c;
    }
}

TEST (KX_Orvel_Algorithm, MeterBridgeGetsTheDeepestGainReductionPerPeriod)
{
    for (int channels : {2, 1})
    {
        SCOPED_TRACE (channels);
        Rig rig (44100, 1, channels, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
        KX_Algorithm_GUI_Bridge bridge;
        rig.algo.linkGuiBridge (&bridge);

        double deepest[2] = {0.0, 0.0};
        int pushes = 0;
        int newest = bridge.newestIndex.load();
        for (int n = 0; n < 20000; ++n)
        {
            // A tone that swells and fades, so the gain reduction moves within each period.
            const double x = (0.2 + 0.2 * std::sin (0.0007 * n)) * rig.sine (15000.0, n);
            double l = x, r = 0.5 * x, outL, outR;
            if (channels == 2)
                rig.algo.processStereo (l, r, outL, outR);
            else
                rig.algo.processMono (l, outL);
            for (int c = 0; c < channels; ++c)
                deepest[c] = std::min (deepest[c], rig.algo.getMeter (c));

            if (bridge.newestIndex.load() != newest)
            {
                newest = bridge.newestIndex.load();
                const auto& slot = bridge.slots[(size_t) newest];
                ASSERT_EQ (slot.size(), 2u);
                EXPECT_EQ (slot[0][0], deepest[0]);
                EXPECT_EQ (slot[1][0], deepest[channels - 1]);
                EXPECT_EQ ((n + 1) % rig.algo.getMeterDecimation(), 0);
                deepest[0] = deepest[1] = 0.0;
                ++pushes;
            }
        }
        EXPECT_EQ (pushes, 20000 / 367);
        EXPECT_LT (rig.algo.getMeter (0), -0.5);

        rig.algo.linkGuiBridge (nullptr);
        double l = 0.0, r = 0.0, outL, outR;
        for (int n = 0; n < 1000; ++n)
        {
            if (channels == 2)
                rig.algo.processStereo (l, r, outL, outR);
            else
                rig.algo.processMono (l, outL);
        }
        EXPECT_EQ (bridge.newestIndex.load(), newest);
    }
}

TEST (KX_Orvel_Algorithm, ARestartedInstanceReportsOnlyWhatFollowsTheRestart)
{
    // An instance unlinked in the middle of a meter period while limiting, restarted with
    // Active off (as when the host crossfades back to it) and linked again: its first push
    // must not carry the gain reduction from before the restart.
    Rig rig (44100, 1, 2, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
    rig.master.consumeChanges();
    KX_Algorithm_GUI_Bridge bridge;
    rig.algo.linkGuiBridge (&bridge);
    const int decimation = rig.algo.getMeterDecimation();
    const int frames = 80 * decimation + decimation / 2;
    rig.run (frames,
             [&] (int n)
             {
                 const double x = 0.5 * rig.sine (15000.0, n);
                 return std::pair{x, x};
             });
    ASSERT_LT (rig.algo.getMeter (0), -2.0);

    rig.algo.linkGuiBridge (nullptr);
    rig.master.set (KXP.active, 0.0f, false);
    rig.algo.setParameters (rig.master);
    rig.algo.linkGuiBridge (&bridge);

    const int newest = bridge.newestIndex.load();
    rig.run (decimation, [] (int) { return std::pair{0.0, 0.0}; });
    ASSERT_NE (bridge.newestIndex.load(), newest);
    const auto& slot = bridge.slots[(size_t) bridge.newestIndex.load()];
    EXPECT_EQ (slot[0][0], 0.0);
    EXPECT_EQ (slot[1][0], 0.0);
}

TEST (KX_Orvel_Algorithm, SidechainDrivesLevelAndPeaks)
{
    // The same tone in main and sidechain at different levels: the sidechain alone decides.
    struct Case
    {
        const char* what;
        int channels;
        double mainAmp, scAmp;
        double expectMeter;
    };
    const double over = 20.0 * std::log10 (std::sqrt (0.5));
    const Case cases[] = {
        {"stereo, loud key", 2, 0.05, 0.5, over},
        {"stereo, silent key", 2, 0.5, 0.0, 0.0},
        {"mono, loud key", 1, 0.05, 0.5, over},
        {"mono, silent key", 1, 0.5, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (44100, 1, c.channels, {{KXP.active, 1.0f}, {KXP.depth, 10.0f}, {KXP.recover, 0.0f}});
        for (int n = 0; n < 30000; ++n)
        {
            const double s = rig.sine (15000.0, n);
            double x = c.mainAmp * s, key = c.scAmp * s, outL, outR;
            if (c.channels == 2)
                rig.algo.processStereoSidechain (x, x, key, key, outL, outR);
            else
                rig.algo.processMonoSidechain (x, key, outL);
        }
        EXPECT_NEAR (rig.algo.getMeter (0), c.expectMeter, 0.1);
    }
}

TEST (KX_Orvel_Algorithm, DeEmphasisFollowsTheTiltWithTheAudiosDelay)
{
    // Without limiting, tilt moves must not show at the output: the de-emphasis undoes each
    // tilt on the audio it shaped. The second move starts after the tilt has long settled.
    Rig rig (44100, 1, 2, {{KXP.depth, 0.0f}});
    const int latency = rig.latency();
    const auto input = [&] (int n) { return 0.3 * rig.sine (100.0, n) + 0.2 * rig.sine (3000.0, n); };

    double error = 0.0;
    for (int n = 0; n < 260000; ++n)
    {
        if (n == 20000)
            rig.algo.parameters.set (KXP.tilt, 6.0f, true);
        if (n == 200000)
            rig.algo.parameters.set (KXP.tilt, -12.0f, true);
        rig.algo.parameters.smoothAll();
        double x = input (n), outL, outR;
        rig.algo.processStereo (x, x, outL, outR);
        if (n >= latency)
            error = std::max (error, std::abs (outL - input (n - latency)));
    }
    EXPECT_LT (error, 0.005);
}

TEST (KX_Orvel_Algorithm, AChannelAddedWithoutARestartIsSetUpLikeTheFirst)
{
    // A mono instance told it has two channels sets itself up again without a flush. With
    // the same signal on both sides, the new channel's limiter and sidechain high-pass must
    // act exactly as the first channel's: open at the start, filtering from the first sample.
    struct Case
    {
        const char* what;
        bool sidechain;
        float depth;
    };
    const Case cases[] = {{"no limiting", false, 0.0f}, {"limited from the sidechain", true, 10.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (44100, 1, 1, {{KXP.active, 1.0f}, {KXP.depth, c.depth}, {KXP.recover, 0.0f}});
        rig.algo.parameters.set (KXP.numChannels, 2.0f, false);

        double worst = 0.0, loudest = 0.0;
        for (int n = 0; n < 20000; ++n)
        {
            double x = 0.4 * rig.sine (9000.0, n), key = 0.8 * rig.sine (12000.0, n), outL, outR;
            double x2 = x, key2 = key;
            if (c.sidechain)
                rig.algo.processStereoSidechain (x, x2, key, key2, outL, outR);
            else
                rig.algo.processStereo (x, x2, outL, outR);
            worst = std::max (worst, std::abs (outL - outR));
            loudest = std::max (loudest, std::abs (outL));
        }
        EXPECT_EQ (rig.algo.numChannels, 2);
        EXPECT_GT (loudest, 0.1);
        EXPECT_LT (worst, 1e-9);
    }
}
