#include "WindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

namespace orvel::host
{
namespace
{
    constexpr auto selectionPrefix = "WM_S";

    /** The 32-bit items of a window's property of the given type; empty when it has none. */
    std::vector<unsigned long> propertyItems (Display* display, Window window, const char* name, Atom wanted)
    {
        std::vector<unsigned long> items;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 4096, False, wanted, &type,
                                &format, &count, &after, &data) == Success &&
            data != nullptr)
        {
            if (format == 32 && (wanted == AnyPropertyType || type == wanted))
                items.assign (reinterpret_cast<const unsigned long*> (data),
                              reinterpret_cast<const unsigned long*> (data) + count);
            XFree (data);
        }
        return items;
    }

    /** The window a program made within a window manager's frame: the one the manager marked
        with WM_STATE (as xprop finds it); None where there is no frame. */
    Window clientWithin (Display* display, Window window)
    {
        if (! propertyItems (display, window, "WM_STATE", AnyPropertyType).empty())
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

    /** What `read` finds on the current display; empty without one. */
    std::vector<unsigned long> readDisplay (const std::function<std::vector<unsigned long> (Display*)>& read)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};
        auto result = read (display);
        XCloseDisplay (display);
        return result;
    }
} // namespace

// With a HOME without an openbox folder (the tests run with a fresh one) it takes its built-in
// settings. The X server puts the managed windows back on the root window when it ends.
WindowManager::WindowManager() : process ({"openbox"}, selectionPrefix) {}

bool WindowManager::isActive()
{
    return ScreenManagerProcess::isActive (selectionPrefix);
}

std::vector<unsigned long> serverStackingOrder()
{
    return readDisplay (
        [] (Display* display)
        {
            std::vector<unsigned long> order;
            Window rootReturn = None, parent = None, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parent, &children, &count) == 0)
                return order;
            for (unsigned int i = 0; i < count; ++i)
            {
                const auto client = clientWithin (display, children[i]);
                order.push_back (client != None ? client : children[i]);
            }
            if (children != nullptr)
                XFree (children);
            return order;
        });
}

std::vector<unsigned long> managerStackingOrder()
{
    return readDisplay (
        [] (Display* display)
        { return propertyItems (display, DefaultRootWindow (display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW); });
}

} // namespace orvel::host
