#pragma once

// Processes as /proc tells them: a process's state and parent, the children of this process, and
// the files a process holds open; and a wait that needs no message loop (a forked process, or a
// thread that is not the message thread).

#include "WaitLimit.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

#include <unistd.h>

namespace orvel::test
{
using host::waitLimitMs;

/** A process's state letter ('Z' when it has ended and its parent has not waited for it) and its
    parent's id; a state of 0 when there is no process of that id. */
struct ProcessStatus
{
    char state = 0;
    int parent = 0;
};

inline ProcessStatus statusOf (int pid)
{
    if (pid <= 0)
        return {};
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // The name in parentheses may hold spaces and parentheses of its own.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), false);
    if (fields.size() < 2 || fields[0].isEmpty())
        return {};
    return {(char) fields[0][0], fields[1].getIntValue()};
}

/** Whether that process is a child of this one, running or defunct: once it has ended and been
    waited for, it is not. */
inline bool isChildOfOurs (int pid)
{
    const auto status = statusOf (pid);
    return status.state != 0 && status.parent == (int) ::getpid();
}

/** The ids of this process's children; only those in that state when one is given. */
inline juce::Array<int> childrenOfOurs (char state = 0)
{
    juce::Array<int> children;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        if (const int pid = entry.getFile().getFileName().getIntValue(); pid > 0)
            if (const auto status = statusOf (pid);
                status.parent == (int) ::getpid() && (state == 0 || status.state == state))
                children.add (pid);
    return children;
}

/** The descriptors a listing of `ls -l /proc/<pid>/fd` shows, each with what it is open on. */
inline std::map<int, juce::String> descriptorsListed (const juce::String& listing)
{
    std::map<int, juce::String> descriptors;
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.contains (" -> "))
        {
            const auto number = line.upToFirstOccurrenceOf (" -> ", false, false).trimEnd();
            descriptors[number.fromLastOccurrenceOf (" ", false, false).getIntValue()] =
                line.fromFirstOccurrenceOf (" -> ", false, false);
        }
    return descriptors;
}

/** This process's open descriptors, each with what it is open on, as descriptorsListed tells. */
inline std::map<int, juce::String> ownDescriptors()
{
    std::map<int, juce::String> descriptors;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFilesAndDirectories))
    {
        char target[4096];
        const auto path = entry.getFile().getFullPathName();
        if (const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target) - 1); length > 0)
            descriptors[entry.getFile().getFileName().getIntValue()] = juce::String::fromUTF8 (target, (int) length);
    }
    return descriptors;
}

/** Polls until `condition` holds, for at most timeoutMs (by default the limit of a wait for
    something that will happen); the result is its last value. Any thread, no message loop. */
inline bool waitUntil (const std::function<bool()>& condition, int timeoutMs = waitLimitMs())
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        juce::Thread::sleep (2);
    }
    return true;
}
} // namespace orvel::test
