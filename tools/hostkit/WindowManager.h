#pragma once

#include "ScreenManagerProcess.h"

#include <vector>

namespace orvel::host
{

/** A window manager (openbox, with its default settings) on the current DISPLAY while the object
    lives, as a desktop runs one: it puts each top-level window into a frame of its own and
    carries out the restacking that programs ask for as it sees fit. Starting it waits until it
    owns the screen's WM_S0 selection (ICCCM); ending it waits until the selection is free, and the
    X server has put the windows back on the root window. Message thread. */
class WindowManager
{
public:
    /** Starts openbox; isRunning() tells whether it came up. Ending stops it and waits until
        the screen has no window manager. */
    WindowManager();

    bool isRunning() const noexcept { return process.isRunning(); }

    /** Whether a window manager has announced itself on the current display. */
    static bool isActive();

private:
    ScreenManagerProcess process;
};

/** The top-level windows of the current display as the X server stacks them, bottom first, each
    given by the window its program made (a window manager's frame stands for the window inside
    it). */
std::vector<unsigned long> serverStackingOrder();

/** The windows a window manager lists in _NET_CLIENT_LIST_STACKING, bottom first; empty without
    one. */
std::vector<unsigned long> managerStackingOrder();

} // namespace orvel::host
