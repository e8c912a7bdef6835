#pragma once

// A host's children as JUCE's ChildProcess meets them: command lines and the ids children tell,
// and a host that waits for every child itself, whose freed ids a test hands on to a process of
// its choosing, in a PID namespace of its own. For a process of a test's own (a death test).

#include "ChildExit.h"
#include "DescriptorTable.h"
#include "ProcessStates.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test
{
/** A shell command line as JUCE is given it, word by word. */
inline juce::StringArray shell (const juce::String& commands)
{
    return {"/bin/sh", "-c", commands};
}

/** The first line a child printed, as a number: its process id where it begins with `echo $$`.
    Read a byte at a time, so nothing after that line is waited for. */
inline int readPid (juce::ChildProcess& child)
{
    juce::String line;
    for (char c = 0; child.readProcessOutput (&c, 1) == 1 && c != '\n';)
        line += c;
    return line.getIntValue();
}

inline juce::String errorText()
{
    return std::strerror (errno);
}

/** A host's SIGCHLD handler that waits for every child that ended, and the ids it took. */
struct HostsReaper
{
    static void reapEveryChild (int)
    {
        const int savedErrno = errno;
        int status = 0;
        for (pid_t pid; (pid = ::waitpid (-1, &status, WNOHANG)) > 0;)
            if (const int i = taken.fetch_add (1); i < most)
                ids[i] = pid;
        errno = savedErrno;
    }

    /** How many of the children it reaped had that id. */
    static int timesReaped (int pid)
    {
        int times = 0;
        for (int i = 0; i < std::min ((int) taken, most); ++i)
            times += ids[i] == pid;
        return times;
    }

    static constexpr int most = 64;
    static inline std::atomic<int> taken{0};
    static inline std::atomic<int> ids[most];
};

/** Makes `id` the next process id handed out in this PID namespace. Nothing but system calls. */
inline bool handOutNext (int id)
{
    char digits[16];
    int at = (int) sizeof (digits);
    for (int left = id - 1; at == (int) sizeof (digits) || left > 0; left /= 10)
        digits[--at] = (char) ('0' + left % 10);
    const int fd = ::open ("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto length = (ssize_t) sizeof (digits) - at;
    const bool written = ::write (fd, digits + at, (size_t) length) == length;
    return ::close (fd) == 0 && written;
}

/** Whether a child of ours has not ended, whether or not anyone waited for it. */
inline bool isAlive (pid_t pid)
{
    siginfo_t info{};
    return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

/** Why a PID namespace's first process cannot hand a freed id to a process of its choosing here,
    or "" when it can; tried in a process of its own, by system calls only. */
inline std::string whyNoFreedIdCanBeHandedOn()
{
    const pid_t probe = ::fork();
    if (probe == 0)
    {
        if (::unshare (CLONE_NEWPID) != 0)
            ::_exit (10);
        if (const pid_t first = ::fork(); first != 0)
        {
            int status = 0;
            ::waitpid (first, &status, 0);
            ::_exit (first > 0 && WIFEXITED (status) ? WEXITSTATUS (status) : 11);
        }
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit (0);
        if (ended < 0 || ::waitpid (ended, nullptr, 0) != ended)
            ::_exit (11);
        if (! handOutNext (ended))
            ::_exit (12);
        const pid_t next = ::fork();
        if (next == 0)
            ::_exit (0);
        ::waitpid (next, nullptr, 0);
        ::_exit (next == ended ? 0 : 13);
    }
    int status = 0;
    if (probe < 0 || ::waitpid (probe, &status, 0) != probe || ! WIFEXITED (status))
        return "a process to try a PID namespace in could not be run";
    switch (WEXITSTATUS (status))
    {
    case 0:
        return "";
    case 10:
        return "unshare (CLONE_NEWPID) is refused here";
    case 12:
        return "/proc/sys/kernel/ns_last_pid cannot be written here";
    case 13:
        return "the process id written to ns_last_pid is not the next one handed out here";
    default:
        return "the first process of a new PID namespace cannot start processes here";
    }
}

/** A ChildProcess's child ends and the host reaps it (its SIGCHLD handler waits for every child,
    or SIGCHLD is ignored); a sentinel process then takes the freed id, and the ChildProcess is
    killed and let go: the sentinel lives on. In the first process of a PID namespace, where ids
    are handed out in order and the next one can be chosen. */
inline void killAfterTheHostReaped (bool sigchldIgnored, ChildVerdict& verdict)
{
    const juce::String how = sigchldIgnored ? "SIGCHLD ignored: " : "SIGCHLD handler reaping every child: ";
    struct sigaction action
    {
    };
    action.sa_handler = sigchldIgnored ? SIG_IGN : HostsReaper::reapEveryChild;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset (&action.sa_mask);
    struct sigaction previous
    {
    };
    ::sigaction (SIGCHLD, &action, &previous);

    pid_t sentinel = -1;
    {
        juce::ChildProcess child;
        if (! child.start (shell ("echo $$")))
            return verdict.check (false, how + "the child did not start");
        const int freed = child.readAllProcessOutput().getIntValue();
        const bool reaped = waitUntil (
            [&] {
                return sigchldIgnored ? ::kill (freed, 0) != 0 && errno == ESRCH
                                      : HostsReaper::timesReaped (freed) == 1;
            });
        if (freed <= 0 || ! reaped)
            return verdict.check (false, how + "the child was not reaped by the host");
        if (! handOutNext (freed))
            return verdict.check (false, how + "ns_last_pid could not be written: " + errorText());
        sentinel = ::fork();
        if (sentinel == 0)
            for (;;)
                ::pause();
        if (sentinel != freed)
            verdict.check (false, how + "the sentinel took id " + juce::String (sentinel) + ", not the freed " +
                                      juce::String (freed));
        child.kill();
        verdict.check (isAlive (sentinel), how + "kill() ended the process that took the freed id");
    }
    verdict.check (isAlive (sentinel), how + "the process that took the freed id did not outlive the ChildProcess");

    // Its end is the host's to take: nothing of JUCE's waits for an id it no longer holds.
    ::kill (sentinel, SIGKILL);
    waitUntil ([&] { return ! isAlive (sentinel); });
    if (! sigchldIgnored)
        verdict.check (waitUntil ([&] { return HostsReaper::timesReaped (sentinel) == 2; }),
                       how + "the end of the process that took the freed id did not reach the host's handler");
    ::sigaction (SIGCHLD, &previous, nullptr);
    while (::waitpid (-1, nullptr, WNOHANG) > 0)
    {
    }
}

/** The first child this process starts finds its descriptor table full but for the two numbers of
    the child's output pipe, as a host's may be at that moment; it runs and ends. */
inline void startFirstWithTheTableFull (ChildVerdict& verdict)
{
    FullDescriptorTable full (2);
    verdict.check (full.ok, "the descriptor table could not be filled: " + errorText());
    juce::ChildProcess child;
    verdict.check (child.start (shell ("exit 0")) && child.waitForProcessToFinish (waitLimitMs()),
                   "the first child, started with two descriptors free, did not run to its end");
}

inline int killAfterTheHostReapedInANamespaceOfItsOwn (bool firstStartFindsTheTableFull)
{
    if (::unshare (CLONE_NEWPID) != 0)
        return ChildVerdict::stop ("unshare (CLONE_NEWPID): " + errorText());
    const pid_t first = ::fork();
    if (first == 0)
    {
        ChildVerdict verdict;
        if (firstStartFindsTheTableFull)
            startFirstWithTheTableFull (verdict);
        killAfterTheHostReaped (false, verdict);
        killAfterTheHostReaped (true, verdict);
        std::_Exit (verdict.tell());
    }
    int status = 0;
    while (::waitpid (first, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) ? WEXITSTATUS (status)
                              : ChildVerdict::stop ("the namespace's first process died of signal " +
                                                    juce::String (WTERMSIG (status)));
}
} // namespace orvel::test
