/*
 * Checks that operations registered with LastInstanceCleanup run once, when the last live
 * OrvelProcessor is destroyed, and are then dropped. It also checks that an operation may register
 * again while the list runs, and that this registration takes effect only on the next run.
 */
#include "ProcessorFixture.h"
#include "processor/LastInstanceCleanup.h"

namespace
{
int runs = 0;
void countRun()
{
    ++runs;
}
void registerAgain()
{
    // Runs inside runAll, so this add happens while the list is being run.
    LastInstanceCleanup::add (&countRun);
}

struct LastInstanceCleanupTest : public orvel::test::SettingsFolderTest
{
    LastInstanceCleanupTest() { runs = 0; }
};
} // namespace

TEST_F (LastInstanceCleanupTest, OnlyTheLastProcessorRunsTheRegisteredOperationsOnce)
{
    auto first = std::make_unique<OrvelProcessor>();
    auto second = std::make_unique<OrvelProcessor>();
    LastInstanceCleanup::add (&countRun);
    // Registering the same function twice still gives a single run below.
    LastInstanceCleanup::add (&countRun);

    first.reset();
    EXPECT_EQ (runs, 0);
    second.reset();
    EXPECT_EQ (runs, 1);

    // Run operations are forgotten until their owner registers again.
    std::make_unique<OrvelProcessor>().reset();
    EXPECT_EQ (runs, 1);
}

TEST_F (LastInstanceCleanupTest, AnOperationMayRegisterWhileTheListRuns)
{
    LastInstanceCleanup::add (&registerAgain);
    LastInstanceCleanup::runAll();
    // The first pass only runs registerAgain, which adds countRun for the next pass.
    EXPECT_EQ (runs, 0);
    LastInstanceCleanup::runAll();
    EXPECT_EQ (runs, 1);
}
