#pragma once

// The end of a death test's own process: what it found is told on the error stream (where the
// death test's pattern reads it), the temporary home folder the test program's main made is
// removed, and the process exits with the verdict.

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace orvel::test
{
/** What a death test's own process found along the way. */
struct ChildVerdict
{
    /** Tells why the run could not go on; the exit code for that. */
    static int stop (const juce::String& why)
    {
        std::fprintf (stderr, "%s\n", why.toRawUTF8());
        return 2;
    }

    /** Notes a problem unless `ok`. */
    void check (bool ok, const juce::String& problem)
    {
        if (! ok)
            problems.add (problem);
    }

    /** Tells "clean" or the problems; the exit code, 0 when clean. */
    int tell() const
    {
        std::fprintf (stderr, "%s\n", problems.isEmpty() ? "clean" : problems.joinIntoString ("; ").toRawUTF8());
        return problems.isEmpty() ? 0 : 1;
    }

    juce::StringArray problems;
};

/** Removes this process's temporary home folder, which the test program's main made. */
inline void removeDeathTestHome()
{
    if (const char* home = std::getenv ("HOME"); home != nullptr && juce::String (home).contains ("orvel-test-home-"))
        juce::File (home).deleteRecursively();
}

/** Removes this process's temporary home folder and exits at once with `code`, without running
    static destructors. */
[[noreturn]] inline void exitDeathTestChild (int code)
{
    removeDeathTestHome();
    std::_Exit (code);
}
} // namespace orvel::test
