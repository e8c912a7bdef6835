#include "AllocationCounter.h"
#include "dsp/KX_LinearFade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (KX_LinearFade, NewFadeIsFinishedAtZero)
{
    KX_LinearFade fade;
    EXPECT_TRUE (fade.isFinished());
    EXPECT_FALSE (fade.isConfigured());
    EXPECT_EQ (fade.update (10.0f), 0.0f);
    EXPECT_TRUE (fade.isFinished());
}

TEST (KX_LinearFade, RampsLandExactlyOnTheTarget)
{
    struct Case
    {
        float start, target, window, wait, elapsed;
        std::vector<float> values; // after each update
    };
    const std::vector<Case> cases{
        {0.0f, 1.0f, 100.0f, 0.0f, 10.0f, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f}},
        // An update beyond the remaining distance lands on the target, never past it.
        {1.0f, 0.0f, 100.0f, 0.0f, 30.0f, {0.7f, 0.4f, 0.1f, 0.0f, 0.0f}},
        // The wait: the call that ends it (clamped at 25 ms) does not move the value.
        {0.0f, 1.0f, 100.0f, 25.0f, 10.0f, {0.0f, 0.0f, 0.0f, 0.1f, 0.2f}},
        {0.0f, 1.0f, 100.0f, -5.0f, 50.0f, {0.5f, 1.0f}},
        // A window of 0 or less has no slope: the fade finishes at its target at once.
        {0.2f, 0.8f, 0.0f, 0.0f, 10.0f, {0.8f, 0.8f}},
        {0.8f, 0.2f, -10.0f, 0.0f, 10.0f, {0.2f}},
        {0.5f, 0.5f, 0.0f, 0.0f, 10.0f, {0.5f}},
    };
    for (const auto& c : cases)
    {
        KX_LinearFade fade;
        fade.beginFade (c.start, c.target, c.window, c.wait);
        EXPECT_EQ (fade.getValue(), c.start);
        for (std::size_t i = 0; i < c.values.size(); ++i)
        {
            const float v = fade.update (c.elapsed);
            ASSERT_FALSE (std::isnan (v));
            EXPECT_NEAR (v, c.values[i], 1e-6f) << c.start << "->" << c.target << " step " << i;
            if (v == c.target)
                EXPECT_TRUE (fade.isFinished()) << i;
            else
                EXPECT_FALSE (fade.isFinished()) << i;
        }
    }
}

TEST (KX_LinearFade, ZeroWindowFinishesEveryWayOfStarting)
{
    KX_LinearFade fade;
    fade.setDirection (true);
    fade.setWindow (0.0f);
    fade.begin();
    EXPECT_EQ (fade.update (1.0f), 0.0f);
    EXPECT_TRUE (fade.isFinished());

    fade.retarget (1.0f, 0.0f, 0.0f);
    EXPECT_FALSE (fade.isFinished());
    EXPECT_EQ (fade.update (0.0f), 1.0f);
    EXPECT_TRUE (fade.isFinished());

    fade.configure (0.0f, 1.0f, -1.0f, 0.0f);
    fade.calcDelta (5.0f);
    EXPECT_TRUE (std::isfinite (fade.getStep()));
}

TEST (KX_LinearFade, RetargetContinuesFromTheCurrentValue)
{
    KX_LinearFade fade;
    fade.beginFade (0.0f, 1.0f, 100.0f, 0.0f);
    fade.update (50.0f);
    fade.retarget (0.0f, 100.0f, -3.0f);
    EXPECT_FALSE (fade.isFinished());
    // The new slope runs from 0.5 to 0 over the new window.
    EXPECT_NEAR (fade.update (50.0f), 0.25f, 1e-6f);
    EXPECT_EQ (fade.update (50.0f), 0.0f);
    EXPECT_TRUE (fade.isFinished());

    // Retargeting to the value itself finishes at once, whatever the wait.
    fade.beginFade (0.0f, 1.0f, 100.0f, 0.0f);
    fade.update (30.0f);
    fade.retarget (fade.getValue(), 100.0f, 50.0f);
    EXPECT_TRUE (fade.isFinished());
}

TEST (KX_LinearFade, StateOperations)
{
    KX_LinearFade fade;
    fade.configure (0.0f, 1.0f, 100.0f, 0.0f);
    EXPECT_TRUE (fade.isConfigured());
    EXPECT_TRUE (fade.isFinished()); // configure does not start
    fade.finish();
    EXPECT_EQ (fade.getValue(), 1.0f);

    fade.setDirection (true);
    fade.restart();
    EXPECT_EQ (fade.getValue(), 1.0f);
    fade.update (20.0f);
    fade.setValue (0.5f); // continues from there with the old slope
    EXPECT_NEAR (fade.update (20.0f), 0.3f, 1e-6f);
    fade.stop();
    EXPECT_NEAR (fade.update (20.0f), 0.3f, 1e-6f);
    fade.resetTo (1.0f);
    EXPECT_TRUE (fade.isFinished());
    EXPECT_EQ (fade.getValue(), 1.0f);

    fade.setWaitTime (std::numeric_limits<float>::quiet_NaN());
    fade.begin();
    EXPECT_FALSE (fade.isWaiting());
}

TEST (KX_LinearFade, ReverseTurnsTheRampRound)
{
    KX_LinearFade fade;
    fade.beginFade (0.0f, 1.0f, 100.0f, 0.0f);
    fade.update (40.0f);
    fade.reverse(); // a new ramp from 0.4 towards the unchanged target: 0.6 per 100 ms
    EXPECT_NEAR (fade.update (10.0f), 0.46f, 1e-6f);

    fade.beginFade (0.0f, 1.0f, 100.0f, 0.0f);
    fade.setValue (1.0f); // running, at the target
    fade.reverse();
    EXPECT_NEAR (fade.update (50.0f), 0.5f, 1e-6f);
    EXPECT_EQ (fade.update (50.0f), 0.0f);
    EXPECT_TRUE (fade.isFinished());

    fade.reverse(); // finished at the target: nothing
    EXPECT_TRUE (fade.isFinished());
    EXPECT_EQ (fade.getValue(), 0.0f);
}

TEST (KX_LinearFade, UpdateAllocatesNothing)
{
    KX_LinearFade fade;
    fade.setName ("crossfade");
    fade.beginFade (0.0f, 1.0f, 200.0f, 10.0f);
    orvel::test::AllocationCounter counter;
    float sum = 0.0f;
    for (int t = 0; t < 20000; ++t)
    {
        sum += fade.update (1.0f / 48.0f);
        if (fade.isFinished())
            fade.retarget (fade.getValue() > 0.5f ? 0.0f : 1.0f, 200.0f, 0.0f);
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (sum, 0.0f);
}
