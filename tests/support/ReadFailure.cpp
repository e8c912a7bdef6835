#include "ReadFailure.h"

#include "FailurePlan.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Constant-initialised: the C library calls may come before any dynamic initialisation.
constinit orvel::test::FailurePlan plan;

bool readsTarget (int fd, const orvel::test::FailurePlan::Plan& p)
{
    struct stat opened, named;
    return ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && ::stat (p.target.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

// glibc's read() under its other exported name.
extern "C" ssize_t __read (int fd, void* buffer, size_t size);

extern "C" ssize_t read (int fd, void* buffer, size_t size)
{
    if (auto* p = plan.current(); p != nullptr && readsTarget (fd, *p))
        return orvel::test::FailurePlan::refuse (*p);
    return __read (fd, buffer, size);
}

namespace orvel::test
{
ReadFailure::ReadFailure (const juce::File& target, int error)
{
    plan.start (target, error);
}

ReadFailure::~ReadFailure()
{
    plan.end();
}

int ReadFailure::refused() const
{
    return plan.refused();
}
} // namespace orvel::test
