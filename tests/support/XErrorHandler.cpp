// Kept apart from the tests: Xlib's macros clash with other headers.

#include <X11/Xlib.h>

namespace
{
// JUCE installs an X error handler only for a JUCEApplication; without one, a stray error
// (a display without a window manager raises some) ends the process.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void installXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
