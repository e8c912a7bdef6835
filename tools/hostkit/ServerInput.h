#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::host
{

/** The pointer and the keyboard focus moved by the X server itself (the XTest extension), as a
    user's mouse moves them: the server picks the window under the pointer, so a window on top
    takes what a user's click would give it, and the windows get their enter, leave and focus
    events as on a desktop. The events sent to one window (HostedEditor::click) skip all that.
    Every call lets the message loop run briefly afterwards. Message thread; needs an X display
    with XTest (Xvfb has it). */
class ServerInput
{
public:
    ServerInput();
    ~ServerInput();

    /** Whether the display could be opened and has XTest. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** Moves the pointer to a screen position in `steps` equal steps from where it is. */
    void moveTo (juce::Point<int> screenPosition, int steps = 1);
    /** Presses or releases a button (1 left, 3 right) where the pointer is. */
    void press (int button = 1);
    void release (int button = 1);
    /** Moves there, then presses and releases the left button. */
    void click (juce::Point<int> screenPosition);
    /** Presses the left button at `from`, moves to `to` in `steps` steps and releases it there. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);
    /** Moves to `to` in `steps` steps and presses the left button there with no pause for the
        message loop in between, as a busy process finds a user's quick move and press waiting
        together when it next reads its input; then lets the loop run and releases. */
    void clickRightAfterMoving (juce::Point<int> to, int steps);

    /** Presses and releases a key (an X keysym, such as XK_Escape) for the window that has the
        keyboard focus. */
    void key (unsigned long keysym);
    /** Types text of printable ASCII characters that need no Shift (lower-case letters, digits,
        '.'), a key per character. */
    void type (const juce::String& text);

    /** Gives the keyboard focus to a window (a peer's native handle), as a window manager does
        on a click; null leaves no window focused. */
    void focus (void* nativeWindow);

    /** The pointer's position on the screen as the server has it. */
    juce::Point<int> pointerPosition() const;

private:
    void settle();

    void* display = nullptr;
};

/** A plain X window such as a host makes to embed a module's editor in: no toolkit of its own,
    at a given place on the screen, shown while it exists. Message thread; needs an X display. */
class HostFrame
{
public:
    explicit HostFrame (juce::Rectangle<int> screenBounds);
    ~HostFrame();

    /** The window to embed into (ComponentPeer's parent handle); null without a display. */
    void* getNativeHandle() const noexcept;
    /** Moves the frame on the screen, as a host moves its window. */
    void moveTo (juce::Point<int> screenPosition);

private:
    void* display = nullptr;
    unsigned long window = 0;
};

} // namespace orvel::host
