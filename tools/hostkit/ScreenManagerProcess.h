#pragma once

#include <juce_core/juce_core.h>

namespace orvel::host
{

/** A manager program on the current DISPLAY (a compositing manager, a window manager) while the
    object lives. Such a program announces itself by owning a selection of the screen
    (<prefix><screen number>, as _NET_WM_CM_S0 or WM_S0): starting waits until it owns it, ending
    waits until it is free again. Message thread. */
class ScreenManagerProcess
{
public:
    /** Starts the command unless a manager of the kind already runs; isRunning() tells whether
        it came up and owns the selection. */
    ScreenManagerProcess (const juce::StringArray& command, const juce::String& selectionPrefix);
    /** Stops the program it started and waits until the selection is free. */
    ~ScreenManagerProcess();

    bool isRunning() const noexcept { return running; }

    /** Whether a program owns the current display's selection of that prefix. */
    static bool isActive (const juce::String& selectionPrefix);

private:
    juce::ChildProcess process;
    juce::String prefix;
    bool running = false;
};

} // namespace orvel::host
