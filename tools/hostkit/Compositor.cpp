#include "Compositor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace orvel::host
{
namespace
{
    constexpr auto selectionPrefix = "_NET_WM_CM_S";
} // namespace

// Without -c or -s: windows are blended by their alpha, and nothing else (no shadows, no fading)
// changes what a window shows.
Compositor::Compositor() : process ({"xcompmgr"}, selectionPrefix) {}

bool Compositor::isActive()
{
    return ScreenManagerProcess::isActive (selectionPrefix);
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
