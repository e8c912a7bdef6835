#pragma once

#include <string>

/** Moves one float along a straight line from start to target within a window in ms,
    optionally after a wait. It has no clock: its owner advances it with the ms elapsed since
    the previous call. The value never passes the target. */
class KX_LinearFade
{
public:
    KX_LinearFade() = default;

    /** Down: 1 to 0, else 0 to 1. Nothing else changes. */
    void setDirection (bool down) noexcept;
    void setRange (float startValue, float targetValue) noexcept;
    void setWindow (float ms) noexcept { window = ms; }
    /** A negative (or NaN) wait means none. */
    void setWaitTime (float ms) noexcept;
    /** Sets range, window and wait without starting; value and state stay. */
    void configure (float startValue, float targetValue, float windowMs, float waitMs) noexcept;

    /** Starts from the start value, waiting first when the wait is positive. */
    void begin() noexcept;
    void restart() noexcept { begin(); }
    /** Sets range, window and wait, then begins. */
    void beginFade (float startValue, float targetValue, float windowMs, float waitMs) noexcept;
    /** Continues from the current value towards a new target; finished at once when the
        value already is the target. */
    void retarget (float targetValue, float windowMs, float waitMs) noexcept;

    /** Advances by elapsed ms (the wait first) and returns the value. Audio thread safe:
        a few float operations. */
    float update (float elapsedMs) noexcept
    {
        if (waiting)
            advanceWait (elapsedMs);
        else if (! finished)
            advanceRamp (elapsedMs);
        return value;
    }

    /** Jumps to the target and finishes. */
    void finish() noexcept;
    /** Finishes where the value stands. */
    void stop() noexcept { finished = true; }
    /** Sets the value and finishes. */
    void resetTo (float v) noexcept;
    /** Turns the fade round: back towards the old start when it was running at its target,
        else on from the current value towards the target. */
    void reverse() noexcept;

    /** Where a fade stands: what update changes. */
    struct Position
    {
        float value, step, waitElapsed;
        bool finished, waiting;
    };
    Position getPosition() const noexcept { return {value, step, waitElapsed, finished, waiting}; }
    /** Returns to a position taken from this fade with its settings unchanged since. */
    void setPosition (const Position& p) noexcept
    {
        value = p.value;
        step = p.step;
        waitElapsed = p.waitElapsed;
        finished = p.finished;
        waiting = p.waiting;
    }

    float getValue() const noexcept { return value; }
    /** Moves the value only; a running fade continues from it with its old slope. */
    void setValue (float v) noexcept { value = v; }
    void setName (const std::string& newName) { name = newName; }
    bool isFinished() const noexcept { return finished; }
    bool isWaiting() const noexcept { return waiting; }
    /** True once a positive window is set. */
    bool isConfigured() const noexcept { return window > 0.0f; }
    /** Computes the step for elapsed ms without applying it. */
    void calcDelta (float elapsedMs) noexcept;
    float getStep() const noexcept { return step; }
    /** Applies the finish test to the current value; true when finished. */
    bool checkFadeFinished() noexcept;

protected:
    /** Counts elapsed ms against the wait; the value does not move in the call that ends it. */
    void advanceWait (float elapsedMs) noexcept;
    /** Moves the value by elapsed ms along the ramp and applies the finish test. */
    void advanceRamp (float elapsedMs) noexcept;

    bool finished = true;
    bool waiting = false;
    float value = 0.0f;
    float step = 0.0f;
    float start = 0.0f;
    float target = 0.0f;
    float window = -1.0f;
    float waitTime = 0.0f;
    float waitElapsed = 0.0f;
    std::string name;
};
