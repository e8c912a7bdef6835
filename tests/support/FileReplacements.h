#pragma once

// How often a file was written, told by the kernel (inotify): every replacement by a rename onto
// its name, as each settings save makes one, and every write of it in place.

#include <juce_core/juce_core.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace orvel::test
{
/** Counts the writes of `file` from when this is made; its folder must exist. */
class FileReplacements
{
public:
    explicit FileReplacements (const juce::File& file) : name (file.getFileName().toStdString())
    {
        fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            ::inotify_add_watch (fd, file.getParentDirectory().getFullPathName().toRawUTF8(),
                                 IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileReplacements()
    {
        if (fd >= 0)
            ::close (fd);
    }
    FileReplacements (const FileReplacements&) = delete;
    FileReplacements& operator= (const FileReplacements&) = delete;

    /** The writes so far; -1 when the kernel cannot tell them. */
    int count()
    {
        if (fd < 0)
            return -1;
        alignas (inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            for (auto* at = buffer; at < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (at);
                if (event->len > 0 && name == event->name)
                    ++writes;
                at += sizeof (inotify_event) + event->len;
            }
        return writes;
    }

private:
    std::string name;
    int fd = -1;
    int writes = 0;
};
} // namespace orvel::test
