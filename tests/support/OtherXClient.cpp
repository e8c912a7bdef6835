// Kept apart from the tests: Xlib's macros clash with other headers.

#include "OtherXClient.h"

#include <X11/Xlib.h>

#include <mutex>

namespace orvel::test
{
namespace
{
    Display* xDisplay (void* d)
    {
        return static_cast<Display*> (d);
    }

    std::mutex recordedLock;
    std::vector<std::string> recorded;

    int recordError (Display*, XErrorEvent* e)
    {
        const std::lock_guard<std::mutex> lock (recordedLock);
        recorded.push_back ("error " + std::to_string (e->error_code) + " for request " +
                            std::to_string (e->request_code) + "." + std::to_string (e->minor_code));
        return 0;
    }
} // namespace

OtherXClient::OtherXClient() : display (XOpenDisplay (nullptr)) {}

OtherXClient::~OtherXClient()
{
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

unsigned long OtherXClient::makeWindow (int x, int y, int width, int height)
{
    if (display == nullptr)
        return 0;
    auto* d = xDisplay (display);
    const auto window = XCreateSimpleWindow (d, DefaultRootWindow (d), x, y, (unsigned int) width,
                                             (unsigned int) height, 0, 0, WhitePixel (d, DefaultScreen (d)));
    XSelectInput (d, window, StructureNotifyMask);
    XMapWindow (d, window);
    // A window manager maps it in its own time; until then nothing in it may take the focus.
    XEvent event;
    do
        XWindowEvent (d, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return window;
}

unsigned long OtherXClient::makeFocusedChain (int depth)
{
    const auto top = makeWindow (0, 0, 40 + depth, 40 + depth);
    if (top == 0)
        return 0;
    auto* d = xDisplay (display);
    auto deepest = top;
    for (int i = 0; i < depth; ++i)
    {
        deepest = XCreateSimpleWindow (d, deepest, 0, 0, (unsigned int) (40 + depth - i),
                                       (unsigned int) (40 + depth - i), 0, 0, 0);
        XMapWindow (d, deepest);
    }
    XSetInputFocus (d, deepest, RevertToParent, CurrentTime);
    XFlush (d);
    return top;
}

void OtherXClient::destroy (unsigned long window)
{
    if (display == nullptr)
        return;
    XDestroyWindow (xDisplay (display), window);
    XSync (xDisplay (display), False);
}

HostXErrorHandler::HostXErrorHandler()
{
    {
        const std::lock_guard<std::mutex> lock (recordedLock);
        recorded.clear();
    }
    replaced = reinterpret_cast<void*> (XSetErrorHandler (recordError));
}

HostXErrorHandler::~HostXErrorHandler()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (replaced));
}

std::vector<std::string> HostXErrorHandler::errors() const
{
    const std::lock_guard<std::mutex> lock (recordedLock);
    return recorded;
}
} // namespace orvel::test
