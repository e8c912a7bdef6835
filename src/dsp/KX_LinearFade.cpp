/*
 * A linear ramp from start to target over window milliseconds after an optional wait: begin sets
 * value to start, advanceWait counts the wait down, advanceRamp moves value and sets finished, and
 * retarget and reverse restart the ramp from the current value.
 */
#include "dsp/KX_LinearFade.h"

namespace
{
float nonNegative (float ms) noexcept
{
    return ms > 0.0f ? ms : 0.0f;
}
} // namespace

void KX_LinearFade::setDirection (bool down) noexcept
{
    start = down ? 1.0f : 0.0f;
    target = down ? 0.0f : 1.0f;
}

void KX_LinearFade::setRange (float startValue, float targetValue) noexcept
{
    start = startValue;
    target = targetValue;
}

void KX_LinearFade::setWaitTime (float ms) noexcept
{
    waitTime = nonNegative (ms);
}

void KX_LinearFade::configure (float startValue, float targetValue, float windowMs, float waitMs) noexcept
{
    setRange (startValue, targetValue);
    window = windowMs;
    setWaitTime (waitMs);
}

void KX_LinearFade::begin() noexcept
{
    value = start;
    finished = false;
    waitElapsed = 0.0f;
    waiting = waitTime > 0.0f;
}

void KX_LinearFade::beginFade (float startValue, float targetValue, float windowMs, float waitMs) noexcept
{
    configure (startValue, targetValue, windowMs, waitMs);
    begin();
}

void KX_LinearFade::retarget (float targetValue, float windowMs, float waitMs) noexcept
{
    // The step stays (target − start)·elapsed/window, so the rest of the distance takes a full
    // window: 0.25 to 1 over 100 ms moves 0.075 per 10 ms.
    start = value;
    target = targetValue;
    window = windowMs;
    setWaitTime (waitMs);
    waitElapsed = 0.0f;
    waiting = waitTime > 0.0f;
    finished = value == target;
}

void KX_LinearFade::advanceWait (float elapsedMs) noexcept
{
    waitElapsed += elapsedMs;
    if (waitElapsed >= waitTime)
    {
        waiting = false;
        waitElapsed = waitTime;
    }
}

void KX_LinearFade::advanceRamp (float elapsedMs) noexcept
{
    // A window of 0 or less has no slope: the fade is over at once, at its target.
    if (! (window > 0.0f))
    {
        step = target - value;
        value = target;
        finished = true;
        return;
    }
    calcDelta (elapsedMs);
    value += step;
    checkFadeFinished();
}

void KX_LinearFade::calcDelta (float elapsedMs) noexcept
{
    step = window > 0.0f ? (target - start) * elapsedMs / window : target - value;
}

bool KX_LinearFade::checkFadeFinished() noexcept
{
    // Equal start and target end at once; otherwise an overshoot is clamped, so 0.95 + 0.075 stops
    // at 1.
    if (target == start)
        finished = true;
    else if ((target > start && value >= target) || (target < start && value <= target))
    {
        value = target;
        finished = true;
    }
    else
        finished = false;
    return finished;
}

void KX_LinearFade::finish() noexcept
{
    value = target;
    finished = true;
}

void KX_LinearFade::resetTo (float v) noexcept
{
    value = v;
    finished = true;
}

void KX_LinearFade::reverse() noexcept
{
    // At the target, an unfinished fade turns back toward its old start, while a finished one
    // stays. Otherwise the target is kept and the ramp restarts, without a wait, from the current
    // value.
    if (value == target)
    {
        if (finished)
            return;
        target = start;
    }
    start = value;
    finished = false;
    waiting = false;
}
