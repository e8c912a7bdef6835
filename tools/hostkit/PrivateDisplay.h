#pragma once

#include <juce_core/juce_core.h>

namespace orvel::host
{

/** An X server of the caller's own (Xvfb) for windows that must not meet other programs' windows:
    on a shared display another program can take the keyboard focus, and JUCE closes an open
    menu when its process loses the focus. Starting it points DISPLAY at the new server for
    everything this process (and its children) opens afterwards; it must come before the
    process's first window. Message thread. */
class PrivateDisplay
{
public:
    /** Starts Xvfb with one screen of the given size; isRunning() tells whether it came up. */
    PrivateDisplay (int width, int height);
    /** Lets the server go (it ends with its last client) and puts the previous DISPLAY back. */
    ~PrivateDisplay();

    bool isRunning() const noexcept { return running; }
    const juce::String& getName() const noexcept { return name; }

private:
    juce::ChildProcess server;
    juce::String name, previous;
    void* keepAlive = nullptr;
    bool hadPrevious = false;
    bool running = false;
};

} // namespace orvel::host
