#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A tip in a desktop window of its own beside its target, which never takes the mouse. The
    window is see-through around the tip's bubble, with a pointer and a shadow in its margin,
    only where a compositor blends windows: without one, a see-through window's unpainted pixels
    show black, so there the window is the bubble alone, opaque, at the same place. A tip made
    fully transparent stays present but keeps its window off the screen, since a Linux window
    ignores its alpha. Message thread only. */
class TipWindow : public juce::Component
{
public:
    TipWindow();

    /** Whether the window is see-through around the bubble; by default only where the desktop
        can blend windows. Set it before the tip goes on the desktop. */
    void setSeeThrough (bool shouldBeSeeThrough);
    bool isSeeThrough() const noexcept { return seeThrough; }

    void setVisible (bool shouldBeVisible) override;

protected:
    void alphaChanged() override;

private:
    /** Shows the window while the tip is visible and not fully transparent. */
    void updateWindow();

    bool seeThrough = juce::Desktop::canUseSemiTransparentWindows();
};
