/*
 * Tests KX_RMS, a one-pole level follower: it rises to a constant input without overshoot, its
 * window acts as a time constant, a zero window passes input through, a new rate waits for
 * setWindow, and flush, init value and iteration count control the stored level.
 */
#include "dsp/KX_RMS.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The rate is set before the window because the coefficient is derived from the rate when
// setWindow runs.
KX_RMS follower (float rate, float windowMs, float exponent)
{
    KX_RMS rms;
    rms.setSampleRate (rate);
    rms.setWindow (windowMs);
    rms.setExponent (exponent);
    rms.setInitValue (0.0f);
    return rms;
}
} // namespace

TEST (KX_RMS, NeverOvershootsAConstantInput)
{
    struct Case
    {
        float rate, windowMs, exponent, input;
    };
    for (const Case c :
         {Case{1000.0f, 10.0f, 2.0f, 0.5f}, Case{48000.0f, 50.0f, 2.0f, 0.3f}, Case{44100.0f, 1.0f, 2.0f, -0.77f},
          Case{96000.0f, 200.0f, 1.0f, -0.9f}, Case{1000.0f, 3.0f, 1.0f, 0.123f}})
    {
        auto rms = follower (c.rate, c.windowMs, c.exponent);
        float previous = 0.0f, out = 0.0f;
        for (int t = 0; t < 200000; ++t)
        {
            out = rms.calc (c.input);
            ASSERT_LE (out, std::fabs (c.input)) << c.rate << " " << c.windowMs << " " << t;
            // Each output is at least the previous one: a monotonic approach from 0.
            ASSERT_GE (out, previous);
            previous = out;
        }
        // A single-precision pole stalls a little short of the input once its step drops below
        // the level's rounding.
        EXPECT_NEAR (out, std::fabs (c.input), 5e-4f * std::fabs (c.input));
        EXPECT_EQ (rms.getValue(), out);
    }
}

TEST (KX_RMS, WindowIsTheTimeConstantOfTheLevel)
{
    // After window ms of a unit step the mean square has covered 1 - 1/e of it.
    for (float windowMs : {10.0f, 100.0f})
    {
        auto rms = follower (48000.0f, windowMs, 2.0f);
        // The window in samples at 48 kHz: 10 ms gives 480.
        const int n = static_cast<int> (windowMs * 48.0f);
        float out = 0.0f;
        for (int t = 0; t < n; ++t)
            out = rms.calc (1.0f);
        // With exponent 2 the output is a root, so squaring it gives the mean square, which should
        // reach 1 − 1/e.
        EXPECT_NEAR (out * out, 1.0f - std::exp (-1.0f), 1e-3f) << windowMs;
    }
}

TEST (KX_RMS, ZeroWindowPassesThroughWithoutTouchingTheLevel)
{
    auto rms = follower (48000.0f, 0.0f, 1.0f);
    rms.setInitValue (0.25f);
    for (float x : {0.5f, -0.75f, 0.0f, -2.0f})
    {
        EXPECT_EQ (rms.calc (x), std::fabs (x));
        // The passed-through value leaves the stored level at its init value of 0.25.
        EXPECT_EQ (rms.getValue(), 0.25f);
    }
    rms.setDoAbs (false);
    EXPECT_EQ (rms.calc (-0.5f), -0.5f);

    // In square mode the pass-through answers in the same unit as every other output.
    auto square = follower (48000.0f, 0.0f, 2.0f);
    // Square mode still answers 0.5, not 0.25, matching the root unit of its other outputs.
    EXPECT_EQ (square.calc (-0.5f), 0.5f);
}

TEST (KX_RMS, RateTakesEffectAtTheNextWindow)
{
    auto a = follower (1000.0f, 10.0f, 2.0f);
    auto b = follower (1000.0f, 10.0f, 2.0f);
    b.setSampleRate (96000.0f);
    // b's new rate has no effect until setWindow, so both still match; after it, b at 96 kHz rises
    // more slowly.
    EXPECT_EQ (a.calc (1.0f), b.calc (1.0f));
    b.setWindow (10.0f);
    EXPECT_LT (b.calc (1.0f), a.calc (1.0f));
}

TEST (KX_RMS, FlushRestoresTheInitialValueAndIterationsFreeze)
{
    auto rms = follower (1000.0f, 10.0f, 1.0f);
    rms.setInitValue (0.5f);
    rms.calc (1.0f);
    EXPECT_GT (rms.getValue(), 0.5f);
    rms.flush();
    EXPECT_EQ (rms.getValue(), 0.5f);

    rms.setNumIterations (0);
    // With zero iterations calc returns the stored level unchanged, which setValue can overwrite
    // directly.
    EXPECT_EQ (rms.calc (1.0f), 0.5f);
    rms.setValue (0.125f);
    EXPECT_EQ (rms.calc (1.0f), 0.125f);
}
