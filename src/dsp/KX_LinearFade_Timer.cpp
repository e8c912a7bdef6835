/*
 * Drives the inherited fade from the timer: the start calls store the rate, set the fade up, then
 * start or stop ticking through runOrStop; each tick advances one period and reports.
 */
#include "dsp/KX_LinearFade_Timer.h"

KX_LinearFade_Timer::~KX_LinearFade_Timer()
{
    stopTimer();
}

void KX_LinearFade_Timer::startTimedFade (float startValue, float targetValue, float windowMs, float waitMs, int rateHz)
{
    rate = rateHz;
    configure (startValue, targetValue, windowMs, waitMs);
    // Equal ends would finish without moving, so the value jumps and no timer runs.
    if (startValue == targetValue)
    {
        finish();
        stopTimer();
        return;
    }
    begin();
    runOrStop();
}

void KX_LinearFade_Timer::retargetTimedFade (float targetValue, float windowMs, float waitMs, int rateHz)
{
    rate = rateHz;
    retarget (targetValue, windowMs, waitMs);
    runOrStop();
}

void KX_LinearFade_Timer::runOrStop()
{
    if (isFinished())
        stopTimer();
    else if (! isTimerRunning())
        // A rate of 0 or less would never tick: run at the default instead.
        startTimerHz (rate > 0 ? rate : defaultRateHz);
}

void KX_LinearFade_Timer::timerCallback()
{
    if (isFinished())
    {
        stopTimer();
        return;
    }
    // Rate 60 gives 16.67 ms per tick; the wait is spent before the ramp moves.
    const float dt = 1000.0f / static_cast<float> (rate > 0 ? rate : defaultRateHz);
    if (isWaiting())
        advanceWait (dt);
    else
        advanceRamp (dt);

    if (onValue)
        onValue (getValue());
    if (isFinished())
    {
        stopTimer();
        if (onFinished)
            onFinished();
    }
}
