#include "ReadFailure.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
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

// Every thread reads through the replacement, so a plan that ends may still be looked at by a
// read in flight: it is kept until the program ends.
std::vector<std::unique_ptr<Planned>>& ended()
{
    static std::vector<std::unique_ptr<Planned>> plans;
    return plans;
}

bool readsTarget (int fd, const Planned& p)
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
    if (auto* p = planned.load(); p != nullptr && readsTarget (fd, *p))
    {
        ++p->refused;
        errno = p->error;
        return -1;
    }
    return __read (fd, buffer, size);
}

namespace orvel::test
{
ReadFailure::ReadFailure (const juce::File& target, int error)
{
    jassert (planned.load() == nullptr);
    auto* p = new Planned;
    p->target = target.getFullPathName().toStdString();
    p->error = error;
    planned.store (p);
}

ReadFailure::~ReadFailure()
{
    ended().emplace_back (planned.exchange (nullptr));
}

int ReadFailure::refused() const
{
    return planned.load()->refused.load();
}
} // namespace orvel::test
