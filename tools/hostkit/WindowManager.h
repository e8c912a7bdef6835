#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvel::host
{

/** A window manager (openbox, with its default settings) on the current DISPLAY while the object
    lives, as a desktop runs one: it puts each top-level window into a frame of its own and
    carries out the restacking that programs ask for as it sees fit. Starting it waits until it
    has announced itself on the root window (_NET_SUPPORTING_WM_CHECK); ending it waits until that
    is gone and the windows are back on the root window. Message thread. */
class WindowManager
{
public:
    /** Starts openbox; isRunning() tells whether it came up. */
    WindowManager();
    /** Stops it and waits until the screen has no window manager. */
    ~WindowManager();

    bool isRunning() const noexcept { return running; }

    /** Whether a window manager has announced itself on the current display. */
    static bool isActive();

private:
    juce::ChildProcess process;
    bool running = false;
};

/** The top-level windows of the current display as the X server stacks them, bottom first, each
    given by the window its program made (a window manager's frame stands for the window inside
    it). */
std::vector<unsigned long> serverStackingOrder();

/** The windows a window manager lists in _NET_CLIENT_LIST_STACKING, bottom first; empty without
    one. */
std::vector<unsigned long> managerStackingOrder();

} // namespace orvel::host
