#pragma once

#include "editor/TipWindow.h"
#include "lookandfeel/LfBubbleTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The white bubble of the older hover help, shown in its own desktop window beside its
    target: a bold title and a word-wrapped body with a pointer toward the target. The owning
    overlay writes the public fields, sizes the body and places the window. Message thread
    only. */
class DynamicHelpTip : public TipWindow
{
public:
    DynamicHelpTip();
    ~DynamicHelpTip() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** The bubble's screen rectangle for the current target, side, body size and scale; it
        lies on the displays' user areas whenever a placement beside or on the target does.
        Also places `body` inside the window and records `screenOverlap`. */
    juce::Rectangle<int> getBubbleBounds();

    /** The tip window's screen rectangle: the bubble plus, when the window is see-through, the
        margin that holds the pointer. */
    juce::Rectangle<int> getWindowBounds();

    /** How far the rectangle must move to stay on the display areas it overlaps. */
    juce::Point<int> getScreenOverlap (const juce::Rectangle<int>& r) const;

    /** `side`, or the side chosen from where the target sits in the editor when it is -1. */
    int getArrowPosition() const;

    /** v × scale, rounded to whole pixels. */
    int R (float v) const noexcept { return (int) std::floor (v * scale + 0.5f); }

    juce::Point<int> screenOverlap;
    LfBubbleTextEditor lookAndFeel;
    juce::TextEditor body;
    juce::String title;
    juce::String unused;
    /** -1 automatic, 0 below, 1 left, 2 above, 3 right, 4 below the target's centre. */
    int side = -1;
    /** In screen coordinates. */
    juce::Rectangle<int> targetBounds;
    /** The bubble's width limit in unscaled pixels. */
    int width = 300;
    juce::Component* owner = nullptr;
    /** The overlay's scale times its host scale factor. */
    float scale = 1.0f;

private:
    juce::Rectangle<int> placeOnSide (int s, int w, int h) const;
    /** How much further in the window starts than a see-through one, whose layout the texts use. */
    int inset() const noexcept { return isSeeThrough() ? 0 : R (14); }
    void paintTitle (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpTip)
};
