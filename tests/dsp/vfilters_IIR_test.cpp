/*
 * Checks the IIR filter designs, their processing paths, the sample-line arithmetic and the
 * running-extreme delay lines. Each design's measured response is compared with an analog
 * prototype mapped through the bilinear transform, using the helpers bilinearS and
 * cookbookPrototype. Most later tests run two paths side by side on the same noise and expect
 * exactly equal outputs and state: sample against block, stereo against two mono filters, smart
 * against full recursion. The delay lines are checked against a brute-force scan of the pushed
 * history. The last test wraps the per-sample paths in an AllocationCounter to show they allocate
 * nothing.
 */
#include "AllocationCounter.h"
#include "CookbookPrototypes.h"
#include "TestSignals.h"
#include "dsp/vfilters_IIR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using orvel::test::bilinearS;
using orvel::test::cookbookPrototype;
using orvel::test::cplx;
using orvel::test::noise;

namespace
{
constexpr double pi = std::numbers::pi;

// Scale for bilinearS that puts the analog corner of a prototype at normalised frequency f: at f =
// 0.25, tan(pi/4) = 1, so the scale is 1.
double warp (double f)
{
    return 1.0 / std::tan (pi * f);
}

// The filter is taken by value, so each measurement starts from a fresh copy; the caller's filter
// keeps its state and nothing carries over between frequencies.
template <typename Filter> cplx responseOf (Filter filter, double f)
{
    return orvel::test::measuredResponse ([&filter] (double x) { return filter.processSample (x); }, f);
}

// One filter design paired with the response it should have; both callables take the same
// normalised frequency, so they can be compared point by point.
struct DesignCase
{
    std::string name;
    std::function<cplx (double)> measured; // at normalised f
    std::function<cplx (double)> analytic; // at normalised f
};
} // namespace

TEST (IIRDesigns, MatchTheirAnalogPrototypesUnderTheBilinearTransform)
{
    // A is the square root of the gain and is used only by the tilt prototype below.
    const double f0 = 0.05, q = 0.9, g = 2.5, A = std::sqrt (g);
    // The -3 dB variant of LPBessel2 is expected to match a prototype whose corner sits at this
    // shifted frequency rather than at f0.
    const double besselF = f0 / LPBessel2<double>::minus3dBRatio;
    const std::vector<DesignCase> cases{
        {"ButLPFilter1", [&] (double f) { return responseOf (ButLPFilter1<double> (f0), f); },
         [&] (double f) { return 1.0 / (bilinearS (warp (f0), f) + 1.0); }},
        {"ButLPFilter1 approx", [&] (double f) { return responseOf (ButLPFilter1<double> (f0, true), f); },
         [&] (double f) { return 1.0 / (bilinearS (1.0 / (pi * f0), f) + 1.0); }},
        {"ButHPFilter1", [&] (double f) { return responseOf (ButHPFilter1<double> (f0), f); },
         [&] (double f)
         {
             const cplx s = bilinearS (warp (f0), f);
             return s / (s + 1.0);
         }},
        {"LPFilter2", [&] (double f) { return responseOf (LPFilter2<double> (f0, q), f); },
         [&] (double f) { return cookbookPrototype (0, bilinearS (warp (f0), f), q, 1.0); }},
        {"LPFilter2 approx", [&] (double f) { return responseOf (LPFilter2<double> (f0, q, true), f); },
         [&] (double f) { return cookbookPrototype (0, bilinearS (1.0 / (pi * f0), f), q, 1.0); }},
        {"HPFilter2", [&] (double f) { return responseOf (HPFilter2<double> (f0, q), f); },
         [&] (double f) { return cookbookPrototype (1, bilinearS (warp (f0), f), q, 1.0); }},
        {"APFilter2", [&] (double f) { return responseOf (APFilter2<double> (f0, q), f); },
         [&] (double f) { return cookbookPrototype (5, bilinearS (warp (f0), f), q, 1.0); }},
        {"PeakFilter2", [&] (double f) { return responseOf (PeakFilter2<double> (f0, q, g), f); },
         [&] (double f) { return cookbookPrototype (6, bilinearS (warp (f0), f), q, g); }},
        {"LSFilter2", [&] (double f) { return responseOf (LSFilter2<double> (f0, q, g), f); },
         [&] (double f) { return cookbookPrototype (7, bilinearS (warp (f0), f), q, g); }},
        {"HSFilter2", [&] (double f) { return responseOf (HSFilter2<double> (f0, q, g), f); },
         [&] (double f) { return cookbookPrototype (8, bilinearS (warp (f0), f), q, g); }},
        {"LPBessel2", [&] (double f) { return responseOf (LPBessel2<double> (f0), f); },
         [&] (double f)
         {
             const cplx s = bilinearS (warp (f0), f);
             return 3.0 / (s * s + 3.0 * s + 3.0);
         }},
        {"LPBessel2 -3 dB", [&] (double f) { return responseOf (LPBessel2<double> (f0, true), f); },
         [&] (double f)
         {
             const cplx s = bilinearS (warp (besselF), f);
             return 3.0 / (s * s + 3.0 * s + 3.0);
         }},
        {"TiltFilter2", [&] (double f) { return responseOf (TiltFilter2<double> (f0, g), f); },
         [&] (double f)
         {
             const cplx s = bilinearS (warp (f0), f);
             return (0.328 * g * s * s + A * s + 0.328) / (0.328 * s * s + A * s + 0.328 * g);
         }},
        {"LPBessel3", [&] (double f) { return responseOf (LPBessel3<double> (f0), f); },
         [&] (double f)
         {
             // The third-order Bessel prototype is scaled by the filter's own w0_fix before
             // warping, so the test follows whatever constant the filter uses.
             const cplx s = bilinearS (LPBessel3<double>::w0_fix * warp (f0), f);
             return 15.0 / (s * s * s + 6.0 * s * s + 15.0 * s + 15.0);
         }},
    };
    // Each design is sampled from near DC, through its corner f0, up to just below half the rate;
    // real and imaginary parts must both agree to 1e-9.
    for (const auto& c : cases)
        for (double f : {0.001, 0.02, f0, 0.12, 0.3, 0.45})
        {
            const cplx m = c.measured (f), a = c.analytic (f);
            EXPECT_NEAR (m.real(), a.real(), 1e-9) << c.name << " at " << f;
            EXPECT_NEAR (m.imag(), a.imag(), 1e-9) << c.name << " at " << f;
        }
}

TEST (IIRDesigns, CornerValues)
{
    // K = 1 at a quarter of the rate.
    const ButLPFilter1<double> quarter (0.25);
    // With all three taps as checked here, b1 is zero, so the output is the plain average of the
    // current and previous input.
    EXPECT_NEAR (quarter.a0, 0.5, 1e-15);
    EXPECT_NEAR (quarter.a1, 0.5, 1e-15);
    EXPECT_NEAR (quarter.b1, 0.0, 1e-15);

    // The Bessel designs are -3 dB at their corner: exactly the third order, closely the second.
    EXPECT_NEAR (std::abs (responseOf (LPBessel3<double> (0.1), 0.1)), std::sqrt (0.5), 1e-9);
    // The second-order variant is only close to -3 dB at its corner, hence the looser 1e-3
    // tolerance.
    EXPECT_NEAR (std::abs (responseOf (LPBessel2<double> (0.01, true), 0.01)), std::sqrt (0.5), 1e-3);
    // The tilt turns from 1/g to g.
    EXPECT_NEAR (std::abs (responseOf (TiltFilter2<double> (0.01, 2.0), 1e-6)), 0.5, 1e-6);
    EXPECT_NEAR (std::abs (responseOf (TiltFilter2<double> (0.01, 2.0), 0.5)), 2.0, 1e-6);
}

TEST (IIRDesigns, FastCalcApproximatesTheTangent)
{
    for (double f : {0.01, 0.1, 0.18, 0.3})
    {
        // The filter is first designed at another frequency and fed a sample, so the checks below
        // show that fastCalc1 both replaces the coefficients and clears the state.
        ButLPFilter1<double> fast (0.4);
        fast.processSample (1.0);
        fast.fastCalc1 (f);
        EXPECT_EQ (fast.x1, 0.0);
        EXPECT_EQ (fast.y1, 0.0);
        const ButLPFilter1<double> exact (f);
        // a0 must land within 1% of the exact design; b1 is checked absolutely to 0.01.
        EXPECT_NEAR (fast.a0, exact.a0, 1e-2 * exact.a0) << f;
        EXPECT_NEAR (fast.b1, exact.b1, 1e-2) << f;
    }
    ButLPFilter1<double> high (0.1);
    // At 0.4, above the range checked in the loop, the results are pinned with exact equality, so
    // any change to the fastCalc1 arithmetic shows up here.
    high.fastCalc1 (0.4);
    EXPECT_EQ (high.a0, 0.6089790492831956);
    EXPECT_EQ (high.a1, 0.6089790492831956);
    EXPECT_EQ (high.b1, -0.2179580985663911);
}

TEST (IIRDesigns, AtOrAboveHalfTheRateTheyPassOrSilence)
{
    struct Case
    {
        std::string name;
        double a0;
        double a1, b1;
    };
    // Exactly half the sample rate, the edge case where the warp's tangent reaches its limit.
    const double f = 0.5;
    // The shelf and peak rows put a literal 0.0 in the a1 column, so only their a0 and b1 are
    // tested.
    const std::vector<Case> cases{
        {"ButLPFilter1", ButLPFilter1<double> (f).a0, ButLPFilter1<double> (f).a1, ButLPFilter1<double> (f).b1},
        {"ButHPFilter1", ButHPFilter1<double> (f).a0, ButHPFilter1<double> (f).a1, ButHPFilter1<double> (f).b1},
        {"LPFilter2", LPFilter2<double> (f, 0.7).a0, LPFilter2<double> (f, 0.7).a1, LPFilter2<double> (f, 0.7).b1},
        {"HPFilter2 above", HPFilter2<double> (0.6, 0.7).a0, HPFilter2<double> (0.6, 0.7).a1,
         HPFilter2<double> (0.6, 0.7).b1},
        {"HSFilter2", HSFilter2<double> (f, 0.7, 3.0).a0, 0.0, HSFilter2<double> (f, 0.7, 3.0).b1},
        {"LSFilter2", LSFilter2<double> (f, 0.7, 3.0).a0, 0.0, LSFilter2<double> (f, 0.7, 3.0).b1},
        {"PeakFilter2", PeakFilter2<double> (f, 0.7, 3.0).a0, 0.0, PeakFilter2<double> (f, 0.7, 3.0).b1},
        {"LPBessel2", LPBessel2<double> (f).a0, LPBessel2<double> (f).a1, LPBessel2<double> (f).b1},
        {"APFilter2", APFilter2<double> (f, 0.7).a0, APFilter2<double> (f, 0.7).a1, APFilter2<double> (f, 0.7).b1},
        {"LPBessel3", LPBessel3<double> (f).a0, LPBessel3<double> (f).a1, LPBessel3<double> (f).b1},
    };
    // Read in row order: with a1 and b1 zero the filter reduces to a plain gain, so 1 passes, 0
    // silences, and the low shelf's 3 is its gain g.
    const std::vector<double> expectedA0{1, 0, 1, 0, 1, 3, 1, 1, 1, 1};
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ (cases[i].a0, expectedA0[i]) << cases[i].name;
        EXPECT_EQ (cases[i].a1, 0.0) << cases[i].name;
        EXPECT_EQ (cases[i].b1, 0.0) << cases[i].name;
    }
    // The high-pass is still designed at exactly half the rate, where it is silent.
    EXPECT_NEAR (HPFilter2<double> (0.5, 0.7).a0, 0.0, 1e-15);
}

//==============================================================================
TEST (IIRFilter, StereoFiltersAreTwoMonoFilters)
{
    // Different seeds give the two lanes different signals, so a lane mix-up cannot pass
    // unnoticed.
    const auto left = noise (300, 1), right = noise (300, 2);
    LPFilter2<S_Sample> stereo2 (0.1, 0.8);
    LPFilter2<double> l2 (0.1, 0.8), r2 (0.1, 0.8);
    ButHPFilter1<S_Sample> stereo1 (0.03);
    ButHPFilter1<double> l1 (0.03), r1 (0.03);
    LPBessel3<S_Sample> stereo3 (0.2);
    LPBessel3<double> l3 (0.2), r3 (0.2);
    for (std::size_t t = 0; t < left.size(); ++t)
    {
        const S_Sample x (left[t], right[t]);
        // Equality is exact: the stereo filter must do the same arithmetic per lane as the double
        // filter.
        EXPECT_EQ (stereo2.processSample (x), S_Sample (l2.processSample (left[t]), r2.processSample (right[t])));
        EXPECT_EQ (stereo1.processSample (x), S_Sample (l1.processSample (left[t]), r1.processSample (right[t])));
        EXPECT_EQ (stereo3.processSample (x), S_Sample (l3.processSample (left[t]), r3.processSample (right[t])));
    }
}

TEST (IIRFilter, BlockFormsAgreeWithTheSampleForm)
{
    const auto x = noise (64, 3);
    LPFilter2<double> reference (0.07, 0.7), block (0.07, 0.7), constant (0.07, 0.7), paired (0.07, 0.7);
    std::vector<double> expected, out (x.size()), inPlace = x;
    for (double v : x)
        expected.push_back (reference.processSample (v));
    // Out-of-place block processing must give bit-identical results to the per-sample loop.
    block.processSamples (x.data(), out.data(), static_cast<unsigned> (x.size()));
    EXPECT_EQ (out, expected);

    LPFilter2<double> inPlaceFilter (0.07, 0.7);
    // The same call with input and output on one buffer must still match, so the block path must
    // not read a sample after overwriting it.
    inPlaceFilter.processSamples (inPlace.data(), inPlace.data(), static_cast<unsigned> (x.size()));
    EXPECT_EQ (inPlace, expected);

    // processSamplesConst gives no output buffer, so only the state it leaves behind is compared
    // with the reference.
    constant.processSamplesConst (x.data(), static_cast<unsigned> (x.size()));
    EXPECT_EQ (constant.y1, reference.y1);
    EXPECT_EQ (constant.y2, reference.y2);

    // Pairs given newest first leave the older output in y2.
    for (std::size_t t = 0; t + 1 < x.size(); t += 2)
    {
        const double pair[2] = {x[t + 1], x[t]};
        paired.process2SamplesNative (pair);
        EXPECT_EQ (paired.y2, expected[t]);
        EXPECT_EQ (paired.y1, expected[t + 1]);
        EXPECT_EQ (paired.x1, x[t + 1]);
    }
}

TEST (IIRFilter, EmptyBlocksTouchNothing)
{
    LPFilter2<double> f2 (0.1, 0.7);
    ButLPFilter1<double> f1 (0.1);
    LPBessel3<double> f3 (0.1);
    f2.processSample (1.0);
    f1.processSample (1.0);
    f3.processSample (1.0);
    // Whole-filter snapshots taken after one sample, so the state is non-zero and any change would
    // be visible.
    const auto before2 = f2;
    const auto before1 = f1;
    const double y3 = f3.y1;
    double in[1] = {5.0}, out[1] = {-7.0};
    SampleLineBase<double, 32> empty;

    f2.processSamples (in, out, 0);
    f2.processSamplesConst (in, 0);
    f2.processSamplesSmart (in, out, 0);
    // The snapshot doubles as the other coefficient set for the AB form.
    f2.processSamplesAB (in, out, 0, before2);
    f2.processIfRelease (empty, true);
    f1.processSamples (in, out, 0);
    f1.processSamplesConst (in, 0);
    f3.processSamples (in, out, 0);

    // The output slot still holds its sentinel, so a zero count writes nothing.
    EXPECT_EQ (out[0], -7.0);
    EXPECT_EQ (f2.y1, before2.y1);
    EXPECT_EQ (f2.x1, before2.x1);
    EXPECT_EQ (f1.y1, before1.y1);
    EXPECT_EQ (f3.y1, y3);
}

TEST (IIRFilter, SmartPathsMatchTheFullRecursion)
{
    struct Case
    {
        std::string name;
        double a0, a1, a2, b1, b2;
    };
    // The sets cover a full biquad, a first-order one with a2 and b2 zero, a pure gain and an
    // identity, so each shortcut the smart path may take is exercised.
    const std::vector<Case> cases{
        {"full", 0.2, 0.3, 0.1, 0.5, -0.2},
        {"first order", 0.4, 0.3, 0.0, 0.3, 0.0},
        {"scaled copy", 0.7, 0.0, 0.0, 0.0, 0.0},
        {"copy", 1.0, 0.0, 0.0, 0.0, 0.0},
    };
    const auto x = noise (40, 4);
    for (const auto& c : cases)
    {
        Filter2Base<double> full, smart;
        for (auto* f : {&full, &smart})
        {
            f->a0 = c.a0, f->a1 = c.a1, f->a2 = c.a2, f->b1 = c.b1, f->b2 = c.b2;
            // Non-zero starting state, so the paths must carry history in and cannot assume a
            // fresh filter.
            f->x1 = 0.5, f->x2 = -0.25, f->y1 = 0.125, f->y2 = 0.75;
        }
        std::vector<double> expected (x.size()), out = x;
        full.processSamples (x.data(), expected.data(), static_cast<unsigned> (x.size()));
        // The smart path runs in place on a copy of the input, while the full path writes to a
        // separate buffer.
        smart.processSamplesSmart (out.data(), out.data(), static_cast<unsigned> (out.size()));
        for (std::size_t t = 0; t < x.size(); ++t)
            EXPECT_NEAR (out[t], expected[t], 1e-15) << c.name << " " << t;
        EXPECT_EQ (smart.x1, full.x1) << c.name;
        EXPECT_EQ (smart.x2, full.x2) << c.name;
        EXPECT_NEAR (smart.y1, full.y1, 1e-15) << c.name;
        EXPECT_NEAR (smart.y2, full.y2, 1e-15) << c.name;
    }
}

TEST (IIRFilter, PredictionsAndOtherCoefficients)
{
    const auto x = noise (50, 5);
    LPFilter2<double> f (0.1, 0.7), other (0.2, 1.5), mixed (0.1, 0.7);
    ButLPFilter1<double> g (0.1), gOther (0.3), gMixed (0.1);
    for (double v : x)
    {
        double a0 = 0.0, B = 0.0;
        // geta0B splits the next output into a0 times the new input plus B, which depends only on
        // the stored state.
        f.geta0B (a0, B);
        const double predicted = f.predictSample (v);
        EXPECT_NEAR (a0 * v + B, predicted, 1e-15);
        // processSample run after predictSample returns the same value, so predictSample leaves
        // nothing behind that changes the next output.
        EXPECT_EQ (f.processSample (v), predicted);

        // Coefficients of other over the state of mixed.
        LPFilter2<double> expected = other;
        expected.x1 = mixed.x1, expected.x2 = mixed.x2, expected.y1 = mixed.y1, expected.y2 = mixed.y2;
        mixed.geta0B (a0, B, other);
        EXPECT_NEAR (a0 * v + B, expected.predictSample (v), 1e-15);
        EXPECT_EQ (mixed.processSampleAB (v, other), expected.processSample (v));

        // The first-order filter is checked the same way; it has only x1 and y1 to copy.
        ButLPFilter1<double> expected1 = gOther;
        expected1.x1 = gMixed.x1, expected1.y1 = gMixed.y1;
        const double predicted1 = g.predictSample (v);
        EXPECT_EQ (g.processSample (v), predicted1);
        EXPECT_EQ (gMixed.processSampleAB (v, gOther), expected1.processSample (v));
    }
}

TEST (IIRFilter, CopyStateAveragesMonoAndPairsStereo)
{
    ButLPFilter1<double> a (0.1), b (0.1);
    a.x1 = 0.5, a.y1 = 1.0;
    b.x1 = 1.5, b.y1 = 3.0;
    ButLPFilter1<double> mono (0.1);
    // Mono copyState averages the two sources: y1 = (1 + 3) / 2 = 2 and x1 = (0.5 + 1.5) / 2 = 1.
    mono.copyState (a, b);
    EXPECT_EQ (mono.y1, 2.0);
    EXPECT_EQ (mono.x1, 1.0);
    ButLPFilter1<S_Sample> stereo (0.1);
    // Stereo copyState instead puts the first source in the left lane and the second in the right.
    stereo.copyState (a, b);
    EXPECT_EQ (stereo.y1, S_Sample (1.0, 3.0));

    LPFilter2<double> c (0.1, 0.7), d (0.1, 0.7);
    c.y2 = 4.0, d.y2 = 8.0;
    LPFilter2<double> mono2 (0.1, 0.7);
    mono2.copyState (c, d);
    // (4 + 8) / 2 = 6, the same averaging applied to the second-order state.
    EXPECT_EQ (mono2.y2, 6.0);
    LPFilter2<S_Sample> stereo2 (0.1, 0.7);
    stereo2.copyState (c, d);
    EXPECT_EQ (stereo2.y2, S_Sample (4.0, 8.0));
}

TEST (IIRFilter, ReleaseOnlyFilteringFollowsTheInstantDirection)
{
    SampleLineBase<double, 32> falling, rising;
    falling.count = rising.count = 32;
    for (int i = 0; i < 32; ++i)
    {
        falling[i] = 1.0 - i / 32.0;
        rising[i] = i / 32.0;
    }
    // A ramp in the instant direction passes unchanged.
    ButLPFilter1<double> down (0.01);
    // The state is set above the ramp's starting value of 1.0, so the line is below the filter
    // state from its first sample.
    down.y1 = 2.0;
    auto line = falling;
    down.processIfRelease (line, true);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (line[i], falling[i]) << i;

    LPFilter2<double> up (0.01, 0.7);
    line = rising;
    up.processIfRelease (line, false);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (line[i], rising[i]) << i;

    // Against the instant direction it is the plain filter; the state follows the output.
    LPFilter2<double> release (0.01, 0.7), plain (0.01, 0.7);
    line = rising;
    // The release filter starts from the same default state as the plain filter, so their outputs
    // agree sample by sample.
    release.processIfRelease (line, true);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (line[i], plain.processSample (rising[i])) << i;

    // Stereo lanes choose on their own: left falls (instant), right rises (filtered).
    SampleLineBase<S_Sample, 32> stereo;
    stereo.count = 32;
    for (int i = 0; i < 32; ++i)
        stereo[i] = S_Sample (falling[i], rising[i]);
    LPFilter2<S_Sample> stereoRelease (0.01, 0.7);
    // Left lane starts above its falling ramp, as in the mono case; the right lane starts at 0 to
    // match the separate right filter.
    stereoRelease.y1 = S_Sample (2.0, 0.0);
    LPFilter2<double> right (0.01, 0.7);
    right.y1 = 0.0;
    LPFilter2<double> single (0.01, 0.7);
    stereoRelease.processIfRelease (stereo, true);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (stereo[i].left, falling[i]) << i;
        EXPECT_EQ (stereo[i].right, right.processSample (rising[i])) << i;
        // The per-sample form processSampleIfRelease must agree with the block form on the
        // filtered lane.
        EXPECT_EQ (single.processSampleIfRelease (rising[i], true), stereo[i].right) << i;
    }
}

//==============================================================================
TEST (SampleLine, ArithmeticOverTheValidCount)
{
    SampleLineBase<double, 32> a, b;
    a.count = b.count = 3;
    // The loop fills entries past the count so the checks can show which entries the operators
    // leave alone.
    for (int i = 0; i < 33; ++i)
    {
        a[i] = i + 1.0;
        b[i] = 2.0;
    }
    // Over the first three entries: sum[2] = 3 + 2 = 5, difference[0] = 1 - 2 = -1, product[1] = 2
    // * 2 = 4.
    const auto sum = a + b, difference = a - b, product = a * b;
    EXPECT_EQ (sum.count, 3);
    EXPECT_EQ (sum[2], 5.0);
    EXPECT_EQ (difference[0], -1.0);
    EXPECT_EQ (product[1], 4.0);
    EXPECT_EQ (sum[3], 4.0); // beyond the count: untouched copy
    EXPECT_EQ ((a * 2.0)[2], 6.0);
    EXPECT_EQ ((a / 2.0)[2], 1.5);
    // A mono line takes the mean of a stereo factor.
    EXPECT_EQ ((a * S_Sample (1.0, 3.0))[1], 4.0);
    EXPECT_EQ ((a / S_Sample (1.0, 3.0))[1], 1.0);
    // Only the counted entries move: a[0] goes 1 to 1.5, while a[3] keeps 4.
    a += 0.5;
    EXPECT_EQ (a[0], 1.5);
    EXPECT_EQ (a[3], 4.0);

    double dst[4] = {1.0, 1.0, 1.0, 1.0};
    // Adds the counted entries into dst: dst[2] = 1 + 3.5 = 4.5, and dst[3] past the count stays
    // 1.
    a.accumulate (dst);
    EXPECT_EQ (dst[2], 4.5);
    EXPECT_EQ (dst[3], 1.0);

    // On a mono line, boostMS with 2 doubles each counted value: 1.5 becomes 3.
    a.boostMS (2.0);
    EXPECT_EQ (a[0], 3.0);

    SampleLineBase<S_Sample, 32> s;
    s.count = 2;
    s[0] = S_Sample (1.0, 2.0);
    s[1] = S_Sample (-4.0, 8.0);
    // Stereo factors work per lane: (-4, 8) times (2, 0.5) gives (-8, 4), and dividing restores
    // the value; a scalar adds to both lanes.
    s *= S_Sample (2.0, 0.5);
    EXPECT_EQ (s[1], S_Sample (-8.0, 4.0));
    s /= S_Sample (2.0, 0.5);
    EXPECT_EQ (s[0], S_Sample (1.0, 2.0));
    s += 1.0;
    EXPECT_EQ (s[0], S_Sample (2.0, 3.0));
}

TEST (SampleLine, MidSideBoost)
{
    struct Case
    {
        S_Sample gain;
        S_Sample in, expected;
    };
    // For input (1, -3) the mid (L+R)/2 is -1 and the side (L-R)/2 is 2; keeping only mid gives
    // (-1, -1), keeping only side gives (2, -2), and unit gains change nothing.
    const std::vector<Case> cases{
        {S_Sample (2.0, 2.0), S_Sample (1.0, -3.0), S_Sample (2.0, -6.0)},
        {S_Sample (1.0, 0.0), S_Sample (1.0, -3.0), S_Sample (-1.0, -1.0)}, // mid only
        {S_Sample (0.0, 1.0), S_Sample (1.0, -3.0), S_Sample (2.0, -2.0)},  // side only
        {S_Sample (1.0, 1.0), S_Sample (1.0, -3.0), S_Sample (1.0, -3.0)},
    };
    for (const auto& c : cases)
    {
        SampleLineBase<S_Sample, 32> line;
        line.count = 1;
        line[0] = c.in;
        // The second entry lies past the count of 1 and must come out unchanged.
        line[1] = c.in;
        line.boostMS (c.gain);
        EXPECT_EQ (line[0], c.expected) << c.gain.left << " " << c.gain.right;
        EXPECT_EQ (line[1], c.in);
    }
}

//==============================================================================
namespace
{
// Extreme over the last length pushed values, newest first, with zeros for slots not yet filled;
// for length 5 after two pushes it scans those two values and three zeros.
template <typename T> T bruteExtreme (const std::vector<T>& pushed, unsigned length, bool isMax)
{
    // The line starts out holding zeros.
    T e{};
    for (unsigned k = 0; k < length; ++k)
    {
        const T v = pushed.size() > k ? pushed[pushed.size() - 1 - k] : T{};
        e = k == 0 ? v : (isMax ? std::max (e, v) : std::min (e, v));
    }
    return e;
}
} // namespace

TEST (DelayLines, RunningExtremesOverEveryLength)
{
    const auto x = noise (200, 6);
    // Lengths include multiples of 8 and others, and 40 exceeds several blocks, so partial blocks
    // at both ends of the window are exercised.
    for (unsigned length : {1u, 5u, 8u, 13u, 16u, 40u})
    {
        DelayLineMaxBase<double> maxLine (length);
        DelayLineMinBase<double> minLine (length);
        std::vector<double> pushed;
        for (std::size_t t = 0; t < x.size(); ++t)
        {
            const double delayed = t >= length ? x[t - length] : 0.0;
            // pushSample returns the value pushed length samples earlier, or 0 before the line has
            // filled.
            ASSERT_EQ (maxLine.pushSample (x[t], false), delayed) << length << " " << t;
            ASSERT_EQ (minLine.pushSample (x[t], false), delayed) << length << " " << t;
            pushed.push_back (x[t]);
            // ASSERT stops at the first mismatch, so one broken length does not flood the output
            // with failures.
            ASSERT_EQ (maxLine.getMax(), bruteExtreme (pushed, length, true)) << length << " " << t;
            ASSERT_EQ (minLine.getMin(), bruteExtreme (pushed, length, false)) << length << " " << t;
        }
    }
}

TEST (DelayLines, MinimumLineMirrorsTheMaximumLine)
{
    const auto x = noise (100, 7);
    for (unsigned length : {0u, 1u, 3u, 8u, 21u})
    {
        DelayLineMaxBase<double> maxLine (length);
        DelayLineMinBase<double> minLine (length);
        DelayLineMaxBase<S_Sample> stereoMax (length);
        DelayLineMinBase<S_Sample> stereoMin (length);
        for (double v : x)
        {
            // Negating every input must negate both the delayed output and the extreme, so min is
            // checked as the mirror of max, including length 0.
            ASSERT_EQ (minLine.pushSample (-v, false), -maxLine.pushSample (v, false)) << length;
            ASSERT_EQ (minLine.getMin(), -maxLine.getMax()) << length;
            // The stereo lanes carry opposite signs, so a lane swap would break the mirror.
            ASSERT_EQ (stereoMin.pushSample (S_Sample (-v, v), false), -stereoMax.pushSample (S_Sample (v, -v), false));
            ASSERT_EQ (stereoMin.getMin(), -stereoMax.getMax());
        }
    }
    // Length 0 passes the value through and reports 0.
    DelayLineMinBase<double> empty (0);
    // With length 0 the pushed value comes straight back and the extreme stays 0.
    EXPECT_EQ (empty.pushSample (0.75, false), 0.75);
    EXPECT_EQ (empty.getMin(), 0.0);
}

TEST (DelayLines, StereoExtremesArePerLane)
{
    DelayLineMaxBase<S_Sample> line (16);
    for (int t = 0; t < 20; ++t)
        line.pushSample (S_Sample (t, -t), false);
    // After 20 pushes into 16 slots the window holds t = 4 to 19: left max 19, right max -4, taken
    // per lane.
    EXPECT_EQ (line.getMax(), S_Sample (19.0, -4.0));

    DelayLineBase<S_Sample> plain (3);
    // Values written straight through data() are still seen by getMax and getMin, which here scan
    // the stored slots per lane.
    plain.data()[0] = S_Sample (1.0, 5.0);
    plain.data()[1] = S_Sample (-2.0, 0.0);
    plain.data()[2] = S_Sample (0.5, 7.0);
    EXPECT_EQ (plain.getMax(), S_Sample (1.0, 7.0));
    EXPECT_EQ (plain.getMin(), S_Sample (-2.0, 0.0));

    DelayLineBase<double> empty (0);
    EXPECT_EQ (empty.getMax(), 0.0);
    EXPECT_EQ (empty.getMin(), 0.0);
}

TEST (DelayLines, SkippedBlockUpdatesWaitForTheNextPush)
{
    DelayLineMaxBase<double> line (16);
    // Passing true skips the block update, so the new 5 is not seen yet and the maximum still
    // reflects the zero-filled line.
    line.pushSample (5.0, true);
    EXPECT_EQ (line.getMax(), 0.0);
    // The next normal push lands in the same block of 8 and recomputes it, picking up the 5.
    line.pushSample (1.0, false); // same block of 8: refreshes it
    EXPECT_EQ (line.getMax(), 5.0);
}

TEST (DelayLines, PadReductions)
{
    const double pad[8] = {3, -1, 4, 1, -5, 9, 2, -6};
    double out = 0.0;
    // Each pad reduction scans eight values: max 9, min -6.
    LongDelayLineMaxBase<double>::getMaxPad (pad, out);
    EXPECT_EQ (out, 9.0);
    LongDelayLineMinBase<double>::getMinPad (pad, out);
    EXPECT_EQ (out, -6.0);
    S_Sample stereoPad[8];
    for (int i = 0; i < 8; ++i)
        stereoPad[i] = S_Sample (pad[i], -pad[i]);
    S_Sample s;
    LongDelayLineMaxBase<S_Sample>::getMaxPad (stereoPad, s);
    // The right lane holds negated values, so its max is 6 (from -6) and its min is -9 (from 9).
    EXPECT_EQ (s, S_Sample (9.0, 6.0));
    LongDelayLineMinBase<S_Sample>::getMinPad (stereoPad, s);
    EXPECT_EQ (s, S_Sample (-6.0, -9.0));
}

TEST (IIRFilter, PerSamplePathsAllocateNothing)
{
    LPFilter2<S_Sample> f2 (0.1, 0.7);
    ButLPFilter1<double> f1 (0.1);
    LPBessel3<double> f3 (0.1);
    DelayLineMaxBase<double> maxLine (64);
    SampleLineBase<S_Sample, 32> line;
    line.count = 32;
    // Counting starts after all filters and lines are built, so only the per-sample and per-line
    // calls in the loop are measured.
    orvel::test::AllocationCounter counter;
    double sum = 0.0;
    for (int t = 0; t < 1000; ++t)
    {
        // Inputs cycle through 0 to 16/17 in steps of 1/17.
        const double x = (t % 17) / 17.0;
        sum += f2.processSample (S_Sample (x, -x)).left + f1.processSample (x) + f3.processSample (x);
        maxLine.pushSample (x, false);
        sum += maxLine.getMax();
        // Every 32 samples the block calls on a full line run too, so they are measured alongside
        // the per-sample paths.
        if (t % 32 == 0)
        {
            f2.processIfRelease (line, false);
            line.boostMS (S_Sample (1.0, 0.5));
        }
    }
    EXPECT_EQ (counter.count(), 0u);
    // The sum uses every result and must come out finite, so the filters stayed stable over the
    // 1000 samples.
    EXPECT_TRUE (std::isfinite (sum));
}
