#include "FrozenStat.h"

#include <atomic>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{
struct Frozen
{
    std::string target;
    struct stat info = {};
};

// Constant-initialised: the C library calls may come before any dynamic initialisation.
constinit std::atomic<Frozen*> frozen{nullptr};
} // namespace

extern "C" int stat (const char* path, struct stat* info) noexcept
{
    if (auto* f = frozen.load(); f != nullptr && path != nullptr && f->target == path)
    {
        *info = f->info;
        return 0;
    }
    return ::fstatat (AT_FDCWD, path, info, 0);
}

// One function on x86-64, whichever _FILE_OFFSET_BITS makes a caller use.
extern "C" int stat64 (const char* path, struct stat64* info) noexcept __attribute__ ((alias ("stat")));

namespace orvel::test
{
FrozenStat::FrozenStat (const juce::File& target)
{
    auto* f = new Frozen;
    f->target = target.getFullPathName().toStdString();
    ::fstatat (AT_FDCWD, f->target.c_str(), &f->info, 0);
    jassert (frozen.load() == nullptr);
    frozen.store (f);
}

FrozenStat::~FrozenStat()
{
    delete frozen.exchange (nullptr);
}
} // namespace orvel::test
