// JUCE's first child process in a process where no child was started before it (this executable
// starts none before its tests, unlike one that runs its tests on an X server of its own): a host
// whose descriptor table is full at that first start() has its later children held by process
// file descriptors all the same, so kill() never reaches a process that took a freed id.

#include "HostChildren.h"

#include <gtest/gtest.h>

using namespace orvel::test;

// A first start() that found no descriptor free to ask the kernel about process file descriptors
// with tells nothing of the kernel.
TEST (HostChildProcessFirstStart, KillNeverReachesATakenIdAfterAFirstStartWithTheTableFull)
{
    if (const auto why = whyNoFreedIdCanBeHandedOn(); ! why.empty())
        GTEST_SKIP() << why;
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (exitDeathTestChild (killAfterTheHostReapedInANamespaceOfItsOwn (true)), testing::ExitedWithCode (0),
                 "clean");
}
