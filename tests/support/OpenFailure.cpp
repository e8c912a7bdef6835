#include "OpenFailure.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
struct Planned
{
    std::string target;
    int error = 0;
    std::atomic<int> refused{0};
};

std::atomic<Planned*> planned{nullptr};

// Every thread opens through the replacement, so a plan that ends may still be looked at by an
// open in flight: it is kept until the program ends.
std::vector<std::unique_ptr<Planned>>& ended()
{
    static std::vector<std::unique_ptr<Planned>> plans;
    return plans;
}

/** True, with errno set, when path is the planned target. */
bool refuse (const char* path)
{
    auto* p = planned.load();
    if (p == nullptr || path == nullptr || p->target != path)
        return false;
    ++p->refused;
    errno = p->error;
    return true;
}

mode_t modeOf (int flags, va_list& more)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (more, int) : 0;
}
} // namespace

// glibc's open() under its other exported name; open and open64 are one function on x86-64,
// whichever _FILE_OFFSET_BITS makes a caller use.
extern "C" int __open64 (const char* path, int flags, ...);

extern "C" int open (const char* path, int flags, ...)
{
    va_list more;
    va_start (more, flags);
    const auto mode = modeOf (flags, more);
    va_end (more);
    return refuse (path) ? -1 : __open64 (path, flags, mode);
}

extern "C" int open64 (const char* path, int flags, ...)
{
    va_list more;
    va_start (more, flags);
    const auto mode = modeOf (flags, more);
    va_end (more);
    return refuse (path) ? -1 : __open64 (path, flags, mode);
}

extern "C" int access (const char* path, int mode) noexcept
{
    return refuse (path) ? -1 : ::faccessat (AT_FDCWD, path, mode, 0);
}

namespace orvel::test
{
OpenFailure::OpenFailure (const juce::File& target, int error)
{
    jassert (planned.load() == nullptr);
    auto* p = new Planned;
    p->target = target.getFullPathName().toStdString();
    p->error = error;
    planned.store (p);
}

OpenFailure::~OpenFailure()
{
    ended().emplace_back (planned.exchange (nullptr));
}

int OpenFailure::refused() const
{
    return planned.load()->refused.load();
}
} // namespace orvel::test
