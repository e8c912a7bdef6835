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
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvel::test
{
/** How much longer a step that must not wait for the settings lock may take while a stopped
    process holds it than the same step with the lock free (or than nothing, for a step that does
    next to nothing): three quarters of the lock's wait, which a step that waits loses at least
    once; the rest is room for a loaded machine. */
inline constexpr double lockWaitRuledOutSeconds = 0.75 * SettingsFileLock::maxWaitMs / 1000.0;

class StoppedLockHolder
{
public:
    /** Starts a process that holds the lock of makerFolder and stops itself; ok tells whether it
        holds the lock and is stopped. */
    explicit StoppedLockHolder (const juce::File& makerFolder = settingsFolder())
    {
        const auto lockFile = SettingsFileLock::getLockFile (makerFolder);
        lockFile.getParentDirectory().createDirectory();
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (fd >= 0)
                ::close (fd);
            return;
        }
        // A small program of its own, not a fork of this one: a stopped fork would share this
        // process's memory, and every page this process writes then would be copied first, which
        // makes the steps measured while it is stopped slower for no reason of their own. The
        // lock goes with the open file the child inherits, so this process's copy is closed.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_adddup2 (&actions, fd, 3);
        char* argv[] = {const_cast<char*> ("sh"), const_cast<char*> ("-c"), const_cast<char*> ("kill -STOP $$"),
                        nullptr};
        const bool spawned = ::posix_spawn (&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0;
        ::posix_spawn_file_actions_destroy (&actions);
        ::close (fd);
        if (! spawned)
        {
            pid = -1;
            return;
        }
        int status = 0;
        ok = waitFor (status, WUNTRACED) && WIFSTOPPED (status);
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
