#pragma once

// A descriptor table as a host's may be when it has run out: full but for a few numbers, under a
// small limit set for the purpose so that filling it is quick. For a process of a test's own.

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvel::test
{
class FullDescriptorTable
{
public:
    /** Fills this process's table but for `free` numbers, under a limit of `limit` numbers. */
    explicit FullDescriptorTable (int free, rlim_t limit = 256)
    {
        ok = ::getrlimit (RLIMIT_NOFILE, &previous) == 0;
        rlimit lowered = previous;
        lowered.rlim_cur = std::min (limit, previous.rlim_cur);
        ok = ok && ::setrlimit (RLIMIT_NOFILE, &lowered) == 0;
        held.reserve ((size_t) lowered.rlim_cur);
        int fd = -1;
        while (ok && (fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0)
            held.push_back (fd);
        ok = ok && errno == EMFILE;
        for (int i = 0; i < free && ! held.empty(); ++i)
        {
            ::close (held.back());
            held.pop_back();
        }
    }

    ~FullDescriptorTable() { empty(); }

    /** Closes what it opened and puts the limit back. */
    void empty()
    {
        for (const int fd : held)
            ::close (fd);
        held.clear();
        if (ok)
            ::setrlimit (RLIMIT_NOFILE, &previous);
        ok = false;
    }

    FullDescriptorTable (const FullDescriptorTable&) = delete;
    FullDescriptorTable& operator= (const FullDescriptorTable&) = delete;

    /** Whether the table was filled. */
    bool ok = false;

private:
    rlimit previous{};
    std::vector<int> held;
};
} // namespace orvel::test
