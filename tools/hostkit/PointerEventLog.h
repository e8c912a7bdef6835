#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvel::host
{

/** What the X server hands to the windows of the display's clients (the RECORD extension): pointer
    presses, releases, motion, entering and leaving, focus changes, maps, unmaps and moves, with the
    window that got each, its place and the server's time. After a click that was not acted on it
    tells whether the server gave the click to the window meant, and where in it. Message thread;
    needs an X display with RECORD (Xvfb has it). */
class PointerEventLog
{
public:
    PointerEventLog();
    ~PointerEventLog();
    PointerEventLog (const PointerEventLog&) = delete;
    PointerEventLog& operator= (const PointerEventLog&) = delete;

    /** Whether the display could be opened and records. */
    bool isAvailable() const noexcept { return context != 0; }

    /** Forgets what was handed out so far. */
    void clear();
    /** What was handed out since the last clear, one line each, the top-level windows of this
        process named by their titles. */
    juce::String describe();

    /** One event as the server handed it out. */
    struct Event
    {
        unsigned long client = 0; // the resource base of the client that got it
        int type = 0;
        int detail = 0; // the button, or the mode of a focus change
        unsigned long time = 0;
        unsigned long window = 0;
        int x = 0, y = 0; // in the window
        int rootX = 0, rootY = 0, width = 0, height = 0;
        int state = 0;
    };

private:
    void drain();

    void* control = nullptr;
    void* data = nullptr;
    unsigned long context = 0;
    std::vector<Event> events;
};

} // namespace orvel::host
