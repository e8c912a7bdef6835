#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells a failed save of a slider's value once per gesture, not at each step: while the slider
    is dragged the latest failure is held and told when the drag ends (nothing when the last save
    succeeded); outside a drag a failure is told at once, and a further one only after a save
    succeeded or a new drag began (the steps of a drag may arrive after it ended). Message thread
    only. */
class SliderSaveReport
{
public:
    using Tell = std::function<void (const juce::Result&)>;

    /** Takes over the slider's onDragStart and onDragEnd; the slider must not outlive this. */
    void attach (juce::Slider& slider, Tell tellFailure);
    /** The outcome of one save of the slider's value. */
    void saved (const juce::Result& result);

private:
    void dragEnded();

    Tell tell;
    juce::Result held = juce::Result::ok();
    bool dragging = false;
    bool told = false;
};
