#include "params/SettingsFileLock.h"

#include "params/ParamList.h"

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (5);

/** The process's hold on one lock file: one descriptor, however many holders nest. */
struct Hold
{
    int fd = -1;
    int depth = 0;
};

/** Guards the holds, and keeps the process's other threads out while a holder lives. */
juce::CriticalSection& processGuard()
{
    static juce::CriticalSection guard;
    return guard;
}

std::map<juce::String, Hold>& holds()
{
    static std::map<juce::String, Hold> byPath;
    return byPath;
}

/** The busy holders living on this thread: a holder nested in one is busy too. */
thread_local int busyHolders = 0;

int openLockFile (const juce::File& file)
{
    // Reading is all flock needs, so a lock file another user made serves too; a pipe in its
    // place must not block the open.
    const auto open = [&file] {
        return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                       0666);
    };
    int fd = open();
    if (fd < 0 && errno == ENOENT)
    {
        // Another process may make the folder at the same moment, and then the making fails:
        // the second open is what tells.
        file.getParentDirectory().createDirectory();
        fd = open();
    }
    return fd;
}
} // namespace

SettingsFileLock::SettingsFileLock (const juce::File& makerFolder, Wait wait)
    : path (getLockFile (makerFolder).getFullPathName())
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds (wait == Wait::bounded ? maxWaitMs : 0);
    const auto waitMore = [deadline]
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (pollInterval);
        return true;
    };
    const auto giveUp = [this]
    {
        busy = countedBusy = true;
        ++busyHolders;
    };

    // The outer holder's wait ran out already; this one would only wait its bound again.
    if (busyHolders > 0)
    {
        giveUp();
        return;
    }

    while (! (inProcess = processGuard().tryEnter()))
        if (! waitMore())
        {
            giveUp();
            return;
        }

    if (const auto held = holds().find (path); held != holds().end())
    {
        ++held->second.depth;
        counted = locked = true;
        return;
    }

    const int fd = openLockFile (juce::File (path));
    if (fd < 0)
        return;
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            holds()[path] = {fd, 1};
            counted = locked = true;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            break; // no lock support here: go on without it
        if (! waitMore())
        {
            giveUp();
            break;
        }
    }
    ::close (fd);
}

SettingsFileLock::~SettingsFileLock()
{
    if (countedBusy)
        --busyHolders;
    if (counted)
    {
        // Closing the process's only descriptor of the file releases the lock.
        if (const auto held = holds().find (path); --held->second.depth == 0)
        {
            ::close (held->second.fd);
            holds().erase (held);
        }
    }
    if (inProcess)
        processGuard().exit();
}

juce::File SettingsFileLock::getLockFile (const juce::File& makerFolder)
{
    return makerFolder.getSiblingFile (makerFolder.getFileName() + ".lock");
}

juce::File SettingsFileLock::getDefaultMakerFolder()
{
    return juce::File (ParamList::getConfigFileFullPath ({}));
}
