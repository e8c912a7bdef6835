#include "OpenFailure.h"

#include "FailurePlan.h"

#include <cstdarg>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Constant-initialised: the C library calls may come before any dynamic initialisation.
constinit orvel::test::FailurePlan plan;

orvel::test::FailurePlan::Plan* planFor (const char* path)
{
    auto* p = plan.current();
    return p != nullptr && path != nullptr && p->target == path ? p : nullptr;
}
} // namespace

// glibc's open() under its other exported name.
extern "C" int __open64 (const char* path, int flags, ...);

extern "C" int open (const char* path, int flags, ...)
{
    if (auto* p = planFor (path))
        return orvel::test::FailurePlan::refuse (*p);
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0)
    {
        va_list more;
        va_start (more, flags);
        mode = (mode_t) va_arg (more, int);
        va_end (more);
    }
    return __open64 (path, flags, mode);
}

// One function on x86-64, whichever _FILE_OFFSET_BITS makes a caller use.
extern "C" int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));

extern "C" int access (const char* path, int mode) noexcept
{
    if (auto* p = planFor (path))
        return orvel::test::FailurePlan::refuse (*p);
    return ::faccessat (AT_FDCWD, path, mode, 0);
}

namespace orvel::test
{
OpenFailure::OpenFailure (const juce::File& target, int error)
{
    plan.start (target, error);
}

OpenFailure::~OpenFailure()
{
    plan.end();
}

int OpenFailure::refused() const
{
    return plan.refused();
}
} // namespace orvel::test
