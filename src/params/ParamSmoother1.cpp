/*
 * Smooths values one step at a time: each SmoothParam1 follows a cubic curve from its current
 * value to a new target over smoothingTime × sampleRate steps. ParamSmoother1 owns a fixed row of
 * them and forwards each call by index. Changing the time or rate recomputes the step count, so a
 * move in progress keeps its curve but changes pace.
 */
#include "params/ParamSmoother1.h"

#include <algorithm>
#include <cmath>
#include <limits>

void SmoothParam1::setSmoothing (double seconds)
{
    smoothingTime = seconds;
    refresh();
}

void SmoothParam1::setSampleRate (double rate)
{
    sampleRate = rate;
    refresh();
}

void SmoothParam1::refresh()
{
    // Example: 0.1 s at 44100 Hz gives 4410 steps and a position step of 1/4410.
    stepCount = (int) std::ceil (smoothingTime * sampleRate);
    // A zero step count ends the next move at once.
    positionStep = stepCount != 0 ? 1.0 / (double) stepCount : std::numeric_limits<double>::infinity();
}

void SmoothParam1::setNewValue (double newTarget)
{
    if (newTarget == target)
        return;

    // Carrying the slope of an interrupted curve keeps the rate of change continuous, while a
    // fresh move starts flat.
    const double slope = active ? slopeAt (position) : 0.0;
    target = newTarget;
    active = true;
    position = 0.0;
    step = 0;

    const double p = currentValue;
    // Hermite form with d = target − start: the value at 1 is start + d and the slope at 1 is 0.
    // Example: 0 to 1 from rest gives c = 0, 0, 3, −2, so the midpoint is 0.5.
    c[0] = p;
    c[1] = slope;
    c[2] = 3.0 * (newTarget - p) - 2.0 * slope;
    c[3] = 2.0 * (p - newTarget) + slope;
}

void SmoothParam1::applySmoothing() noexcept
{
    if (! active)
        return;

    ++step;
    // The value is taken before the position advances, so the first call repeats the start value.
    // With 4410 steps, call 4411 lands exactly on the target.
    currentValue = valueAt (position);
    position += positionStep;

    if (step > stepCount)
    {
        currentValue = target;
        active = false;
    }
}

void SmoothParam1::reset() noexcept
{
    currentValue = target;
    active = false;
}

// Negative counts give an empty row.
ParamSmoother1::ParamSmoother1 (int n, double seconds)
    : params (std::make_unique<SmoothParam1[]> ((size_t) std::max (n, 0))), count (std::max (n, 0))
{
    // Each entry uses its default sample rate until setSampleRate runs.
    for (int i = 0; i < count; ++i)
        params[(size_t) i].setSmoothing (seconds);
}

void ParamSmoother1::pushParamChange (int index, double target)
{
    if (valid (index))
        params[(size_t) index].setNewValue (target);
}

void ParamSmoother1::applySmoothing() noexcept
{
    for (int i = 0; i < count; ++i)
        params[(size_t) i].applySmoothing();
}

void ParamSmoother1::reset() noexcept
{
    for (int i = 0; i < count; ++i)
        params[(size_t) i].reset();
}

void ParamSmoother1::setSampleRate (double rate)
{
    for (int i = 0; i < count; ++i)
        params[(size_t) i].setSampleRate (rate);
}

void ParamSmoother1::setCustomParamSmoothing (int index, double seconds)
{
    if (valid (index))
        params[(size_t) index].setSmoothing (seconds);
}

double ParamSmoother1::operator[] (int index) const noexcept
{
    return valid (index) ? params[(size_t) index].getCurrentValue() : 0.0;
}
