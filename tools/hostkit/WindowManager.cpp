#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvel::host
{
namespace
{
    constexpr int waitStepMs = 10;
    constexpr int waitLimitMs = 5000;

    /** A window manager owns the screen's WM_S<n> selection while it runs (ICCCM). */
    bool selectionOwned (Display* display)
    {
        const auto name = "WM_S" + juce::String (DefaultScreen (display));
        return XGetSelectionOwner (display, XInternAtom (display, name.toRawUTF8(), False)) != None;
    }

    /** Waits until a window manager owns the selection, or until none does. */
    bool waitForSelection (bool owned)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        bool reached = selectionOwned (display) == owned;
        for (int waited = 0; waited < waitLimitMs && ! reached; waited += waitStepMs)
        {
            juce::Thread::sleep (waitStepMs);
            reached = selectionOwned (display) == owned;
        }
        XCloseDisplay (display);
        return reached;
    }

    bool hasWmState (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty (display, window, XInternAtom (display, "WM_STATE", False), 0, 0, False,
                                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                           type != None;
        if (data != nullptr)
            XFree (data);
        return found;
    }

    /** The window a program made within a window manager's frame: the one the manager marked
        with WM_STATE (as xprop finds it); the window itself where there is no frame. */
    Window clientWithin (Display* display, Window window)
    {
        if (hasWmState (display, window))
            return window;
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &rootReturn, &parent, &children, &count) == 0)
            return None;
        Window found = None;
        for (unsigned int i = 0; i < count && found == None; ++i)
            found = clientWithin (display, children[i]);
        if (children != nullptr)
            XFree (children);
        return found;
    }
} // namespace

WindowManager::WindowManager()
{
    if (isActive())
        return;
    // The default settings: a HOME without an openbox folder (the tests run with a fresh one)
    // gives the built-in ones.
    if (! process.start (juce::StringArray{"openbox"}, 0))
        return;
    running = waitForSelection (true) && process.isRunning();
    if (! running)
        process.kill();
}

WindowManager::~WindowManager()
{
    if (! running)
        return;
    // The X server puts the managed windows back on the root window when the manager's
    // connection closes (they are in its save-set).
    process.kill();
    process.waitForProcessToFinish (waitLimitMs);
    waitForSelection (false);
}

bool WindowManager::isActive()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool owned = selectionOwned (display);
    XCloseDisplay (display);
    return owned;
}

std::vector<unsigned long> serverStackingOrder()
{
    std::vector<unsigned long> order;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return order;
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            const auto client = clientWithin (display, children[i]);
            order.push_back (client != None ? client : children[i]);
        }
        if (children != nullptr)
            XFree (children);
    }
    XCloseDisplay (display);
    return order;
}

std::vector<unsigned long> managerStackingOrder()
{
    std::vector<unsigned long> order;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return order;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, DefaultRootWindow (display),
                            XInternAtom (display, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False, XA_WINDOW, &type,
                            &format, &count, &after, &data) == Success &&
        data != nullptr)
    {
        if (type == XA_WINDOW && format == 32)
        {
            const auto* windows = reinterpret_cast<const Window*> (data);
            order.assign (windows, windows + count);
        }
        XFree (data);
    }
    XCloseDisplay (display);
    return order;
}

} // namespace orvel::host
