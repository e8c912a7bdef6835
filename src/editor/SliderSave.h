#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Saves a slider's value once per gesture, not at each step: while the slider is dragged the
    latest save is held and run once the drag has ended, after any steps still queued on the
    message thread; outside a drag a save runs at once. A failure is told once: when the drag's
    save fails, or outside a drag at once, a further one only after a save succeeded or a new
    drag began. Message thread only. */
class SliderSave : private juce::AsyncUpdater
{
public:
    using Save = std::function<juce::Result()>;
    using Tell = std::function<void (const juce::Result&)>;

    /** Gives the attached slider's drag handlers back, so a slider that outlives this (a drag
        its destruction ends) no longer reaches it, and runs a save still held for a drag. */
    ~SliderSave() override;

    /** Takes over the slider's onDragStart and onDragEnd until this is destroyed. */
    void attach (juce::Slider& slider, Tell tellFailure);
    /** The slider's value changed: save runs now, or when the drag ends. */
    void changed (Save save);

private:
    void handleAsyncUpdate() override;
    void run (const Save& save);

    juce::Component::SafePointer<juce::Slider> attached;
    Tell tell;
    Save pending;
    int drags = 0, ended = 0;
    bool told = false;
};
