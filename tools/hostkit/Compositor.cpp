#include "Compositor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvel::host
{
namespace
{
    constexpr int waitStepMs = 10;
    constexpr int waitLimitMs = 5000;

    bool selectionOwned (Display* display)
    {
        const auto name = "_NET_WM_CM_S" + juce::String (DefaultScreen (display));
        return XGetSelectionOwner (display, XInternAtom (display, name.toRawUTF8(), False)) != None;
    }

    /** Waits until a compositing manager owns the selection, or until none does. */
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
} // namespace

Compositor::Compositor()
{
    if (isActive())
        return;
    // Without -c or -s: windows are blended by their alpha, and nothing else (no shadows, no
    // fading) changes what a window shows.
    if (! process.start (juce::StringArray{"xcompmgr"}, 0))
        return;
    running = waitForSelection (true) && process.isRunning();
    if (! running)
        process.kill();
}

Compositor::~Compositor()
{
    if (! running)
        return;
    process.kill();
    process.waitForProcessToFinish (waitLimitMs);
    waitForSelection (false);
}

bool Compositor::isActive()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool owned = selectionOwned (display);
    XCloseDisplay (display);
    return owned;
}

juce::String windowTypeOf (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    juce::String name;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_WINDOW_TYPE", False), 0, 1, False, XA_ATOM,
                            &type, &format, &count, &after, &data) == Success &&
        data != nullptr)
    {
        if (type == XA_ATOM && format == 32 && count > 0)
            if (auto* atomName = XGetAtomName (display, *reinterpret_cast<Atom*> (data)))
            {
                name = atomName;
                XFree (atomName);
            }
        XFree (data);
    }
    XCloseDisplay (display);
    return name;
}

} // namespace orvel::host
