/*
 * Shows a module's editor in its own undecorated top-level X window and drives it the way a user
 * would. open creates the editor, places it in a Window on the desktop and pumps JUCE's message
 * queue until the module's own child window appears. Later calls find that child with
 * findModuleWindow, send it synthesised button and key events, or read pixels back with XGetImage.
 * An open editor keeps one display connection for its whole life, while the static helpers open
 * and close their own, so they also work when no editor is open. A window counts as this process's
 * own when its _NET_WM_PID matches getpid.
 */
#include "HostedEditor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace juce
{
// One queued message of the platform's loop (JUCE's Linux messaging code); the build allows no
// modal loops, which also takes MessageManager::runDispatchLoopUntil away.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvel::host
{

namespace
{
    ::Display* xDisplay (void* d)
    {
        // The member keeps the connection as void*; this turns it back into a Display.
        return static_cast<::Display*> (d);
    }

    // A display without a window manager raises stray errors (missing window-manager atoms);
    // Xlib's default handler would end the host for them.
    int ignoreXError (::Display*, XErrorEvent*)
    {
        // Returning 0 lets the failing request pass unnoticed; XSetErrorHandler installs the
        // handler for the whole process, not for one connection.
        return 0;
    }

    /** An X image's pixels as an opaque image; invalid when there is none. */
    juce::Image toImage (XImage* xImage)
    {
        // Takes ownership of xImage and destroys it; a null image, as from a failed grab, gives an
        // invalid Image.
        if (xImage == nullptr)
            return {};
        juce::Image image (juce::Image::ARGB, xImage->width, xImage->height, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < xImage->height; ++y)
            for (int x = 0; x < xImage->width; ++x)
            {
                // Channels are masked and shifted by 16, 8 and 0 bits, so with masks 0xff0000,
                // 0xff00 and 0xff the pixel 0x336699 gives red 0x33, green 0x66 and blue 0x99.
                // Alpha is always 255.
                const auto p = XGetPixel (xImage, x, y);
                pixels.setPixelColour (x, y,
                                       juce::Colour ((juce::uint8) ((p & xImage->red_mask) >> 16),
                                                     (juce::uint8) ((p & xImage->green_mask) >> 8),
                                                     (juce::uint8) (p & xImage->blue_mask), (juce::uint8) 255));
            }
        XDestroyImage (xImage);
        return image;
    }

    /** Sends one input event to a window and lets the module handle it. */
    void send (::Display* d, ::Window target, XEvent& event, int type, long mask)
    {
        event.type = type;
        // With propagate True, the event travels on to ancestors when the target itself does not
        // select for it.
        XSendEvent (d, target, True, mask, &event);
        // XSync makes sure the server has the event before JUCE's queue is pumped for 30 ms to
        // handle it.
        XSync (d, False);
        HostedEditor::pump (30);
    }

    /** A click (press and release) at a point of a window. */
    void clickAt (::Display* d, ::Window target, juce::Point<int> position, bool rightButton)
    {
        XEvent event{};
        auto& b = event.xbutton;
        b.display = d;
        b.window = target;
        b.root = DefaultRootWindow (d);
        b.subwindow = 0;
        b.time = CurrentTime;
        b.x = position.x;
        b.y = position.y;
        ::Window child = 0;
        // Root coordinates come from translating the point within the window, so x_root and y_root
        // match where the pointer is warped to.
        XTranslateCoordinates (d, target, b.root, position.x, position.y, &b.x_root, &b.y_root, &child);
        b.same_screen = True;
        b.button = rightButton ? Button3 : Button1;

        // The pointer goes where the click is, so the module's menus open at that place.
        XWarpPointer (d, 0, target, 0, 0, 0, 0, position.x, position.y);
        // X reports the button state as it was before the event: nothing is held on press, and the
        // button is held on release.
        b.state = 0;
        send (d, target, event, ButtonPress, ButtonPressMask);
        b.state = rightButton ? Button3Mask : Button1Mask;
        send (d, target, event, ButtonRelease, ButtonReleaseMask);
    }

    /** This process's mapped top-level windows, bottom to top: other programs (tests running
        side by side) share the display. */
    std::vector<unsigned long> ownTopLevelWindows (::Display* d, bool mappedOnly = true)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count);
        // The atom is only looked up, never created; if no window has set _NET_WM_PID, the atom is
        // 0 and no window counts as this process's own.
        const auto pidAtom = XInternAtom (d, "_NET_WM_PID", True);
        const auto self = (unsigned long) getpid();
        std::vector<unsigned long> own;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            // With mappedOnly false, unmapped (hidden) windows are kept as well.
            if (XGetWindowAttributes (d, children[i], &a) == 0 || (mappedOnly && a.map_state != IsViewable) ||
                pidAtom == 0)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            // A property of format 32 arrives as an array of long on the client side, so it is
            // read as unsigned long; the data is freed whether or not it matched.
            if (XGetWindowProperty (d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                    &remaining, &data) == Success &&
                data != nullptr && items == 1 && format == 32 && *reinterpret_cast<unsigned long*> (data) == self)
                own.push_back (children[i]);
            if (data != nullptr)
                XFree (data);
        }
        if (children != nullptr)
            XFree (children);
        return own;
    }
} // namespace

/** The host's window: an undecorated desktop component that holds the editor at its size. */
struct HostedEditor::Window : public juce::Component
{
    explicit Window (juce::AudioProcessorEditor* e) : editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        // Both sides are at least 1, because X refuses windows of zero width or height.
        setSize (juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
    }

    // The window is opaque and black, so any area the editor does not cover is captured as black.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    // The Window owns the editor, so destroying the Window also destroys the editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

std::unique_ptr<HostedEditor> HostedEditor::open (juce::AudioPluginInstance& processor, juce::String& error)
{
    if (! processor.hasEditor())
    {
        error = "the module has no editor";
        return nullptr;
    }
    // The handler is installed before the display opens, so errors during start-up are ignored
    // too.
    XSetErrorHandler (ignoreXError);
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        error = "no X display to open the editor on";
        return nullptr;
    }

    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
    {
        // The connection is closed here; on the later paths it is handed to the HostedEditor,
        // whose destructor closes it.
        XCloseDisplay (display);
        error = "the module did not create its editor";
        return nullptr;
    }

    std::unique_ptr<HostedEditor> hosted (new HostedEditor());
    hosted->display = display;
    hosted->window = std::make_unique<Window> (editor);
    // Flag 0 asks for no title bar or border, so a capture of the window shows only the editor.
    hosted->window->addToDesktop (0);
    hosted->window->setVisible (true);
    // Listening to the editor lets the host window follow its size.
    editor->addComponentListener (hosted.get());
    // The module attaches its view once the window is on screen; give it time to paint.
    pumpUntil ([&] { return hosted->findModuleWindow() != 0; });
    pump (100);
    return hosted;
}

HostedEditor::~HostedEditor()
{
    if (window != nullptr)
    {
        // The listener is removed before window.reset destroys the editor, and the display is
        // closed only after the window is gone.
        window->editor->removeComponentListener (this);
        window.reset();
    }
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
}

void HostedEditor::pump (int ms)
{
    const auto end = juce::Time::currentTimeMillis() + ms;
    // When nothing is queued, the loop sleeps for 1 ms instead of spinning; a long-running message
    // can carry it past the end time.
    while (juce::Time::currentTimeMillis() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool HostedEditor::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // After the deadline the condition is checked once more, so a change made during the last
        // pump still counts.
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        pump (10);
    }
    return true;
}

int HostedEditor::countTopLevelWindows (bool mappedOnly)
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return -1;
    // Opens its own connection, so it works with no editor open; −1 means there is no display, not
    // that there are no windows.
    const auto count = (int) ownTopLevelWindows (d, mappedOnly).size();
    XCloseDisplay (d);
    return count;
}

std::vector<unsigned long> HostedEditor::topLevelWindows()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return {};
    auto windows = ownTopLevelWindows (d);
    XCloseDisplay (d);
    return windows;
}

bool HostedEditor::clickTopLevelWindow (unsigned long window, juce::Point<int> position)
{
    XSetErrorHandler (ignoreXError);
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return false;
    // The point is relative to the given window; true means the click was sent, not that anything
    // reacted to it.
    clickAt (d, (::Window) window, position, false);
    XCloseDisplay (d);
    return true;
}

juce::Rectangle<int> HostedEditor::topLevelWindowSize (unsigned long window)
{
    XSetErrorHandler (ignoreXError);
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return {};
    XWindowAttributes a;
    juce::Rectangle<int> size;
    if (XGetWindowAttributes (d, (::Window) window, &a) != 0)
        size = {a.width, a.height};
    XCloseDisplay (d);
    return size;
}

juce::Rectangle<int> HostedEditor::findTopLevelWindow (const juce::String& title)
{
    juce::Rectangle<int> found;
    // Windows come bottom to top, so when several mapped windows share the title the topmost one
    // wins; no match gives an empty rectangle.
    for (const auto& w : listTopLevelWindows())
        if (w.mapped && w.title == title)
            found = w.bounds;
    return found;
}

std::vector<HostedEditor::TopLevelWindow> HostedEditor::listTopLevelWindows()
{
    XSetErrorHandler (ignoreXError);
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return {};
    std::vector<TopLevelWindow> windows;
    // Hidden windows are listed too, with mapped set to false.
    for (const auto w : ownTopLevelWindows (d, false))
    {
        TopLevelWindow window;
        window.id = w;
        // JUCE names its windows in UTF-8, which XFetchName does not return.
        XTextProperty name{};
        if (XGetWMName (d, (::Window) w, &name) != 0 && name.value != nullptr)
        {
            // name.nitems is the byte count of the UTF-8 text.
            window.title = juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems);
            XFree (name.value);
        }
        XWindowAttributes a;
        ::Window child = 0;
        int x = 0, y = 0;
        // Bounds stay empty and mapped stays false when the window's attributes cannot be read,
        // for example when it has closed in the meantime.
        if (XGetWindowAttributes (d, (::Window) w, &a) != 0 &&
            XTranslateCoordinates (d, (::Window) w, DefaultRootWindow (d), 0, 0, &x, &y, &child))
        {
            window.bounds = {x, y, a.width, a.height};
            window.mapped = a.map_state == IsViewable;
        }
        windows.push_back (window);
    }
    XCloseDisplay (d);
    return windows;
}

juce::String HostedEditor::describeTopLevelWindows()
{
    juce::StringArray lines;
    for (const auto& w : listTopLevelWindows())
        lines.insert (0, "0x" + juce::String::toHexString ((juce::int64) w.id) + " \"" + w.title + "\" at " +
                             w.bounds.toString() + (w.mapped ? "" : ", hidden"));
    return lines.joinIntoString ("\n");
}

juce::Rectangle<int> HostedEditor::screenSize()
{
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return {};
    const juce::Rectangle<int> size (DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)));
    XCloseDisplay (d);
    return size;
}

void HostedEditor::moveTo (juce::Point<int> screenPosition)
{
    window->setTopLeftPosition (screenPosition);
    // The pump lets the move be processed before the caller reads positions.
    pump (50);
}

juce::Rectangle<int> HostedEditor::getBounds() const
{
    // Gives the editor's own size at origin 0,0, while getScreenBounds gives the host window's
    // place on screen.
    return window->editor->getLocalBounds();
}

juce::Rectangle<int> HostedEditor::getScreenBounds() const
{
    return window->getScreenBounds();
}

void HostedEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Moves are ignored; only a change of size is copied, with 1 as the smallest side.
    if (wasResized)
        window->setSize (juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()));
}

unsigned long HostedEditor::findModuleWindow() const
{
    auto* peer = window->getPeer();
    // Without a peer the window is not on screen yet, so there is nothing to find.
    if (peer == nullptr)
        return 0;
    auto* d = xDisplay (display);
    // Flushes pending requests so the tree reflects the module's latest windows.
    XSync (d, False);

    // Walk down through the first mapped child at each level: the host's embedding window,
    // then the module's editor window inside it.
    ::Window current = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    ::Window found = 0;
    // Depth 0 is the host's embedding window and never counts; from depth 1 on, the deepest window
    // reached wins, so peer → A → B → C returns C. Windows 1 pixel wide or less are skipped, and
    // at most 8 levels are walked.
    for (int depth = 0; depth < 8; ++depth)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, current, &root, &parent, &children, &count) == 0)
            break;
        ::Window next = 0;
        for (unsigned int i = 0; i < count && next == 0; ++i)
        {
            XWindowAttributes a;
            if (XGetWindowAttributes (d, children[i], &a) != 0 && a.map_state == IsViewable && a.width > 1)
                next = children[i];
        }
        if (children != nullptr)
            XFree (children);
        if (next == 0)
            break;
        current = next;
        if (depth >= 1)
            found = next;
    }
    return (unsigned long) found;
}

juce::Image HostedEditor::capture() const
{
    auto* peer = window->getPeer();
    if (peer == nullptr)
        return {};
    auto* d = xDisplay (display);
    // The sync makes sure that drawing requests already sent are included in the grab.
    XSync (d, False);
    // Only the host window's own area is grabbed, at its current size.
    const auto w = (unsigned int) window->getWidth();
    const auto h = (unsigned int) window->getHeight();
    return toImage (
        XGetImage (d, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), 0, 0, w, h, AllPlanes, ZPixmap));
}

juce::Image HostedEditor::captureScreen (juce::Rectangle<int> area)
{
    XSetErrorHandler (ignoreXError);
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return {};
    // The area is clipped to the screen, so (1900, 0, 100, 100) on a 1920×1080 screen grabs (1900,
    // 0, 20, 100); an area wholly off screen gives an invalid image.
    const auto part =
        area.getIntersection ({DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d))});
    juce::Image image;
    if (! part.isEmpty())
        image = toImage (XGetImage (d, DefaultRootWindow (d), part.getX(), part.getY(), (unsigned int) part.getWidth(),
                                    (unsigned int) part.getHeight(), AllPlanes, ZPixmap));
    XCloseDisplay (d);
    return image;
}

bool HostedEditor::click (juce::Point<int> position, bool rightButton)
{
    // The position is relative to the module's window, not the host's; the result is false when
    // that window is not found.
    const ::Window target = findModuleWindow();
    if (target == 0)
        return false;
    clickAt (xDisplay (display), target, position, rightButton);
    return true;
}

bool HostedEditor::pressKey (unsigned long keySymbol)
{
    const ::Window target = findModuleWindow();
    if (target == 0)
        return false;
    auto* d = xDisplay (display);

    // No modifier state is set, so the key arrives without shift or control.
    XEvent event{};
    auto& k = event.xkey;
    k.display = d;
    k.window = target;
    k.root = DefaultRootWindow (d);
    k.time = CurrentTime;
    k.same_screen = True;
    k.keycode = XKeysymToKeycode (d, (KeySym) keySymbol);
    // A keysym with no key in the current keyboard map gives keycode 0, and then nothing is sent.
    if (k.keycode == 0)
        return false;
    send (d, target, event, KeyPress, KeyPressMask);
    send (d, target, event, KeyRelease, KeyReleaseMask);
    return true;
}

} // namespace orvel::host
