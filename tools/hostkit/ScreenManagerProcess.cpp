/*
 * Runs a manager program as a child process and ties its life to the object, judging it up or down
 * only by whether the X selection named by the prefix plus the default screen number has an owner.
 * The constructor starts the command only when that selection has no owner yet, then polls until
 * one appears; the destructor kills the child and polls until the owner is gone. Each check opens
 * and closes an X connection of its own, so nothing is held between calls.
 */
#include "ScreenManagerProcess.h"

#include "WaitLimit.h"

#include <X11/Xlib.h>

namespace orvel::host
{
namespace
{
    constexpr int waitStepMs = 10;

    bool selectionOwned (Display* display, const juce::String& prefix)
    {
        const auto name = prefix + juce::String (DefaultScreen (display));
        return XGetSelectionOwner (display, XInternAtom (display, name.toRawUTF8(), False)) != None;
    }

    /** Waits until a program owns the selection, or until none does. */
    bool waitForSelection (const juce::String& prefix, bool owned)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        bool reached = selectionOwned (display, prefix) == owned;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
        while (! reached && juce::Time::getMillisecondCounter() < end)
        {
            juce::Thread::sleep (waitStepMs);
            reached = selectionOwned (display, prefix) == owned;
        }
        XCloseDisplay (display);
        return reached;
    }
} // namespace

ScreenManagerProcess::ScreenManagerProcess (const juce::StringArray& command, const juce::String& selectionPrefix)
    : prefix (selectionPrefix)
{
    if (isActive (prefix) || ! process.start (command, 0))
        return;
    // The child must still be alive as well, so an owner that is some other program does not
    // count; on failure the child is killed rather than left running.
    running = waitForSelection (prefix, true) && process.isRunning();
    if (! running)
        process.kill();
}

ScreenManagerProcess::~ScreenManagerProcess()
{
    if (! running)
        return;
    process.kill();
    process.waitForProcessToFinish (waitLimitMs());
    // The result is ignored: the destructor waits at most one more wait limit and then goes on
    // either way.
    waitForSelection (prefix, false);
}

bool ScreenManagerProcess::isActive (const juce::String& selectionPrefix)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool owned = selectionOwned (display, selectionPrefix);
    XCloseDisplay (display);
    return owned;
}

} // namespace orvel::host
