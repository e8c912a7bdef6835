/*
 * Tests for KX_ParameterStack. They cover how adding an entry grows the table and counts a change
 * by type, when set jumps, glides or only counts, how big a glide's step is and how many passes it
 * takes, how copyFrom first copies and later merges, and which flags consumeChanges leaves alone.
 * The SmoothedStack fixture adds one smoothed entry and one crossfade entry, sets 48 kHz with an
 * interval of 96, then zeroes the counters. Its pass helper calls smoothAll often enough for one
 * smoothing step. The last test checks that set, smoothAll and consumeChanges allocate nothing
 * once the stack is set up.
 */
#include "dsp/KX_ParameterStack.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// Value and target start equal, so a new entry is idle until set gives it a different target.
KX_Parameter makeEntry (int id, int smoothingMs, int type, float value)
{
    KX_Parameter p;
    p.id = id;
    p.name = "p" + std::to_string (id);
    p.smoothingTime = smoothingMs;
    p.changeType = type;
    p.value = value;
    p.target = value;
    return p;
}

// One smoothed entry (id 0, 200 ms) at 48 kHz with an interval of 96, changes consumed.
struct SmoothedStack
{
    KX_ParameterStack stack;

    SmoothedStack()
    {
        stack.addParameter (makeEntry (0, 200, KX_Parameter::smoothed, 0.0f));
        stack.addParameter (makeEntry (1, 0, KX_Parameter::crossfade, 0.0f));
        // Set the timing before consuming: the adds counted changes, and the tests expect the
        // counts to start at zero.
        stack.setTiming (48000.0f, 96);
        stack.consumeChanges();
    }

    KX_Parameter& entry() { return stack.parameters[0]; }

    /** Calls smoothAll until a pass has happened; returns the entry's value. */
    float pass()
    {
        // One step happens only once every smoothingInterval calls, so pass makes 96 calls here to
        // be sure of one step.
        for (int i = 0; i < stack.smoothingInterval; ++i)
            stack.smoothAll (0);
        return entry().value;
    }
};
} // namespace

TEST (KX_ParameterStack, AddParameterGrowsWithEmptyEntriesAndCounts)
{
    KX_ParameterStack stack;
    stack.addParameter (makeEntry (17, 0, KX_Parameter::smoothed, 1.0f));

    // An id past the end grows the table to id + 1 entries, so id 17 gives 18.
    ASSERT_EQ (stack.size(), 18);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (stack.parameters[(size_t) i].id, -1);
        EXPECT_TRUE (stack.parameters[(size_t) i].name.empty());
        EXPECT_EQ (stack.parameters[(size_t) i].value, 0.0f);
        // Filler entries get id -1, an empty name, value 0 and a sample rate of 44100.
        EXPECT_EQ (stack.parameters[(size_t) i].sampleRate, 44100.0f);
    }
    EXPECT_TRUE (stack.parameters[17].changed);
    EXPECT_EQ (stack.totalChanges, 1);
    EXPECT_EQ (stack.changesByType[0], 1);

    stack.addParameter (makeEntry (3, 0, 7, 2.0f)); // a type outside 0..3 counts only in the total
    EXPECT_EQ (stack.totalChanges, 2);
    EXPECT_EQ (stack.changesByType[0] + stack.changesByType[1] + stack.changesByType[2] + stack.changesByType[3], 1);

    // getValue returns the entry's value for an id in range and the given default for any other
    // id; with no default given, id 18 gives 0.
    EXPECT_EQ (stack.getValue (17), 1.0f);
    EXPECT_EQ (stack.getValue (18), 0.0f);
    EXPECT_EQ (stack.getValue (-1, 30.0f), 30.0f);
}

TEST (KX_ParameterStack, SetRules)
{
    // The decision table of set: start value/target, the call, and the outcome.
    struct Case
    {
        const char* what;
        bool startSmoothing; // glide from 0 towards 1 first
        float value;
        bool smooth;
        float expectValue;
        float expectTarget;
        bool expectSmoothing;
        int expectCounted;
    };
    // While gliding, set compares with both the current value and the target. A jump always lands
    // on the new value. Setting the value the entry stands on ends the glide.
    const Case cases[] = {
        {"same value, smooth, idle: nothing", false, 0.0f, true, 0.0f, 0.0f, false, 0},
        {"same value, jump, idle: nothing", false, 0.0f, false, 0.0f, 0.0f, false, 0},
        {"new value, jump", false, 0.5f, false, 0.5f, 0.5f, false, 1},
        {"new value, smooth: glides", false, 0.5f, true, 0.0f, 0.5f, true, 1},
        {"value it stands on while gliding, jump: stops there", true, 0.0f, false, 0.0f, 0.0f, false, 1},
        {"value it stands on while gliding, smooth: retargets there", true, 0.0f, true, 0.0f, 0.0f, false, 1},
        {"its own target while gliding, smooth: only counted", true, 1.0f, true, 0.0f, 1.0f, true, 1},
        {"its own target while gliding, jump: jumps", true, 1.0f, false, 1.0f, 1.0f, false, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SmoothedStack s;
        if (c.startSmoothing)
        {
            // Start a glide from 0 towards 1 and zero the counters, so each case counts only its
            // own call.
            s.stack.set (0, 1.0f, true);
            s.stack.consumeChanges();
        }

        s.stack.set (0, c.value, c.smooth);

        EXPECT_FLOAT_EQ (s.entry().value, c.expectValue);
        EXPECT_FLOAT_EQ (s.entry().target, c.expectTarget);
        EXPECT_EQ (s.entry().smoothing, c.expectSmoothing);
        EXPECT_EQ (s.stack.anySmoothing, c.expectSmoothing);
        EXPECT_EQ (s.stack.smoothingList.size(), c.expectSmoothing ? 1u : 0u);
        EXPECT_EQ (s.stack.totalChanges, c.expectCounted);
        EXPECT_EQ (s.stack.changesByType[0], c.expectCounted);
    }
}

TEST (KX_ParameterStack, OutOfRangeIdsAreIgnored)
{
    SmoothedStack s;
    s.stack.set (-1, 3.0f, false);
    s.stack.set (2, 3.0f, true);
    EXPECT_EQ (s.stack.totalChanges, 0);
    EXPECT_EQ (s.stack.size(), 2);
}

TEST (KX_ParameterStack, GlideOf200msAt48kHzInterval96)
{
    SmoothedStack s;
    s.stack.set (0, 1.0f, true);
    // The step is the distance over the number of passes. 200 ms at 48 kHz is 9600 frames, and
    // 9600 / 96 = 100 passes, so the step is 1 / 100 = 0.01.
    EXPECT_FLOAT_EQ (s.entry().step, 0.01f);

    int passes = 0;
    float previous = 0.0f;
    // The limit of 200 passes keeps a glide that stalls from looping forever.
    while (s.entry().value < 1.0f && passes < 200)
    {
        const float v = s.pass();
        ++passes;
        if (v < 1.0f)
        {
            EXPECT_NEAR (v - previous, 0.01f, 1e-6f);
        }
        previous = v;
    }
    EXPECT_EQ (passes, 101); // single-precision sums stay just below 1 after 100 steps
    EXPECT_EQ (s.entry().value, 1.0f);
    EXPECT_TRUE (s.entry().smoothing);

    // The next pass finds it at the target: it leaves the list, changed survives a consumer.
    s.pass();
    // The entry leaves the list only on the pass after the one that reached the target.
    EXPECT_FALSE (s.entry().smoothing);
    // clearPending keeps changed set through the next consumeChanges, so a consumer still sees the
    // final value.
    EXPECT_TRUE (s.entry().clearPending);
    EXPECT_FALSE (s.stack.anySmoothing);
    s.stack.consumeChanges();
    EXPECT_TRUE (s.entry().changed);
}

TEST (KX_ParameterStack, FastToggleEndsOnTheLastValue)
{
    // A toggle 0 -> 1 -> 0 within one smoothing pass must leave the entry at 0, idle.
    SmoothedStack s;
    s.stack.set (0, 1.0f, true);
    s.stack.set (0, 0.0f, true);
    for (int i = 0; i < 300; ++i)
        s.pass();
    EXPECT_EQ (s.entry().value, 0.0f);
    EXPECT_EQ (s.entry().target, 0.0f);
    EXPECT_FALSE (s.entry().smoothing);

    // Toggle back after a few steps: the glide reverses from where it stands.
    s.stack.set (0, 1.0f, true);
    // Two steps take the glide to 0.02; the set after them must reverse from there and not from 0
    // or 1.
    s.pass();
    s.pass();
    s.stack.set (0, 0.0f, true);
    for (int i = 0; i < 300; ++i)
        s.pass();
    EXPECT_EQ (s.entry().value, 0.0f);
}

TEST (KX_ParameterStack, UnusableTimingKeepsTheEntryInTheListWithoutMoving)
{
    KX_ParameterStack stack;
    auto p = makeEntry (0, 10, KX_Parameter::smoothed, 0.0f);
    // A sample rate of 0 gives no usable step, so the glide cannot move.
    p.sampleRate = 0.0f;
    stack.addParameter (p);
    stack.set (0, 1.0f, true);
    EXPECT_EQ (stack.parameters[0].step, 0.0f);
    // Four times the default interval of 64, enough for several passes with the default argument.
    for (int i = 0; i < 64 * 4; ++i)
        stack.smoothAll();
    EXPECT_EQ (stack.parameters[0].value, 0.0f);
    EXPECT_TRUE (stack.parameters[0].smoothing);
    EXPECT_TRUE (stack.parameters[0].changed);
    stack.set (0, 0.5f, false); // a jump ends it
    EXPECT_FALSE (stack.anySmoothing);
}

TEST (KX_ParameterStack, FirstCopyTakesEverythingLaterMergesKeepOwnTiming)
{
    KX_ParameterStack master;
    master.addParameter (makeEntry (0, 200, KX_Parameter::smoothed, 0.0f));
    master.addParameter (makeEntry (1, 0, KX_Parameter::report, 0.0f));
    master.addParameter (makeEntry (2, 0, KX_Parameter::reset, 44100.0f));

    KX_ParameterStack own;
    // The first copy takes names, values and timing, and counts one change for each entry: 3 here.
    own.copyFrom (master);
    ASSERT_EQ (own.size(), 3);
    EXPECT_EQ (own.totalChanges, 3);
    EXPECT_EQ (own.parameters[0].name, "p0");
    own.consumeChanges();

    // The master is prepared for 48 kHz; the instance keeps 44100 and 64.
    master.setTiming (48000.0f, 96);
    master.set (2, 48000.0f, true);
    master.set (0, 0.0f, true);
    master.parameters[0].target = 1.0f; // the master is mid-glide towards 1 from 0
    own.parameters[1].value = 3683.0f;  // the latency the instance wrote
    master.parameters[1].value = 0.0f;
    // The report entry (type 3) keeps its own value; other values and any glide come from the
    // master.
    own.copyFrom (master);

    EXPECT_EQ (own.parameters[0].sampleRate, 44100.0f);
    EXPECT_EQ (own.parameters[0].stepInterval, 64);
    EXPECT_EQ (own.smoothingInterval, 64);
    EXPECT_EQ (own.parameters[1].value, 3683.0f); // type 3 never overwritten
    EXPECT_EQ (own.parameters[2].value, 48000.0f);
    EXPECT_TRUE (own.parameters[0].smoothing);
    // This is the 200 ms glide at 44100 Hz and interval 64: 8820 / 64 ≈ 137.8 passes, so the step
    // is about 0.00726.
    EXPECT_FLOAT_EQ (own.parameters[0].step, 1.0f / (0.2f * 44100.0f / 64.0f));
    EXPECT_EQ (own.smoothingList, std::vector<int>{0});

    // An unchanged source entry whose changed flag is set still counts.
    own.consumeChanges();
    master.consumeChanges();
    master.parameters[2].changed = true;
    // Only the changed flag marks entry 2 here; its value already matches.
    own.copyFrom (master);
    EXPECT_EQ (own.totalChanges, 1);
    EXPECT_TRUE (own.parameters[2].changed);

    // Copying a stack into itself does nothing.
    own.consumeChanges();
    // Copying a stack into itself must not count changes.
    own.copyFrom (own);
    EXPECT_EQ (own.totalChanges, 0);
}

TEST (KX_ParameterStack, ConsumeSparesSmoothingAndClearPendingEntries)
{
    SmoothedStack s;
    s.stack.set (0, 1.0f, true);
    s.stack.set (1, 1.0f, false);
    // The gliding entry keeps changed so consumers see every step. The jumped entry is cleared,
    // and the counters return to zero.
    s.stack.consumeChanges();
    EXPECT_TRUE (s.entry().changed);
    EXPECT_FALSE (s.stack.parameters[1].changed);
    EXPECT_EQ (s.stack.totalChanges, 0);
    EXPECT_EQ (s.stack.changesByType[1], 0);
}

TEST (KX_ParameterStack, SmoothingAllocatesNothing)
{
    SmoothedStack s;
    // Count only allocations made after the fixture is built, while the set, smoothAll and
    // consumeChanges loop runs.
    orvel::test::AllocationCounter counter;
    for (int k = 0; k < 50; ++k)
    {
        s.stack.set (0, (float) (k % 3), true);
        s.stack.set (1, (float) (k % 2), false);
        for (int i = 0; i < 500; ++i)
            s.stack.smoothAll();
        s.stack.consumeChanges();
    }
    EXPECT_EQ (counter.count(), 0u);
}
