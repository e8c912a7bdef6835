#include "PrivateDisplay.h"

#include "WaitLimit.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace orvel::host
{

PrivateDisplay::PrivateDisplay (int width, int height)
{
    if (const char* d = std::getenv ("DISPLAY"))
    {
        previous = d;
        hadPrevious = true;
    }

    // A free display number near one derived from the process id, as xvfb-run -a looks for one.
    const int first = 200 + (int) (getpid() % 500);
    for (int n = first; n < first + 50 && ! running; ++n)
    {
        if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
            continue;
        // -terminate: the server ends when its last client has gone, so it never outlives the
        // windows of this process, whichever way the process ends.
        const juce::StringArray command{"Xvfb",
                                        ":" + juce::String (n),
                                        "-screen",
                                        "0",
                                        juce::String (width) + "x" + juce::String (height) + "x24",
                                        "-nolisten",
                                        "tcp",
                                        "-terminate"};
        if (! server.start (command, 0))
            return;
        const juce::File socket ("/tmp/.X11-unix/X" + juce::String (n));
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
        while (server.isRunning() && ! socket.exists() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (10);
        if (server.isRunning() && socket.exists())
        {
            name = ":" + juce::String (n);
            // Held open so that short-lived connections before the first window do not end it.
            keepAlive = XOpenDisplay (name.toRawUTF8());
            if (keepAlive == nullptr)
            {
                server.kill();
                continue;
            }
            // A desktop's window manager and toolkits have made these known; JUCE gives a window
            // its type only with names the server already knows.
            for (auto* atom : {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO"})
                XInternAtom (static_cast<Display*> (keepAlive), atom, False);
            XSync (static_cast<Display*> (keepAlive), False);
            setenv ("DISPLAY", name.toRawUTF8(), 1);
            running = true;
        }
    }
}

PrivateDisplay::~PrivateDisplay()
{
    // Windows of this process may still be connected (JUCE closes its connection at exit); the
    // server ends by itself after them.
    if (keepAlive != nullptr)
        XCloseDisplay (static_cast<Display*> (keepAlive));
    if (hadPrevious)
        setenv ("DISPLAY", previous.toRawUTF8(), 1);
    else
        unsetenv ("DISPLAY");
}

} // namespace orvel::host
