// Kept apart from the tests: Xlib's macros clash with other headers.

#include "OtherXClient.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvel::test
{
namespace
{
    Display* xDisplay (void* d)
    {
        return static_cast<Display*> (d);
    }

    // Shared by recordError, which Xlib may call on whatever thread reads a connection, and by
    // errors(), so both hold this lock.
    std::mutex recordedLock;
    std::vector<std::string> recorded;

    // Returning 0 lets Xlib carry on; an error with code 12 for major request 82 and minor 0 is
    // recorded as "error 12 for request 82.0".
    int recordError (Display*, XErrorEvent* e)
    {
        const std::lock_guard<std::mutex> lock (recordedLock);
        recorded.push_back ("error " + std::to_string (e->error_code) + " for request " +
                            std::to_string (e->request_code) + "." + std::to_string (e->minor_code));
        return 0;
    }
} // namespace

// XOpenDisplay with nullptr opens the display the DISPLAY environment variable names; if that
// fails, display stays null and each method below either does nothing or returns its empty result.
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
    // Selecting structure events before mapping is what lets the loop below see the MapNotify;
    // XWindowEvent blocks until one arrives, and the loop skips other structure events such as
    // configures.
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
    // The top window is 40+depth square and child i is 40+depth-i, so depth 3 gives sides 43, 43,
    // 42 and 41.
    const auto top = makeWindow (0, 0, 40 + depth, 40 + depth);
    if (top == 0)
        return 0;
    auto* d = xDisplay (display);
    auto deepest = top;
    for (int i = 0; i < depth; ++i)
    {
        // Each window is made a child of the previous one, so the windows nest instead of being
        // siblings.
        deepest = XCreateSimpleWindow (d, deepest, 0, 0, (unsigned int) (40 + depth - i),
                                       (unsigned int) (40 + depth - i), 0, 0, 0);
        XMapWindow (d, deepest);
    }
    // RevertToParent sends the focus to the parent if the deepest window goes away.
    XSetInputFocus (d, deepest, RevertToParent, CurrentTime);
    XFlush (d);
    return top;
}

void OtherXClient::destroy (unsigned long window)
{
    if (display == nullptr)
        return;
    XDestroyWindow (xDisplay (display), window);
    // XSync returns only once the server has processed the destruction.
    XSync (xDisplay (display), False);
}

void OtherXClient::click (unsigned long window, int x, int y)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay (display);
    // Zero-initialised, so the fields set nowhere below, such as the subwindow, are 0.
    XEvent event{};
    auto& b = event.xbutton;
    b.display = d;
    b.window = window;
    b.root = DefaultRootWindow (d);
    b.time = CurrentTime;
    b.x = x;
    b.y = y;
    ::Window child = 0;
    // The root coordinates come from the server's translation of the window point.
    XTranslateCoordinates (d, window, b.root, x, y, &b.x_root, &b.y_root, &child);
    b.same_screen = True;
    b.button = Button1;
    b.type = ButtonPress;
    XSendEvent (d, window, True, ButtonPressMask, &event);
    b.type = ButtonRelease;
    // The state of a release holds the button that was down before it.
    b.state = Button1Mask;
    XSendEvent (d, window, True, ButtonReleaseMask, &event);
    XSync (d, False);
}

void OtherXClient::askForSelection (const char* selection, const char* target)
{
    if (display == nullptr)
        return;
    auto* d = xDisplay (display);
    // The owner writes its answer into a property of a window of the asker's.
    if (requestor == 0)
        requestor = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    // Atoms are interned with only_if_exists False, so the property name is created if needed. The
    // owner writes into that property of requestor, then sends a SelectionNotify.
    XConvertSelection (d, XInternAtom (d, selection, False), XInternAtom (d, target, False),
                       XInternAtom (d, "ORVEL_SELECTION_ANSWER", False), requestor, CurrentTime);
    XFlush (d);
}

OtherXClient::SelectionAnswer OtherXClient::selectionAnswer()
{
    SelectionAnswer answer;
    if (display == nullptr || requestor == 0)
        return answer;
    auto* d = xDisplay (display);
    XEvent event;
    // A SelectionNotify is sent to the window whatever events it selected.
    if (! XCheckTypedWindowEvent (d, requestor, SelectionNotify, &event))
        return answer;
    answer.answered = true;
    // A property of None is the owner's refusal to convert.
    if (event.xselection.property == None)
    {
        answer.refused = true;
        return answer;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Reads up to 1<<20 four-byte units and deletes the property, so a later answer cannot be
    // confused with this one.
    if (XGetWindowProperty (d, requestor, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                            &items, &left, &data) != Success)
    {
        answer.refused = true;
        return answer;
    }
    if (type != None)
    {
        // XGetAtomName returns a copy, which the caller frees with XFree.
        auto* name = XGetAtomName (d, type);
        answer.type = name;
        XFree (name);
    }
    answer.format = format;
    if (data != nullptr)
    {
        // Text only: items of another format come as longs.
        if (format == 8)
            answer.bytes.assign (reinterpret_cast<const char*> (data), items);
        XFree (data);
    }
    return answer;
}

HostXErrorHandler::HostXErrorHandler()
{
    {
        const std::lock_guard<std::mutex> lock (recordedLock);
        // Cleared first, so errors() shows only what arrives while this handler lives.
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

bool HostXErrorHandler::isInstalled() const
{
    // XSetErrorHandler returns the previous handler, so setting and at once restoring reads the
    // current one.
    const auto current = XSetErrorHandler (recordError);
    XSetErrorHandler (current);
    return current == recordError;
}

namespace
{
    // The toolkit's trap: its connection, the first request it covers, and the handler it
    // replaced. The handler may be called on any thread that reads a connection meanwhile.
    std::atomic<Display*> toolkitDisplay{nullptr};
    std::atomic<bool> toolkitTrapOpen{false};
    std::atomic<unsigned long> toolkitTrapStart{0};
    std::atomic<XErrorHandler> toolkitReplaced{nullptr};
    std::atomic<int> toolkitKept{0}, toolkitPassedOn{0};

    int toolkitHandler (Display* d, XErrorEvent* e)
    {
        // An error counts as the trap's only when it comes on the toolkit's connection, while a
        // trap is open, and with a serial at or after the trap's first request; any other error
        // goes to the handler the trap replaced, if there is one.
        if (d == toolkitDisplay.load() && toolkitTrapOpen.load() && e->serial >= toolkitTrapStart.load())
        {
            ++toolkitKept;
            return 0;
        }
        ++toolkitPassedOn;
        const auto replaced = toolkitReplaced.load();
        return replaced != nullptr ? replaced (d, e) : 0;
    }
} // namespace

struct ToolkitErrorTraps::Thread
{
    // The worker is the last member, so stopping and counts are initialised before run starts.
    Thread() : worker ([this] { run(); }) {}

    void run()
    {
        auto* d = XOpenDisplay (nullptr);
        if (d == nullptr)
            return;
        // Published so toolkitHandler can recognise errors on this connection.
        toolkitDisplay = d;
        // A window made and destroyed again: every request naming it fails.
        const auto gone = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow (d, gone);
        XSync (d, False);

        constexpr int trapsPerUntrapped = 50;
        while (! stopping)
        {
            for (int i = 0; i < trapsPerUntrapped; ++i)
            {
                // Saved both to be put back after the trap and to receive errors the trap does not
                // own.
                toolkitReplaced = XSetErrorHandler (toolkitHandler);
                // NextRequest is the serial of the next request, so the trap covers the failing
                // XGetGeometry.
                toolkitTrapStart = NextRequest (d);
                toolkitTrapOpen = true;
                ::Window root = 0;
                int x = 0, y = 0;
                unsigned int width = 0, height = 0, border = 0, depth = 0;
                // XGetGeometry waits for its reply, so its error is handled before it returns and
                // before the trap closes.
                XGetGeometry (d, gone, &root, &x, &y, &width, &height, &border, &depth);
                toolkitTrapOpen = false;
                XSetErrorHandler (toolkitReplaced.load());
                ++counts.trapped;
            }
            // After every 50 trapped failures, one request fails outside any trap; XSync makes its
            // error arrive now, so it reaches whichever process handler is installed.
            XUninstallColormap (d, gone);
            XSync (d, False);
            ++counts.untrapped;
            // Thousands of traps a second, but the server keeps time for the other clients.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        // Cleared before the connection closes, so the handler stops matching it.
        toolkitDisplay = nullptr;
        XCloseDisplay (d);
    }

    std::atomic<bool> stopping{false};
    Counts counts;
    std::thread worker;
};

ToolkitErrorTraps::ToolkitErrorTraps()
{
    // The counters are static, so each instance starts them again from zero.
    toolkitKept = 0;
    toolkitPassedOn = 0;
    thread = std::make_unique<Thread>();
}

ToolkitErrorTraps::~ToolkitErrorTraps()
{
    stop();
}

ToolkitErrorTraps::Counts ToolkitErrorTraps::stop()
{
    // The joinable check means a second stop, such as the destructor after an explicit stop, skips
    // the join and returns the counts saved the first time.
    if (thread != nullptr && thread->worker.joinable())
    {
        thread->stopping = true;
        thread->worker.join();
        thread->counts.kept = toolkitKept;
        thread->counts.passedOn = toolkitPassedOn;
    }
    return thread != nullptr ? thread->counts : Counts{};
}
} // namespace orvel::test
