/*
 * Checks a tilt filter built from three cascaded low-shelf stages, and a limiter that recovers at
 * two speeds. Each tilt test builds its filter through makeTilt, which sets the sample rate before
 * the tilt, then either reads the stage settings or drives samples through process. gainDb takes
 * its filter by value, so measuring never disturbs the caller's state. The tilt cases pin the
 * shelf corners, the response at DC and at the top of the band, exact pass-through at zero tilt,
 * inversion by the opposite tilt, and bit-exact agreement of the side-by-side form with separate
 * filters.
 */
#include "dsp/KX_Limiter.h"
#include "dsp/KX_TiltFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace
{
constexpr double rate = 44100.0;

/** Steady-state gain in dB of a fresh copy of f at a frequency, from a long sine. */
double gainDb (KX_TiltFilter f, double hz)
{
    // (int) rate binds before the multiply, so n = 44100 * 2 = 88200 samples, two seconds at this
    // rate.
    const int n = (int) rate * 2;
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double y = f.process (std::sin (2.0 * std::numbers::pi * hz * i / rate));
        // Only the second half counts, so the start-up transient cannot raise the peak.
        if (i > n / 2)
            peak = std::max (peak, std::abs (y));
    }
    return 20.0 * std::log10 (peak);
}

KX_TiltFilter makeTilt (double tilt)
{
    KX_TiltFilter f;
    f.setSampleRate (rate);
    f.setTilt (tilt);
    return f;
}
} // namespace

TEST (KX_TiltFilter, ShelfCornersAndLowEnd)
{
    const auto f = makeTilt (6.0);
    // The three corners are spaced geometrically: 447.214 / 66.874 and 2990.698 / 447.214 are both
    // about 6.687.
    EXPECT_NEAR (f.stages[0].frequency, 66.874, 0.001);
    EXPECT_NEAR (f.stages[1].frequency, 447.214, 0.001);
    EXPECT_NEAR (f.stages[2].frequency, 2990.698, 0.001);
    for (const auto& s : f.stages)
    {
        EXPECT_EQ (s.type, KX_TiltFilter::Stage::lowShelf);
        EXPECT_EQ (s.q, 0.5);
    }

    for (double tilt : {-12.0, -3.0, 6.0, 12.0})
    {
        SCOPED_TRACE (tilt);
        auto g = makeTilt (tilt);

        // DC settles to -1.5 * tilt dB, the top of the band (alternating samples) to 0 dB.
        double dc = 0.0, nyquist = 0.0;
        // Three shelves at -tilt/2 dB each add up to the expected -1.5 * tilt at DC. For tilt 6
        // that is 3 * -3 = -9 dB.
        for (int i = 0; i < 200000; ++i)
            dc = g.process (1.0);
        // clear drops the state left by the DC run, so the alternating run starts from rest.
        g.clear();
        for (int i = 0; i < 200000; ++i)
            nyquist = std::abs (g.process (i % 2 == 0 ? 1.0 : -1.0));
        EXPECT_NEAR (20.0 * std::log10 (dc), -1.5 * tilt, 1e-6);
        EXPECT_NEAR (20.0 * std::log10 (nyquist), 0.0, 0.05);

        // A single shelf is halfway (tilt/4 dB) at its own corner.
        KX_TiltFilter single;
        single.setSampleRate (rate);
        single.setTilt (tilt);
        // Only stage 0 shelves, with linear gain 10^(-tilt/40), which is -tilt/2 dB at DC. The
        // other two stages have gain 1, so half the shelf depth, -tilt/4 dB, shows at 1000 Hz. For
        // tilt -12 that is +3 dB.
        single.stages[0].setup (KX_TiltFilter::Stage::lowShelf, 1000.0, 0.5, std::pow (10.0, -tilt / 40.0));
        single.stages[1].setup (KX_TiltFilter::Stage::lowShelf, 1000.0, 0.5, 1.0);
        single.stages[2].setup (KX_TiltFilter::Stage::lowShelf, 1000.0, 0.5, 1.0);
        EXPECT_NEAR (gainDb (single, 1000.0), -tilt / 4.0, 0.02);
    }
}

TEST (KX_TiltFilter, ZeroTiltPassesTheInputAndMinusTiltInverts)
{
    std::mt19937 rng (5);
    std::normal_distribution<double> noise;

    auto flat = makeTilt (0.0);
    for (const auto& s : flat.stages)
    {
        EXPECT_EQ (s.m1, 0.0);
        EXPECT_EQ (s.m2, 0.0);
    }

    auto pre = makeTilt (9.0);
    auto de = makeTilt (-9.0);
    double flatError = 0.0, inverseError = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        const double x = noise (rng);
        flatError = std::max (flatError, std::abs (flat.process (x) - x));
        // Filtering by +9 and then by -9 must undo itself to within rounding.
        inverseError = std::max (inverseError, std::abs (de.process (pre.process (x)) - x));
    }
    EXPECT_EQ (flatError, 0.0);
    EXPECT_LT (inverseError, 1e-9);
}

TEST (KX_TiltFilter, SideBySideEqualsEachOnItsOwn)
{
    KX_TiltFilter pair[2] = {makeTilt (4.0), makeTilt (-7.0)};
    KX_TiltFilter alone[2] = {makeTilt (4.0), makeTilt (-7.0)};
    std::mt19937 rng (9);
    std::normal_distribution<double> noise;
    for (int i = 0; i < 2000; ++i)
    {
        double x[2] = {noise (rng), noise (rng)};
        const double expected[2] = {alone[0].process (x[0]), alone[1].process (x[1])};
        // Filters both elements of x in place, one filter per element, and must give exactly the
        // values of the separate filters.
        KX_TiltFilter::processSideBySide (pair, x, 2);
        ASSERT_EQ (x[0], expected[0]);
        ASSERT_EQ (x[1], expected[1]);
    }
}

TEST (KX_TiltFilter, StageTypesAtTheirCorner)
{
    // Magnitude at the corner frequency (Q 0.707, gain 4 = +12 dB where a gain applies).
    struct Case
    {
        int type;
        double expectDb;
    };
    // Gain 4 is +12.04 dB and its square root +6.02 dB; -3.01 dB is the 1/sqrt(2) magnitude
    // expected at Q 0.707.
    const Case cases[] = {{0, -3.01}, {1, -3.01}, {2, -3.01}, {3, 6.02}, {4, 6.02}, {5, 12.04}, {6, -6.02}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        KX_TiltFilter f;
        f.setSampleRate (rate);
        // Stages 1 and 2 get unit gain, so only stage 0 shapes the measured response.
        f.stages[0].setup (c.type, 1000.0, std::sqrt (0.5), 4.0);
        f.stages[1].setup (KX_TiltFilter::Stage::lowShelf, 1000.0, 0.5, 1.0);
        f.stages[2].setup (KX_TiltFilter::Stage::lowShelf, 1000.0, 0.5, 1.0);
        EXPECT_NEAR (gainDb (f, 1000.0), c.expectDb, 0.05);
    }
}

TEST (KX_Limiter, AttacksFastAndRecoversInTwoSpeeds)
{
    KX_Limiter lim;
    // One-pole coefficients from time constants: attack 0.5 ms, release 10 ms for the fast cascade
    // and 50 ms for the slow one. At 44100 Hz the attack coefficient is exp(-1/22.05), about
    // 0.956.
    lim.att1 = lim.att2 = std::exp (-1.0 / (0.0005 * rate));
    lim.rel1 = std::exp (-1.0 / (0.01 * rate));
    lim.rel2 = std::exp (-1.0 / (0.05 * rate));
    lim.flush();
    EXPECT_EQ (lim.process (1.0, 0.5), 1.0);

    // 5 ms at a target of 0.5: both cascades settle there.
    double g = 1.0;
    for (int i = 0; i < (int) (0.005 * rate); ++i)
        g = lim.process (0.5, 0.5);
    EXPECT_NEAR (g, 0.5, 0.01);

    // Release: after 30 ms the fast cascade is nearly back, the slow one much less.
    for (int i = 0; i < (int) (0.03 * rate); ++i)
        g = lim.process (1.0, 0.5);
    EXPECT_GT (lim.s1b, 0.9);
    EXPECT_LT (lim.s2b, 0.8);
    // The output is the mean of the last stages of the two cascades, so the slow cascade holds it
    // below what the fast one alone would give.
    EXPECT_DOUBLE_EQ (g, 0.5 * lim.s2b + 0.5 * lim.s1b);
}
