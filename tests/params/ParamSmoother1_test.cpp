/*
 * Checks the smoothers. A SmoothParam1's step count comes from the smoothing time times the sample
 * rate, and a move then yields one value more than its steps. Retargeting in the middle of a move
 * keeps the current slope. ParamSmoother1 holds several values by index: pushing the present
 * target leaves the move running, reset jumps to the targets, and indices outside the range read 0
 * and ignore writes.
 */
#include "params/ParamSmoother1.h"

#include <gtest/gtest.h>

TEST (ParamSmoother1, StepCountFollowsTimeAndRate)
{
    struct Case
    {
        double seconds, rate;
        int steps;
    };
    // The cases expect the product rounded up, with at least one step: 0.0001 s at 44100 Hz is
    // 4.41 and gives 5, and 0.00001 s is 0.441 and gives 1.
    for (const auto& c :
         {Case{0.1, 48000.0, 4800}, Case{0.1, 44100.0, 4410}, Case{0.00001, 44100.0, 1}, Case{0.0001, 44100.0, 5}})
    {
        SmoothParam1 p;
        p.setSmoothing (c.seconds);
        p.setSampleRate (c.rate);
        EXPECT_EQ (p.getStepCount(), c.steps) << c.seconds << " s at " << c.rate << " Hz";
    }
}

TEST (ParamSmoother1, MoveYieldsStepCountPlusOneValuesEndingAtTarget)
{
    SmoothParam1 p;
    p.setSmoothing (0.0001);
    p.setSampleRate (40000.0); // 4 steps
    p.setNewValue (1.0);

    std::vector<double> seen;
    // Reading after each step while active, the 4 steps give 5 values: the start 0 first, the
    // target 1 last, rising in between.
    while (p.isActive())
    {
        p.applySmoothing();
        seen.push_back (p.getCurrentValue());
    }
    ASSERT_EQ (seen.size(), 5u);
    EXPECT_DOUBLE_EQ (seen.front(), 0.0);
    EXPECT_DOUBLE_EQ (seen.back(), 1.0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT (seen[i], seen[i - 1]);
}

TEST (ParamSmoother1, RetargetKeepsTheSlopeOfTheInterruptedMove)
{
    SmoothParam1 p;
    p.setSmoothing (0.01);
    p.setSampleRate (10000.0); // 100 steps
    p.setNewValue (1.0);
    for (int i = 0; i < 51; ++i)
        p.applySmoothing();
    const double a = p.getCurrentValue();
    p.applySmoothing();
    const double slopeBefore = p.getCurrentValue() - a;

    // b is where the old curve stood at the retarget. The second step after it is compared with
    // the old one-step change, within 10 %.
    p.setNewValue (2.0);
    const double b = p.getCurrentValue();
    p.applySmoothing(); // first value of the new move is its start
    p.applySmoothing();
    const double slopeAfter = p.getCurrentValue() - b;

    // No kink: the new curve leaves with the old slope (per step, at about the same scale).
    EXPECT_GT (slopeAfter, 0.0);
    EXPECT_NEAR (slopeAfter, slopeBefore, slopeBefore * 0.1);
}

TEST (ParamSmoother1, SameTargetIgnoredResetJumpsAndIndicesAreChecked)
{
    ParamSmoother1 s (3, 0.1);
    s.setSampleRate (48000.0);
    s.pushParamChange (1, 5.0);
    s.applySmoothing();
    s.applySmoothing();
    const double mid = s[1];
    s.pushParamChange (1, 5.0); // the current target again: the move goes on
    s.applySmoothing();
    EXPECT_GT (s[1], mid);

    // reset puts each value at its target. Indices -1 and 3 lie outside the three values and read
    // 0, and the writes to them leave index 0 untouched.
    s.reset();
    EXPECT_DOUBLE_EQ (s[1], 5.0);
    EXPECT_DOUBLE_EQ (s[-1], 0.0);
    EXPECT_DOUBLE_EQ (s[3], 0.0);
    s.pushParamChange (3, 1.0);
    s.setCustomParamSmoothing (-1, 1.0);
    EXPECT_DOUBLE_EQ (s[0], 0.0);
}
