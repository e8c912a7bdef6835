#include "params/BoundedFileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String largerThan (std::size_t maxBytes)
{
    return "larger than " + juce::String ((juce::uint64) maxBytes) + " bytes";
}
} // namespace

BoundedFileRead::BoundedFileRead (const juce::File& file, std::size_t maxBytes)
{
    // Not juce::File::loadFileAsData or a FileInputStream: they give an empty result for a file
    // they cannot open or read, keep no reason, and block on a FIFO or read a device without end.
    // O_NONBLOCK makes the open of a FIFO return at once; fstat then refuses it.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        // ENOTDIR: a plain file stands where a folder on the way should be, so nothing can be
        // at the path and nothing there can be lost; a write will fail with its own reason.
        missing = errno == ENOENT || errno == ENOTDIR;
        if (! missing)
            problem = std::strerror (errno);
        return;
    }

    struct stat status;
    if (::fstat (fd, &status) != 0)
        problem = std::strerror (errno);
    else if (! S_ISREG (status.st_mode))
        problem = "not a regular file";
    else if ((std::size_t) status.st_size > maxBytes)
        problem = largerThan (maxBytes);
    else
    {
        // A regular file is read as any other; a file system that honoured O_NONBLOCK for reads
        // could otherwise cut it short with EAGAIN.
        if (const int flags = ::fcntl (fd, F_GETFL); flags != -1)
            ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
        // Past the limit only by one buffer, so that a file growing while it is read is refused too.
        char buffer[8192];
        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got > 0)
            {
                bytes.append (buffer, (size_t) got);
                if (bytes.getSize() > maxBytes)
                {
                    problem = largerThan (maxBytes);
                    break;
                }
            }
            else if (got == 0)
                break;
            else if (errno != EINTR)
            {
                problem = std::strerror (errno);
                break;
            }
        }
    }
    ::close (fd);
    if (problem.isNotEmpty())
        bytes.reset();
}
