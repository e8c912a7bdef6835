#pragma once

// Runs one of the command-line tools as its own process, as a user's shell would: everything it
// printed, and how it ended. A tool that crashed after printing everything, or one still running
// at the end of the wait, never passes for one that exited by itself.

#include "WaitLimit.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <thread>

namespace orvel::test
{
/** How a tool's run ended. */
struct ToolRun
{
    /** The code the tool exited with; 128 + the signal for a tool a signal ended; -1 for one that
        could not start or did not finish. */
    int exitCode = -1;
    /** The tool ended within the wait and its output ended with it. */
    bool finished = false;
    /** The signal that ended the tool, 0 when none did. */
    int signal = 0;
    /** What the tool wrote to its output and error streams, then a line telling what went wrong
        where it did not end by itself. */
    juce::String output;
};

/** Runs `program` with `args`, reads all it writes and waits for it to end, for at most waitMs
    milliseconds in all. A tool not done by then is killed. Any thread. */
inline ToolRun runTool (const juce::String& program, const juce::StringArray& args, int waitMs = host::waitLimitMs())
{
    juce::StringArray command (program);
    command.addArray (args);
    // Shared with the reader, which outlives this call where something the tool started holds its
    // output open even after the tool was killed.
    struct Run
    {
        juce::ChildProcess process;
        juce::CriticalSection lock;
        juce::MemoryOutputStream output;
        juce::WaitableEvent outputEnded{true}; // stays set once set: it is waited for twice
    };
    const auto run = std::make_shared<Run>();
    ToolRun result;
    if (! run->process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "could not start " + program;
        return result;
    }
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + waitMs;

    // Read on a thread of its own: JUCE's read blocks until the tool writes or ends.
    std::thread reader (
        [run]
        {
            char buffer[4096];
            for (int got; (got = run->process.readProcessOutput (buffer, (int) sizeof (buffer))) > 0;)
            {
                const juce::ScopedLock sl (run->lock);
                run->output.write (buffer, (size_t) got);
            }
            run->outputEnded.signal();
        });

    const auto left = [deadline]
    { return juce::jmax (0, (int) (deadline - juce::Time::getMillisecondCounterHiRes())); };
    result.finished = run->outputEnded.wait (waitMs) && run->process.waitForProcessToFinish (left());
    juce::String note;
    if (! result.finished)
    {
        run->process.kill();
        note = "did not finish within " + juce::String (waitMs) + " ms; killed";
    }
    else
    {
        // JUCE gives 128 + the signal for a child a signal ended, as a shell does; the tools exit
        // with 0, 1 or 2 of themselves.
        result.exitCode = (int) run->process.getExitCode();
        if (result.exitCode > 128 && result.exitCode < 128 + NSIG)
        {
            result.signal = result.exitCode - 128;
            note = "died of signal " + juce::String (result.signal) + " (" +
                   juce::String (::strsignal (result.signal)) + ")";
        }
    }

    if (run->outputEnded.wait (host::waitLimitMs()))
        reader.join();
    else
        reader.detach();
    {
        const juce::ScopedLock sl (run->lock);
        result.output = run->output.toString();
    }
    if (note.isNotEmpty())
        result.output << (result.output.isEmpty() || result.output.endsWithChar ('\n') ? "" : "\n") << "[" << program
                      << ": " << note << "]\n";
    return result;
}
} // namespace orvel::test
