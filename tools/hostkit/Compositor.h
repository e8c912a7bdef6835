#pragma once

#include "ScreenManagerProcess.h"

namespace orvel::host
{

/** A compositing manager (xcompmgr, without shadows) on the current DISPLAY while the object
    lives, as most Linux desktops run one: windows with an alpha channel are blended with what is
    behind them. Starting it waits until it owns the screen's _NET_WM_CM_S0 selection, which is
    what a program asks before it draws see-through windows; ending it waits until the
    selection is free again. Message thread. */
class Compositor
{
public:
    /** Starts xcompmgr; isRunning() tells whether it came up and owns the selection. Ending
        stops it and waits until the screen has no compositing manager. */
    Compositor();

    bool isRunning() const noexcept { return process.isRunning(); }

    /** Whether a compositing manager owns the current display's selection. */
    static bool isActive();

private:
    ScreenManagerProcess process;
};

/** The name of the first type in a window's _NET_WM_WINDOW_TYPE, as a window manager reads it
    (such as "_NET_WM_WINDOW_TYPE_NORMAL"); empty when it has none. */
juce::String windowTypeOf (unsigned long window);

} // namespace orvel::host
