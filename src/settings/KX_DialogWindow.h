#pragma once

#include "lookandfeel/LookAndFeelOverlay.h"

#include <functional>

/** The desktop window of the settings dialog and the shortcut editor: its own title bar in the
    overlay style with a close button only, a fixed size from its content, modal, always on
    top and without a taskbar entry. It follows its owner (the editor) on screen and closes when
    the owner stops showing. It never deletes itself; its creator keeps and deletes it. The
    content is not owned unless the creator hands it over with setContentOwned. Message thread
    only. */
class KX_DialogWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    /** Builds, shows and makes modal the window, centred on `owner` (or the screen without one).
        `onClose` (may be empty) runs once when the window closes. */
    KX_DialogWindow (const juce::String& title, juce::Component* content, juce::Component* owner, float scale,
                     std::function<void()> onClose);
    ~KX_DialogWindow() override;

    int getDesktopWindowStyleFlags() const override;
    /** Leaves the modal state, runs `onClose` and hides the window. A closed window stays
        hidden; a second close does nothing. */
    void closeButtonPressed() override;

    bool isClosed() const noexcept { return closed; }

    /** How often the window looks for its owner's moves, in milliseconds. */
    static constexpr int followIntervalMs = 30;

private:
    void timerCallback() override;

    juce::Component* owner = nullptr;
    juce::Point<int> lastOwnerPosition;
    std::function<void()> onClose;
    LookAndFeelOverlay lookAndFeel;
    bool closed = false;
};
