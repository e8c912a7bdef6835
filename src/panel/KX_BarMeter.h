#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small self-animating bar for a value in 0..1 (the panel's gain reduction) with a held
    peak mark. Fed about 60 times a second; when the feed stops it decays by itself.
    Message thread only. */
class KX_BarMeter : public juce::Component, public juce::Timer
{
public:
    /** The side the bar grows from. */
    enum Orientation
    {
        bottomUp = 0,
        leftToRight = 1,
        topDown = 2,
        rightToLeft = 3
    };

    KX_BarMeter();
    ~KX_BarMeter() override;

    /** Feeds a value, clamped to 0..1, and repaints. */
    void setValue (float v);
    void setOrientation (int o) noexcept { orientation = o; }
    void setColor (juce::Colour c) noexcept { colour = c; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** One 60 Hz tick: after two ticks without a feed the value decays by 15 % per tick. */
    void timerCallback() override;

    /** Runs one hold step with the current value and repaints. */
    void updateValuesHold();
    /** Clears value, bar, peak and hold count and repaints. */
    void resetValuesHold();
    /** Draws the bar for length a, as paint does. */
    void drawBar (juce::Graphics& g, float a);
    /** Draws the peak mark at p, as paint does. */
    void drawMark (juce::Graphics& g, float p);

    float getValue() const noexcept { return value; }
    float getBar() const noexcept { return bar; }
    float getPeak() const noexcept { return peak; }

    static constexpr int timerHz = 60;
    static constexpr int peakHoldSteps = 10;
    static constexpr float peakFallPerStep = 0.01f;
    static constexpr float barFallPerStep = 0.1f;
    static constexpr float idleDecay = 0.85f;
    static constexpr int idleTicksKept = 2;

private:
    void holdStep (float c) noexcept;

    juce::Rectangle<float> size;
    juce::Colour colour{0xffff0000u};
    int orientation = bottomUp;
    float value = 0.0f;
    float bar = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
    int idleTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_BarMeter)
};
