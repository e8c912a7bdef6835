// The runner of the command-line tools: a tool that crashed after printing all a passing test
// looks for, or one still running at the end of the wait, never passes for one that exited.

#include "ToolRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace
{
// What a passing run of the host prints; a stand-in prints it and then ends as the row says.
const juce::String report = "name: Orvel\nvendor: Quillon\nreported latency: 64\nmeasured latency: 64\n"
                            "output: peak -1.0 dB rms -9.0 dB\n"
                            "gain change (output - input, aligned): peak -3.0 rms -4.0\n";

orvel::test::ToolRun runStandIn (const juce::String& then, int waitMs = orvel::host::waitLimitMs())
{
    // No core file is left behind by a row that crashes.
    return orvel::test::runTool ("/bin/sh", {"-c", "ulimit -c 0; printf '%s' '" + report + "'; " + then}, waitMs);
}

struct Ending
{
    const char* name;
    const char* then; // what the stand-in does once it printed the report
    int exitCode, signal;
};

/** How many processes named `name` this process started are still alive (not yet defunct). */
int liveChildrenNamed (const juce::String& name)
{
    int count = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto comm = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        // After the name: the state letter, then the parent's process id.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), false);
        if (comm == name && fields.size() > 1 && fields[1].getIntValue() == (int) ::getpid() && fields[0] != "Z" &&
            fields[0] != "X")
            ++count;
    }
    return count;
}
} // namespace

TEST (ToolRun, TellsAnExitFromADeathBySignal)
{
    const Ending endings[] = {
        {"exits", "exit 0", 0, 0},
        {"fails", "exit 2", 2, 0},
        {"crashes", "kill -SEGV $$", 128 + SIGSEGV, SIGSEGV},
        {"aborts", "kill -ABRT $$", 128 + SIGABRT, SIGABRT},
    };
    for (const auto& e : endings)
    {
        SCOPED_TRACE (e.name);
        const auto r = runStandIn (e.then);
        EXPECT_TRUE (r.finished) << r.output;
        EXPECT_EQ (r.exitCode, e.exitCode) << r.output;
        EXPECT_EQ (r.signal, e.signal) << r.output;
        EXPECT_TRUE (r.output.startsWith (report)) << r.output;
        const auto told = "died of signal " + juce::String (e.signal);
        EXPECT_EQ (r.output.contains (told), e.signal != 0) << r.output;
    }
}

// The stand-in holds on far longer than the wait given to the runner: it is reported as not
// finished, with a code no test takes for an exit, and it is gone afterwards.
TEST (ToolRun, KillsAToolStillRunningAtTheEndOfTheWait)
{
    constexpr int waitMs = 500;
    const struct
    {
        const char* name;
        const char* then;
    } holds[] = {
        {"holds its output open", "exec sleep 3600"},
        {"closed its output", "exec sleep 3600 >&- 2>&-"},
    };
    for (const auto& h : holds)
    {
        SCOPED_TRACE (h.name);
        const auto r = runStandIn (h.then, waitMs);
        EXPECT_FALSE (r.finished) << r.output;
        EXPECT_EQ (r.exitCode, -1) << r.output;
        EXPECT_EQ (r.signal, 0) << r.output;
        EXPECT_TRUE (r.output.contains ("did not finish within " + juce::String (waitMs) + " ms; killed")) << r.output;

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) orvel::host::waitLimitMs();
        while (liveChildrenNamed ("sleep") > 0 && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);
        EXPECT_EQ (liveChildrenNamed ("sleep"), 0);
    }
}
