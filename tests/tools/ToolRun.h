#pragma once

// Runs one of the command-line tools as its own process, as a user's shell would: everything it
// printed, and how it ended. A tool that crashed after printing everything, or one still running
// at the end of the wait, never passes for one that exited by itself.

#include "WaitLimit.h"

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstring>

namespace orvel::test
{
/** How a tool's run ended. */
struct ToolRun
{
    /** The code the tool exited with; 128 + the signal for a tool a signal ended; -1 for one that
        could not start or did not finish. */
    int exitCode = -1;
    /** The tool ended within the wait. */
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
    juce::ChildProcess process;
    ToolRun result;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "could not start " + program;
        return result;
    }

    // Read as it comes, never waiting for more: something the tool started may hold its output
    // open after the tool itself has ended.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;
    for (;;)
    {
        // Asked before reading: once the tool has ended, all it wrote is there to be read.
        const bool ended = ! process.isRunning();
        process.readAvailableProcessOutput (output);
        if (ended)
        {
            result.finished = true;
            break;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
            break;
        juce::Thread::sleep (5);
    }

    juce::String note;
    if (! result.finished)
    {
        process.kill();
        note = "did not finish within " + juce::String (waitMs) + " ms; killed";
    }
    else
    {
        // JUCE gives 128 + the signal for a child a signal ended, as a shell does; the tools exit
        // with 0, 1 or 2 of themselves.
        result.exitCode = (int) process.getExitCode();
        if (result.exitCode > 128 && result.exitCode < 128 + NSIG)
        {
            result.signal = result.exitCode - 128;
            note = "died of signal " + juce::String (result.signal) + " (" +
                   juce::String (::strsignal (result.signal)) + ")";
        }
    }
    result.output = output.toString();
    if (note.isNotEmpty())
        result.output << (result.output.isEmpty() || result.output.endsWithChar ('\n') ? "" : "\n") << "[" << program
                      << ": " << note << "]\n";
    return result;
}
} // namespace orvel::test
