/*
 * Tests KX_RBJ_Filter types 0 to 8 against analytic prototype responses, the role of gain, and
 * clamping near Nyquist. Most cases cover the linear crossfade used when coefficients change: its
 * length is 5 ms of samples rounded down, at least 1 (220 at 44.1 kHz, 1 at 100 Hz). Old and
 * target filters run beside the tested one, so each faded output can be checked exactly against
 * r·old + (1−r)·new.
 */
#include "AllocationCounter.h"
#include "CookbookPrototypes.h"
#include "TestSignals.h"
#include "dsp/KX_RBJ_Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
using orvel::test::cplx;
using orvel::test::noise;
using orvel::test::prototypeResponse;

// The rate is set before calcCoeff so the first coefficients use it; that first set applies
// without a fade.
KX_RBJ_Filter makeFilter (double fs, int type, double f, double q, double gain)
{
    KX_RBJ_Filter filter;
    filter.setSampleRate (fs);
    filter.calcCoeff (type, f, q, gain);
    return filter;
}

} // namespace

TEST (KX_RBJ_Filter, EveryTypeMatchesItsAnalyticResponse)
{
    constexpr double fs = 48000.0, f0 = 2000.0, q = 1.3, gain = 3.0;
    for (int type = 0; type <= 8; ++type)
    {
        const auto filter = makeFilter (fs, type, f0, q, gain);
        for (double f : {100.0, 1000.0, 2000.0, 5000.0, 15000.0})
        {
            const cplx expected = prototypeResponse (type, fs, f0, q, gain, f);
            // A fresh copy per frequency makes each measurement start from the same filter state.
            auto copy = filter;
            const cplx measured =
                orvel::test::measuredResponse ([&copy] (double x) { return copy.process (x); }, f / fs);
            EXPECT_NEAR (measured.real(), expected.real(), 1e-9) << "type " << type << " at " << f;
            EXPECT_NEAR (measured.imag(), expected.imag(), 1e-9) << "type " << type << " at " << f;
        }
    }
}

TEST (KX_RBJ_Filter, UnitGainShelvesAndPeakAreTheIdentityAndOtherTypesIgnoreGain)
{
    const auto x = noise (2000, 1);
    for (int type = 0; type <= 8; ++type)
    {
        auto unit = makeFilter (44100.0, type, 3000.0, 0.707, 1.0);
        auto loud = makeFilter (44100.0, type, 3000.0, 0.707, 4.0);
        for (double v : x)
        {
            const double y = unit.process (v);
            const double yLoud = loud.process (v);
            // Types 6 to 8 are the shelves and the peak, which gain 1 turns into the identity;
            // types 0 to 5 must give the same output for gain 1 and gain 4.
            if (type >= 6)
                ASSERT_NEAR (y, v, 1e-12) << type;
            else
                ASSERT_EQ (y, yLoud) << type;
        }
    }
}

TEST (KX_RBJ_Filter, FrequencyIsClampedBelowNyquist)
{
    // 0.6·fs is clamped to 0.49·fs, so both filters produce identical samples.
    auto clamped = makeFilter (48000.0, 0, 0.6 * 48000.0, 0.707, 1.0);
    auto limit = makeFilter (48000.0, 0, 0.49 * 48000.0, 0.707, 1.0);
    for (double v : noise (500, 2))
        ASSERT_EQ (clamped.process (v), limit.process (v));
}

TEST (KX_RBJ_Filter, CoefficientChangeCrossFadesSampleExactly)
{
    struct Case
    {
        double fs;
        int fadeLength;
    };
    const auto x = noise (2000, 3);
    for (const Case c : {Case{44100.0, 220}, Case{48000.0, 240}, Case{96000.0, 480}, Case{100.0, 1}})
    {
        auto filter = makeFilter (c.fs, 0, 0.02 * c.fs, 0.707, 1.0);
        EXPECT_EQ (filter.getFadeLength(), c.fadeLength);
        // The first coefficients apply at once: no fade from an empty filter.
        auto fresh = makeFilter (c.fs, 0, 0.02 * c.fs, 0.707, 1.0);
        for (std::size_t t = 0; t < 300; ++t)
            ASSERT_EQ (filter.process (x[t]), fresh.process (x[t]));

        // The copy keeps the old coefficients and state, and target runs the new ones from empty
        // state; together they define the exact mix.
        KX_RBJ_Filter old = filter;
        filter.calcCoeff (1, 0.1 * c.fs, 2.0, 1.0);
        auto target = makeFilter (c.fs, 1, 0.1 * c.fs, 2.0, 1.0);
        for (int k = 0; k < c.fadeLength + 50; ++k)
        {
            const double v = x[300 + static_cast<std::size_t> (k)];
            const double yOld = old.process (v);
            const double yNew = target.process (v);
            const double y = filter.process (v);
            if (k == 0)
            {
                ASSERT_EQ (y, yOld) << c.fs;
            }
            if (k < c.fadeLength)
            {
                // Weight on the old output falls linearly: with fade 240 at k = 60, r = 0.75.
                const double r = double (c.fadeLength - k) / c.fadeLength;
                ASSERT_EQ (y, r * yOld + (1.0 - r) * yNew) << c.fs << " " << k;
            }
            else
                ASSERT_EQ (y, yNew) << c.fs << " " << k;
        }
    }
}

TEST (KX_RBJ_Filter, FlushDuringAFadeClearsOnlyTheNewSet)
{
    const auto x = noise (1000, 4);
    auto filter = makeFilter (48000.0, 0, 1000.0, 0.707, 1.0);
    for (std::size_t t = 0; t < 100; ++t)
        filter.process (x[t]);
    KX_RBJ_Filter old = filter;
    filter.calcCoeff (6, 4000.0, 1.0, 2.0);
    auto target = makeFilter (48000.0, 6, 4000.0, 1.0, 2.0);
    for (int k = 0; k < 300; ++k)
    {
        if (k == 60)
        {
            // The flush clears the new set's state (mirrored in target) but not the old set's, and
            // the fade keeps its original 240-frame schedule.
            filter.flush();
            target.flush();
        }
        const double v = x[100 + static_cast<std::size_t> (k)];
        const double yOld = old.process (v), yNew = target.process (v), y = filter.process (v);
        const double r = k < 240 ? double (240 - k) / 240.0 : 0.0;
        ASSERT_EQ (y, k < 240 ? r * yOld + (1.0 - r) * yNew : yNew) << k;
    }
}

TEST (KX_RBJ_Filter, SampleRateChangeRecomputesWithAFade)
{
    auto filter = makeFilter (44100.0, 1, 1000.0, 0.707, 1.0);
    // At 96 kHz the recomputed coefficients fade in over 480 samples.
    filter.setSampleRate (96000.0);
    EXPECT_EQ (filter.getFadeLength(), 480);
    auto target = makeFilter (96000.0, 1, 1000.0, 0.707, 1.0);
    const auto x = noise (1000, 5);
    for (std::size_t t = 0; t < x.size(); ++t)
    {
        const double y = filter.process (x[t]), yNew = target.process (x[t]);
        if (t >= 480)
        {
            ASSERT_EQ (y, yNew) << t;
        }
    }
    // Without a type nothing is computed: the filter stays silent.
    KX_RBJ_Filter empty;
    empty.setSampleRate (48000.0);
    // Type −1 means calcCoeff was never called, and the filter outputs 0.
    EXPECT_EQ (empty.getType(), -1);
    EXPECT_EQ (empty.process (1.0), 0.0);
}

TEST (KX_RBJ_Filter, UnknownTypeKeepsTheCoefficients)
{
    auto filter = makeFilter (48000.0, 0, 1000.0, 0.707, 1.0);
    auto reference = makeFilter (48000.0, 0, 1000.0, 0.707, 1.0);
    // Type 9 is unknown and keeps the previous coefficients; near-equality rather than exact
    // equality allows for rounding in r·y + (1−r)·y.
    filter.calcCoeff (9, 5000.0, 3.0, 1.0);
    // It still cross-fades, between two copies of the same filter.
    for (double v : noise (500, 6))
        ASSERT_NEAR (filter.process (v), reference.process (v), 1e-15);
}

TEST (KX_RBJ_Filter, ProcessingAllocatesNothing)
{
    std::vector<KX_RBJ_Filter> filters (2);
    for (auto& f : filters)
    {
        f.setSampleRate (48000.0);
        f.calcCoeff (1, 3000.0, 0.707, 1.0);
    }
    orvel::test::AllocationCounter counter;
    double sum = 0.0;
    for (int t = 0; t < 1000; ++t)
    {
        if (t == 500)
            for (auto& f : filters)
                f.calcCoeff (1, 4000.0, 0.707, 1.0);
        for (auto& f : filters)
            sum += f.process (t % 7 == 0 ? 1.0 : 0.0);
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
