#pragma once

#include <memory>

/** One value moved towards new targets along cubic curves that keep the slope of an
    interrupted move and arrive with zero slope, so that repeated moves never kink. */
class SmoothParam1
{
public:
    SmoothParam1() { refresh(); }

    /** Duration of one move in seconds. */
    void setSmoothing (double seconds);
    /** Steps per second in Hz. */
    void setSampleRate (double rate);
    /** Recomputes the step count (time × rate, rounded up) and the position step. */
    void refresh();
    /** Starts a move towards target; nothing when it already is the target. */
    void setNewValue (double target);
    /** Advances an active move by one step; a move yields step count + 1 values. */
    void applySmoothing() noexcept;
    /** Ends any move at its target. */
    void reset() noexcept;

    double getCurrentValue() const noexcept { return currentValue; }
    double getTarget() const noexcept { return target; }
    bool isActive() const noexcept { return active; }
    int getStepCount() const noexcept { return stepCount; }

private:
    double slopeAt (double t) const noexcept { return c[1] + 2.0 * c[2] * t + 3.0 * c[3] * t * t; }
    double valueAt (double t) const noexcept { return c[0] + t * (c[1] + t * (c[2] + t * c[3])); }

    double smoothingTime = 0.1; // seconds
    double sampleRate = 44100.0;
    bool active = false;
    int step = 0;
    int stepCount = 4410;
    double position = 0.0;
    double positionStep = 1.0 / 4410.0;
    double c[4] = {0.0, 0.0, 0.0, 0.0};
    double currentValue = 0.0;
    double target = 0.0;
};

/** A row of SmoothParam1, one per parameter. Indices outside the row are ignored. */
class ParamSmoother1
{
public:
    ParamSmoother1 (int count, double seconds);

    void pushParamChange (int index, double target);
    void applySmoothing() noexcept;
    void reset() noexcept;
    void setSampleRate (double rate);
    void setCustomParamSmoothing (int index, double seconds);
    /** The current value of entry index, 0.0 outside the row. */
    double operator[] (int index) const noexcept;

    int size() const noexcept { return count; }

private:
    bool valid (int index) const noexcept { return index >= 0 && index < count; }

    std::unique_ptr<SmoothParam1[]> params;
    int count = 0;
};
