/*
 * Checks that FileSizeLimit cuts a write short at its limit, fails the next one with EFBIG, and,
 * once destroyed, puts back the file size limit and the SIGXFSZ handler it found.
 */
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using orvel::test::FileSizeLimit;

TEST (FileSizeLimit, CutsAWriteShortThenFailsItAndRestoresTheLimitAndTheHandler)
{
    rlimit limitBefore = {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &limitBefore), 0);
    struct sigaction handlerBefore = {};
    ASSERT_EQ (::sigaction (SIGXFSZ, nullptr, &handlerBefore), 0);

    const juce::TemporaryFile temp;
    const int fd = ::open (temp.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE (fd, 0);
    const char data[100] = {};
    {
        FileSizeLimit limit (60);
        ASSERT_TRUE (limit.ok);
        // 100 bytes against a limit of 60: the first 60 are stored and the short count comes back,
        // with SIGXFSZ ignored.
        EXPECT_EQ (::write (fd, data, sizeof (data)), 60) << "what fits, without an error";
        errno = 0;
        // The file now stands at the limit, so any further write fails.
        EXPECT_EQ (::write (fd, data, 40), -1);
        EXPECT_EQ (errno, EFBIG);
    }
    // The guard's scope has closed, so 40 more bytes go past offset 60 in full.
    EXPECT_EQ (::write (fd, data, 40), 40) << "no limit after the guard";
    ::close (fd);

    rlimit limitAfter = {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &limitAfter), 0);
    EXPECT_EQ (limitAfter.rlim_cur, limitBefore.rlim_cur);
    EXPECT_EQ (limitAfter.rlim_max, limitBefore.rlim_max);
    struct sigaction handlerAfter = {};
    ASSERT_EQ (::sigaction (SIGXFSZ, nullptr, &handlerAfter), 0);
    EXPECT_EQ (handlerAfter.sa_handler, handlerBefore.sa_handler);
}
