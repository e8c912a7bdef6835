/*
 * Tests a timer-driven fade. startTimedFade takes start, target, window and wait in milliseconds,
 * and a tick rate in hertz; each timerCallback advances the fade by one tick of 1000/rate
 * milliseconds and reports the value through onValue. When the target is reached, onFinished is
 * called once and the timer stops. Most tests call timerCallback directly to step the fade
 * deterministically; the last one lets the message loop drive it.
 */
#include "MessageLoop.h"
#include "dsp/KX_LinearFade_Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A timer fade that records what its callbacks were told. */
struct RecordedFade
{
    // The callbacks capture this, so a RecordedFade must stay at the address where it was built.
    KX_LinearFade_Timer fade;
    std::vector<float> values;
    int finishedCalls = 0;

    RecordedFade()
    {
        fade.onValue = [this] (float v) { values.push_back (v); };
        fade.onFinished = [this] { ++finishedCalls; };
    }
};
} // namespace

TEST (KX_LinearFade_Timer, SliderLabelFadeWaitsThenFallsInSixTicks)
{
    RecordedFade r;
    r.fade.startTimedFade (1.0f, 0.0f, 300.0f, 300.0f, 20);
    EXPECT_TRUE (r.fade.isTimerRunning());
    EXPECT_EQ (r.fade.getRate(), 20);

    // At 20 Hz each tick is 50 ms. The six ticks of the 300 ms wait report the unchanged 1, then
    // 1/6 per tick falls to 0 over the 300 ms window.
    const std::vector<float> expected{1, 1, 1, 1, 1, 1, 5 / 6.0f, 4 / 6.0f, 3 / 6.0f, 2 / 6.0f, 1 / 6.0f, 0};
    for (std::size_t tick = 0; tick < expected.size(); ++tick)
    {
        EXPECT_EQ (r.finishedCalls, 0) << tick;
        r.fade.timerCallback();
        ASSERT_EQ (r.values.size(), tick + 1);
        EXPECT_NEAR (r.values[tick], expected[tick], 1e-6f) << tick;
    }
    EXPECT_EQ (r.values.back(), 0.0f);
    EXPECT_EQ (r.finishedCalls, 1);
    EXPECT_TRUE (r.fade.isFinished());
    EXPECT_FALSE (r.fade.isTimerRunning());

    // A further tick finds the fade finished: no callbacks.
    r.fade.timerCallback();
    EXPECT_EQ (r.values.size(), expected.size());
    EXPECT_EQ (r.finishedCalls, 1);
}

TEST (KX_LinearFade_Timer, FadeToTheSameValueCallsNothing)
{
    RecordedFade r;
    // Start equals target, so the fade is finished at once and no timer is started.
    r.fade.startTimedFade (0.4f, 0.4f, 100.0f, 0.0f, 60);
    EXPECT_EQ (r.fade.getValue(), 0.4f);
    EXPECT_TRUE (r.fade.isFinished());
    EXPECT_FALSE (r.fade.isTimerRunning());

    // retargetTimedFade takes target, window, wait and rate. A target equal to the current value
    // again starts nothing.
    r.fade.retargetTimedFade (0.4f, 100.0f, 50.0f, 60);
    EXPECT_TRUE (r.fade.isFinished());
    EXPECT_FALSE (r.fade.isTimerRunning());
    r.fade.timerCallback();
    EXPECT_TRUE (r.values.empty());
    EXPECT_EQ (r.finishedCalls, 0);
}

TEST (KX_LinearFade_Timer, WaitShorterThanATickEndsOnTheFirstTick)
{
    RecordedFade r;
    // With 20 ms ticks, the first tick ends the 5 ms wait without moving the value. The second
    // moves 20/100 of the way.
    r.fade.startTimedFade (0.0f, 1.0f, 100.0f, 5.0f, 50); // 20 ms ticks
    r.fade.timerCallback();
    r.fade.timerCallback();
    ASSERT_EQ (r.values.size(), 2u);
    EXPECT_EQ (r.values[0], 0.0f);
    EXPECT_NEAR (r.values[1], 0.2f, 1e-6f);
}

TEST (KX_LinearFade_Timer, StopKeepsTheFadeRunningUntilRestarted)
{
    RecordedFade r;
    r.fade.startTimedFade (0.0f, 1.0f, 100.0f, 0.0f, 50);
    r.fade.timerCallback();
    // Stopping halts the timer but leaves the fade unfinished at 0.2. The retarget below continues
    // from that value.
    r.fade.stopTimedFade();
    EXPECT_FALSE (r.fade.isTimerRunning());
    EXPECT_FALSE (r.fade.isFinished());
    EXPECT_NEAR (r.fade.getValue(), 0.2f, 1e-6f);

    r.fade.retargetTimedFade (0.0f, 100.0f, 0.0f, 50);
    EXPECT_TRUE (r.fade.isTimerRunning());
    r.fade.timerCallback(); // from 0.2 to 0 over 100 ms: 0.04 per tick
    EXPECT_NEAR (r.fade.getValue(), 0.16f, 1e-6f);

    // finish on the fade part: the next tick stops the timer without callbacks.
    const auto calls = r.values.size();
    // After finish(), the next tick stops the timer without calling either callback.
    r.fade.finish();
    r.fade.timerCallback();
    EXPECT_FALSE (r.fade.isTimerRunning());
    EXPECT_EQ (r.values.size(), calls);
    EXPECT_EQ (r.finishedCalls, 0);
}

TEST (KX_LinearFade_Timer, ZeroWindowFinishesOnTheFirstTick)
{
    RecordedFade r;
    r.fade.startTimedFade (0.0f, 1.0f, 0.0f, 0.0f, 60);
    r.fade.timerCallback();
    ASSERT_EQ (r.values.size(), 1u);
    EXPECT_EQ (r.values[0], 1.0f);
    EXPECT_EQ (r.finishedCalls, 1);
}

TEST (KX_LinearFade_Timer, RateOfZeroTicksAtTheDefaultRate)
{
    // 1000 / 0 ms per tick would jump the fade to its end; the default 60 Hz applies instead.
    RecordedFade r;
    // A rate of 0 falls back to 60 Hz. One tick of a 1000 ms fade then moves 1/60.
    r.fade.startTimedFade (0.0f, 1.0f, 1000.0f, 0.0f, 0);
    EXPECT_TRUE (r.fade.isTimerRunning());
    r.fade.timerCallback();
    EXPECT_NEAR (r.fade.getValue(), 1.0f / 60.0f, 1e-6f);
}

TEST (KX_LinearFade_Timer, MessageLoopDrivesTheFadeToItsEnd)
{
    RecordedFade r;
    // At 100 Hz each tick is 10 ms. The 20 ms wait takes two ticks reporting 0, then five ticks of
    // 0.2 reach 1, which makes seven calls in all. The 5 s deadline ends the loop if the fade
    // never finishes.
    r.fade.startTimedFade (0.0f, 1.0f, 50.0f, 20.0f, 100);
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (r.finishedCalls == 0 && juce::Time::getMillisecondCounter() < deadline)
        orvel::test::runMessageLoopFor (10);

    EXPECT_EQ (r.finishedCalls, 1);
    EXPECT_EQ (r.fade.getValue(), 1.0f);
    EXPECT_FALSE (r.fade.isTimerRunning());
    // Two waiting ticks, then 0.2 per tick.
    EXPECT_EQ (r.values.size(), 7u);
}
