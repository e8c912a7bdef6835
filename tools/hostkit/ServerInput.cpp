/*
 * Drives the X server's own pointer, buttons, keys and focus through XTest on one connection that
 * ServerInput opens in its constructor and keeps, and makes bare override-redirect windows for
 * HostFrame, each on a connection of its own. Each input call sends its fake event, flushes it
 * with XSync and then pumps the message loop, so the process has handled one event before the next
 * is sent. Without a display or without XTest, display stays null and every input call returns at
 * once.
 */
#include "ServerInput.h"

#include "HostedEditor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace orvel::host
{

namespace
{
    ::Display* xDisplay (void* d)
    {
        return static_cast<::Display*> (d);
    }
} // namespace

ServerInput::ServerInput()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (d);
        return;
    }
    display = d;
}

ServerInput::~ServerInput()
{
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

void ServerInput::settle()
{
    // Callers check display for null before calling this, since it is used here unchecked.
    XSync (xDisplay (display), False);
    HostedEditor::pump (30);
}

void ServerInput::moveTo (juce::Point<int> screenPosition, int steps)
{
    if (display == nullptr)
        return;
    const auto start = pointerPosition();
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        // Integer steps from the position read before the first one: from (0,0) to (10,5) in 3
        // steps gives (3,1), (6,3), (10,5); at i == steps the difference is multiplied and divided
        // by the same number, so the last step lands exactly on the target.
        const auto p = start + (screenPosition - start) * i / steps;
        // Screen -1 means the screen the pointer is on.
        XTestFakeMotionEvent (xDisplay (display), -1, p.x, p.y, CurrentTime);
        settle();
    }
}

void ServerInput::press (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (xDisplay (display), (unsigned int) button, True, CurrentTime);
    settle();
}

void ServerInput::release (int button)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (xDisplay (display), (unsigned int) button, False, CurrentTime);
    settle();
}

void ServerInput::click (juce::Point<int> screenPosition)
{
    // press() and release() each settle on their own, so the message loop runs between the press
    // and the release as it would between a user's.
    moveTo (screenPosition);
    press();
    release();
}

void ServerInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    press();
    moveTo (to, steps);
    release();
}

void ServerInput::clickRightAfterMoving (juce::Point<int> to, int steps)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay (display);
    const auto start = pointerPosition();
    steps = juce::jmax (1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        const auto p = start + (to - start) * i / steps;
        // No settle inside this loop: every motion event and the press below reach the server
        // before the process pumps once.
        XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
    }
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    settle();
    // release() settles again, so the loop runs once after the press and once more after the
    // release.
    release();
}

void ServerInput::key (unsigned long keysym)
{
    if (display == nullptr)
        return;
    // A keysym that the server's keyboard map has no key for gives keycode 0.
    const auto code = XKeysymToKeycode (xDisplay (display), (KeySym) keysym);
    XTestFakeKeyEvent (xDisplay (display), code, True, CurrentTime);
    settle();
    XTestFakeKeyEvent (xDisplay (display), code, False, CurrentTime);
    settle();
}

void ServerInput::type (const juce::String& text)
{
    // A printable Latin-1 character's keysym is its own code.
    for (const auto c : text)
        key ((unsigned long) c);
}

void ServerInput::focus (void* nativeWindow)
{
    if (display == nullptr)
        return;
    // The native handle holds the X window id as a pointer-sized integer; RevertToNone means no
    // window gets the focus back if the focused one goes away.
    XSetInputFocus (xDisplay (display),
                    nativeWindow != nullptr ? (::Window) (juce::pointer_sized_uint) nativeWindow : None, RevertToNone,
                    CurrentTime);
    settle();
}

juce::Point<int> ServerInput::pointerPosition() const
{
    if (display == nullptr)
        return {};
    auto* d = xDisplay (display);
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // The position is relative to the root window, which makes it a screen position.
    XQueryPointer (d, DefaultRootWindow (d), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

HostFrame::HostFrame (juce::Rectangle<int> screenBounds)
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return;
    display = d;
    const int screen = DefaultScreen (d);
    // No window manager decides the place: the frame goes exactly where it is asked to.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel (d, screen);
    // Width and height are raised to at least 1, since X refuses windows of size zero.
    window = XCreateWindow (d, RootWindow (d, screen), screenBounds.getX(), screenBounds.getY(),
                            (unsigned int) juce::jmax (1, screenBounds.getWidth()),
                            (unsigned int) juce::jmax (1, screenBounds.getHeight()), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow (d, window);
    // After XSync the server has created and mapped the window, so its handle can be embedded into
    // as soon as the constructor returns.
    XSync (d, False);
}

HostFrame::~HostFrame()
{
    if (display == nullptr)
        return;
    XDestroyWindow (xDisplay (display), window);
    XCloseDisplay (xDisplay (display));
}

void* HostFrame::getNativeHandle() const noexcept
{
    // Without a display window stays 0, which turns into a null pointer here.
    return (void*) (juce::pointer_sized_uint) window;
}

void HostFrame::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;
    XMoveWindow (xDisplay (display), window, screenPosition.x, screenPosition.y);
    XSync (xDisplay (display), False);
    // The same flush-then-pump as ServerInput::settle, so the process sees the move before the
    // call returns.
    HostedEditor::pump (30);
}

} // namespace orvel::host
