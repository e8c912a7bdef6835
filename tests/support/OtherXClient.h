#pragma once

// Another program on the test's X server, and an X error handler as a host installs its own:
// windows another program makes or destroys come and go without the product's say, and an X
// error that reaches a host's handler may end the host.

#include <memory>
#include <string>
#include <vector>

namespace orvel::test
{
/** A connection of its own to the current display, as another program has. Any window may be
    destroyed through it, the product's too. One thread at a time. */
class OtherXClient
{
public:
    OtherXClient();
    ~OtherXClient();

    bool isConnected() const noexcept { return display != nullptr; }
    /** A shown top-level window, framed by a window manager if one runs; 0 without a display. */
    unsigned long makeWindow (int x, int y, int width, int height);
    /** A shown top-level window with `depth` windows nested in it, the deepest given the keyboard
        focus; returns the top-level one. */
    unsigned long makeFocusedChain (int depth);
    /** Destroys a window and its children, and waits until the server has. */
    void destroy (unsigned long window);
    /** Sends a left click (press and release) at a point of a window, and waits until the server
        has passed it on to the window's owner. */
    void click (unsigned long window, int x, int y);

    /** What the owner of a selection sent when asked for it: whether it answered yet, whether it
        refused, and the property it wrote (its type's name, its format and its bytes). */
    struct SelectionAnswer
    {
        bool answered = false;
        bool refused = false;
        std::string type;
        int format = 0;
        std::string bytes;
    };
    /** Asks the owner of a selection ("CLIPBOARD") for it as target ("UTF8_STRING"), as a program
        pasting it does; the answer comes when the owner's event loop runs. */
    void askForSelection (const char* selection, const char* target);
    /** The answer to the last question, without waiting: not answered while none came. */
    SelectionAnswer selectionAnswer();

private:
    void* display = nullptr;
    unsigned long requestor = 0;
};

/** While it lives, the process-wide X error handler, as a host installs its own: it records each
    error it gets, from any display and thread. One at a time. */
class HostXErrorHandler
{
public:
    HostXErrorHandler();
    ~HostXErrorHandler();

    /** The errors recorded so far, each as "error <code> for request <major>.<minor>". */
    std::vector<std::string> errors() const;
    /** Whether the process's handler is still this one. */
    bool isInstalled() const;

private:
    void* replaced = nullptr;
};

/** A host's toolkit at work on a thread of its own, on a connection of its own, with error traps
    as GTK 3's: its own handler set around each request of its that fails (thousands a second),
    the handler it replaced put back afterwards, and an error it does not own passed on to that
    one. Now and then a request of its fails outside a trap: that error is the process handler's.
    One at a time. */
class ToolkitErrorTraps
{
public:
    ToolkitErrorTraps();
    ~ToolkitErrorTraps();

    struct Counts
    {
        int trapped = 0;   // its requests that failed inside a trap
        int kept = 0;      // errors its handler took as those requests'
        int passedOn = 0;  // errors its handler got that were not its own
        int untrapped = 0; // its requests that failed outside a trap, each "error 12 for request 82.0"
    };

    /** Stops the thread; what it did. */
    Counts stop();

private:
    struct Thread;
    std::unique_ptr<Thread> thread;
};
} // namespace orvel::test
