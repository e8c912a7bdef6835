#pragma once

// The settings lock held by another process that is stopped while it holds it, as a frozen host
// or a save stalled on a network home folder holds it; and how long a step took, for tests that
// show a step does not wait for that process.

#include "SettingsFiles.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test
{
class StoppedLockHolder
{
public:
    /** Forks a process that takes the lock of makerFolder and stops itself; ok tells whether it
        holds the lock and is stopped. */
    explicit StoppedLockHolder (const juce::File& makerFolder = settingsFolder())
    {
        const auto lockFile = SettingsFileLock::getLockFile (makerFolder);
        lockFile.getParentDirectory().createDirectory();
        const auto path = lockFile.getFullPathName().toStdString();
        int ready[2];
        if (::pipe (ready) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            // Only what is safe after a fork of a process with threads.
            const int fd = ::open (path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
            const char held = fd >= 0 && ::flock (fd, LOCK_EX) == 0 ? 'h' : 'n';
            [[maybe_unused]] const auto told = ::write (ready[1], &held, 1);
            ::raise (SIGSTOP);
            ::_exit (0); // the lock goes with the process
        }
        ::close (ready[1]);
        char held = 0;
        pollfd p{ready[0], POLLIN, 0};
        const bool told = pid > 0 && ::poll (&p, 1, 30000) == 1 && ::read (ready[0], &held, 1) == 1;
        ::close (ready[0]);
        int status = 0;
        ok = told && held == 'h' && waitFor (status, WUNTRACED) && WIFSTOPPED (status);
    }

    ~StoppedLockHolder() { resume(); }

    StoppedLockHolder (const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator= (const StoppedLockHolder&) = delete;

    /** Lets the process go on; it ends, releasing the lock, before this returns. */
    void resume()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGCONT);
        int status = 0;
        waitFor (status, 0);
        pid = -1;
    }

    bool ok = false;

private:
    bool waitFor (int& status, int options) const
    {
        for (;;)
        {
            if (::waitpid (pid, &status, options) == pid)
                return true;
            if (errno != EINTR)
                return false;
        }
    }

    pid_t pid = -1;
};

/** Seconds fn took on the steady clock. */
template <typename Fn> double secondsTaken (Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace orvel::test
