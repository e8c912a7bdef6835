#pragma once

#include "dsp/KX_LinearFade.h"

#include <juce_events/juce_events.h>

#include <functional>

/** A linear fade driven by a message-thread timer: each tick advances it by 1000 / rate ms,
    reports the value to onValue and, on reaching the target, stops the timer and calls
    onFinished. Message thread only. */
class KX_LinearFade_Timer : public juce::Timer, public KX_LinearFade
{
public:
    KX_LinearFade_Timer() = default;
    ~KX_LinearFade_Timer() override;

    /** Fades from start to target over windowMs after waitMs, ticking at rateHz. When start
        equals target the value jumps there, the timer stops and no callback is called. */
    void startTimedFade (float startValue, float targetValue, float windowMs, float waitMs, int rateHz);
    /** Fades from the current value to target; finished at once, without callbacks, when the
        value already is the target. */
    void retargetTimedFade (float targetValue, float windowMs, float waitMs, int rateHz);
    /** Stops ticking; value and state stay. */
    void stopTimedFade() { stopTimer(); }

    /** One tick. */
    void timerCallback() override;

    int getRate() const noexcept { return rate; }

    std::function<void()> onFinished;
    std::function<void (float)> onValue;

private:
    void runOrStop();

    static constexpr int defaultRateHz = 60;
    int rate = defaultRateHz;
};
