/*
 * Tests a three-slot exchange between a writer that pushes payloads and a reader that polls them.
 * Each push rotates the newest, read and write indices through all three slots and sets the fresh
 * flag. A read returns the slot pushed just before the newest and clears the flag. Once every slot
 * has taken the payload size, pushes allocate nothing. A reader thread racing a writer never sees
 * a payload mixed from two pushes, and never sees push numbers go backwards.
 */
#include "dsp/KX_Algorithm_GUI_Bridge.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Each column holds a single value, so a test can tell which push a read returned from its first
// element.
KX_Algorithm_GUI_Bridge::Payload meterPair (double left, double right)
{
    return {arma::Col<double>{left}, arma::Col<double>{right}};
}

struct Indices
{
    int newest, read, write;
};

// Takes a snapshot of the three atomic indices, one load each.
Indices indicesOf (const KX_Algorithm_GUI_Bridge& b)
{
    return {b.newestIndex.load(), b.readIndex.load(), b.writeIndex.load()};
}
} // namespace

TEST (KX_Algorithm_GUI_Bridge, PushesRotateTheSlots)
{
    KX_Algorithm_GUI_Bridge bridge;
    // The rows are (newest, read, write) after each of four pushes from a new bridge. The rotation
    // has period three, so the fourth row repeats the first.
    const Indices expected[] = {{2, 0, 1}, {1, 2, 0}, {0, 1, 2}, {2, 0, 1}};
    for (const auto& e : expected)
    {
        bridge.pushData (meterPair (-1.0, -2.0));
        const auto got = indicesOf (bridge);
        EXPECT_EQ (got.newest, e.newest);
        EXPECT_EQ (got.read, e.read);
        EXPECT_EQ (got.write, e.write);
        // Fresh is set by every push, whether or not anything has been read in between.
        EXPECT_TRUE (bridge.isFresh());
    }
}

TEST (KX_Algorithm_GUI_Bridge, ReaderGetsThePushBeforeTheNewest)
{
    KX_Algorithm_GUI_Bridge bridge;
    KX_Algorithm_GUI_Bridge::Payload out = meterPair (7.0, 7.0);

    // Before any push: nothing, out untouched.
    EXPECT_FALSE (bridge.readData (out));
    // A failed read leaves the output payload as it was, still holding the 7.0 it was built with.
    EXPECT_EQ (out[0](0), 7.0);

    // After one push the read slot is still the empty initial one.
    bridge.pushData (meterPair (-1.0, -1.5));
    EXPECT_TRUE (bridge.readData (out));
    // The read succeeds but copies the slot that no push has written yet, so the payload comes
    // back empty.
    EXPECT_TRUE (out.empty());

    // A then B: the read returns A and clears fresh; a second read returns nothing.
    bridge.pushData (meterPair (-3.0, -4.0));
    EXPECT_TRUE (bridge.readData (out));
    ASSERT_EQ (out.size(), 2u);
    EXPECT_EQ (out[0](0), -1.0);
    EXPECT_EQ (out[1](0), -1.5);
    EXPECT_FALSE (bridge.isFresh());
    // The first read cleared fresh, so with no new push a second read reports nothing.
    EXPECT_FALSE (bridge.readData (out));

    // Pushes without reads keep rotating; the next read is the second-to-last push.
    for (int k = 1; k <= 5; ++k)
        bridge.pushData (meterPair (-10.0 * k, -10.0 * k - 1.0));
    // The pushes put -10 to -50 in the left column. The read gets the fourth push, k = 4, which is
    // -40 and -41, not the newest one at -50.
    EXPECT_TRUE (bridge.readData (out));
    EXPECT_EQ (out[0](0), -40.0);
    EXPECT_EQ (out[1](0), -41.0);
}

TEST (KX_Algorithm_GUI_Bridge, PushAllocatesOnlyWhileTheSlotsTakeTheirSizes)
{
    KX_Algorithm_GUI_Bridge bridge;
    const auto payload = meterPair (-1.0, -2.0);
    // Three warm-up pushes let each of the three slots grow to the payload's size once. Later
    // copies can then reuse that storage.
    for (int k = 0; k < 3; ++k)
        bridge.pushData (payload);

    orvel::test::AllocationCounter counter;
    for (int k = 0; k < 1000; ++k)
        bridge.pushData (payload);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (KX_Algorithm_GUI_Bridge, AReadRacingPushesNeverSeesAHalfWrittenSlot)
{
    // Large payloads whose every element carries the push number: a torn copy would mix two.
    constexpr int pushes = 20000;
    constexpr arma::uword length = 4096;
    KX_Algorithm_GUI_Bridge bridge;
    std::atomic<bool> done{false};

    std::thread writer (
        [&]
        {
            // The payload is built once outside the loop, so the writer only refills it and the
            // race stresses copying rather than allocation.
            KX_Algorithm_GUI_Bridge::Payload payload{arma::Col<double> (length), arma::Col<double> (length)};
            for (int k = 1; k <= pushes; ++k)
            {
                payload[0].fill (k);
                payload[1].fill (-k);
                bridge.pushData (payload);
            }
            done = true;
        });

    KX_Algorithm_GUI_Bridge::Payload out;
    int reads = 0, torn = 0;
    double last = 0.0;
    bool ordered = true;
    while (! done)
    {
        if (! bridge.readData (out))
            continue;
        ++reads;
        // Skips the empty initial slot that an early read can return.
        if (out.size() != 2)
            continue;
        const double k = out[0](0);
        // Every element of a whole push equals k on the left and -k on the right. Any mismatch
        // means the copy overlapped a later push.
        if (arma::any (out[0] != k) || arma::any (out[1] != -k))
            ++torn;
        // Push numbers seen by successive reads must never decrease.
        if (k < last)
            ordered = false;
        last = k;
    }
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_TRUE (ordered);
    EXPECT_GT (reads, 0);
}
