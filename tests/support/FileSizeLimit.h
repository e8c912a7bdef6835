#pragma once

// A write cut short as a full disk cuts it, without root: while the limit holds, a write()
// that crosses it stores what fits and returns the short count, and the next one fails with
// EFBIG. SIGXFSZ, which would end the process, is ignored meanwhile. Works as root too.

#include <csignal>

#include <sys/resource.h>

namespace orvel::test
{
/** Limits every file this process writes to `bytes` until destroyed, then restores the previous
    limit and SIGXFSZ's previous handler. The limit and the handler are the whole process's. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        handlerSet = ::sigaction (SIGXFSZ, &ignore, &previousHandler) == 0;
        limitRead = ::getrlimit (RLIMIT_FSIZE, &previousLimit) == 0;
        auto limit = previousLimit;
        limit.rlim_cur = bytes;
        ok = handlerSet && limitRead && ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~FileSizeLimit()
    {
        if (limitRead)
            ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        if (handlerSet)
            ::sigaction (SIGXFSZ, &previousHandler, nullptr);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

    /** Whether the limit is in force. */
    bool ok = false;

private:
    struct sigaction previousHandler = {};
    rlimit previousLimit = {};
    bool handlerSet = false, limitRead = false;
};
} // namespace orvel::test
