#pragma once

#include "WaitLimit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace orvel::host
{

/** A module's editor opened in a desktop window of its own, as a DAW shows it, with the means to
    look at it and to use it: the window's pixels as the X server shows them (the module paints
    into its own embedded window, so a component snapshot of the host side would be empty), and
    mouse clicks and key presses sent to the module's window. Message thread only; needs an X
    display (Xvfb in tests). */
class HostedEditor : private juce::ComponentListener
{
public:
    /** Opens the processor's editor; null, with `error` set, when the module has none or there
        is no display. */
    static std::unique_ptr<HostedEditor> open (juce::AudioPluginInstance& processor, juce::String& error);
    /** Closes the window and deletes the editor, as a host does when the user closes it. */
    ~HostedEditor() override;

    /** Runs the message loop for `ms` milliseconds (the module's editor works through it). */
    static void pump (int ms);
    /** Runs the message loop until `condition` holds or `timeoutMs` has passed (by default the
        limit of a wait for something that will happen); the result is the condition's last value. */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs());

    /** Mapped top-level windows of this process on the display (with `mappedOnly` false, the
        hidden ones too): an editor that leaves a window behind shows up here. -1 without a
        display. */
    static int countTopLevelWindows (bool mappedOnly = true);
    /** The same windows by their X ids, bottom to top; empty without a display. */
    static std::vector<unsigned long> topLevelWindows();
    /** A left click at a point of one of those windows (a dialog the module opened). */
    static bool clickTopLevelWindow (unsigned long window, juce::Point<int> position);
    /** The size of one of those windows; empty when it is gone. */
    static juce::Rectangle<int> topLevelWindowSize (unsigned long window);
    /** Where on the screen a mapped top-level window of this process with that title is; empty
        when there is none (or no display). */
    static juce::Rectangle<int> findTopLevelWindow (const juce::String& title);
    /** One of this process's top-level windows as the X server has it. */
    struct TopLevelWindow
    {
        unsigned long id = 0;
        juce::String title;
        /** On the screen. */
        juce::Rectangle<int> bounds;
        bool mapped = false;
    };
    /** All of this process's top-level windows, hidden ones too, bottom to top; empty without a
        display. */
    static std::vector<TopLevelWindow> listTopLevelWindows();
    /** The same as text, a line each, top first. */
    static juce::String describeTopLevelWindows();

    /** The size of the display's screen; empty without a display. */
    static juce::Rectangle<int> screenSize();

    /** The screen's pixels in an area (screen coordinates, cut to the screen) as the X server
        shows them: every window in it as a display without a compositor puts it together.
        Invalid without a display or when nothing of the area is on the screen. */
    static juce::Image captureScreen (juce::Rectangle<int> area);

    /** Moves the host's window to a place on the screen, as the user drags it; windows that
        overlap hide each other's pixels from capture(). */
    void moveTo (juce::Point<int> screenPosition);

    /** The editor's size in pixels as the host sees it. */
    juce::Rectangle<int> getBounds() const;
    /** Where the host's window is on the screen. */
    juce::Rectangle<int> getScreenBounds() const;
    /** The window's pixels; an invalid image when they cannot be read, as when the window does
        not fit on the display (run Xvfb with a screen large enough, e.g. 1920x1080). */
    juce::Image capture() const;

    /** A click (press and release) at a point of the editor, with the left or right button. */
    bool click (juce::Point<int> position, bool rightButton);
    /** A key press and release, by X key symbol (XK_Down, XK_Return, ...). */
    bool pressKey (unsigned long keySymbol);

private:
    HostedEditor() = default;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    /** The module's own window inside ours: the innermost window that covers the editor. */
    unsigned long findModuleWindow() const;

    struct Window;
    std::unique_ptr<Window> window;
    void* display = nullptr;
};

} // namespace orvel::host
