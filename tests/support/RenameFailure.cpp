/*
 * Replaces the C library's rename() so that a test can make one rename onto a chosen path fail, or
 * run a hook before every rename onto it. RenameFailure and RenameHook each allocate one Planned
 * record and publish it through the atomic pointer; the replaced rename() reads that record, and
 * the destructor deletes it. Only one of them may live at a time.
 */
#include "RenameFailure.h"

#include "FileSizeLimit.h"

#include <atomic>
#include <cstdio>
#include <string>

#include <fcntl.h>

namespace
{
struct Planned
{
    std::string target;
    int error = 0;
    std::optional<rlim_t> fileSizeLimit;
    std::optional<orvel::test::FileSizeLimit> limit;
    bool failed = false;
    int attempts = 0;
    std::function<void()> before;
};

std::atomic<Planned*> planned{nullptr};
} // namespace

// glibc has no internal name for rename() to forward to; renameat() does the same from the
// current folder.
extern "C" int rename (const char* from, const char* to) noexcept
{
    if (auto* p = planned.load(); p != nullptr && to != nullptr && p->target == to)
    {
        ++p->attempts;
        if (p->before)
            p->before();
        else if (! p->failed)
        {
            // Marked before returning, so a caller that tries again goes through. The size limit
            // starts only at this failure, so writes made before it are not cut short.
            p->failed = true;
            if (p->fileSizeLimit)
                p->limit.emplace (*p->fileSizeLimit);
            errno = p->error;
            return -1;
        }
    }
    return ::renameat (AT_FDCWD, from, AT_FDCWD, to);
}

namespace orvel::test
{
RenameFailure::RenameFailure (const juce::File& target, int error, std::optional<rlim_t> fileSizeLimit)
{
    jassert (planned.load() == nullptr);
    // The hook stays empty here, so the failing branch is taken, with failed false and attempts at
    // 0.
    planned.store (new Planned{target.getFullPathName().toStdString(), error, fileSizeLimit, {}});
}

RenameFailure::~RenameFailure()
{
    delete planned.exchange (nullptr);
}

int RenameFailure::attempts() const
{
    return planned.load()->attempts;
}

RenameHook::RenameHook (const juce::File& target, std::function<void()> before)
{
    jassert (planned.load() == nullptr);
    auto* p = new Planned;
    p->target = target.getFullPathName().toStdString();
    p->before = std::move (before);
    planned.store (p);
}

RenameHook::~RenameHook()
{
    delete planned.exchange (nullptr);
}
} // namespace orvel::test
