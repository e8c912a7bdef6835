/*
 * Tests how KX_MasterStack fills a KX_ParameterStack with the master parameters, maps a quality
 * setting and a host rate to an oversampling factor, and prepares the stack for a rate and channel
 * count. addEntries has to run before prepare, since prepare writes into entries that addEntries
 * created. The prepare test calls consumeChanges first, so the change counts it checks come from
 * prepare alone.
 */
#include "dsp/KX_MasterStack.h"

#include "dsp/KXP.h"

#include <gtest/gtest.h>

TEST (KX_MasterStack, EighteenEntriesAtTheirIds)
{
    struct Expected
    {
        const char* name;
        int id;
        int smoothingMs;
        int type;
        float value;
    };
    // The rows are not in id order. Each row is looked up at parameters[id], so the order does not
    // matter, but together the ids must cover 0 to 17 exactly once.
    const Expected expected[] = {
        {"hostSampleRate", 14, 0, 2, 44100.0f},
        {"oversamplingX", 12, 0, 2, 1.0f},
        {"latencySamples", 15, 0, 3, 0.0f},
        {"numChannels", 16, 0, 2, 2.0f},
        {"delta_include_recover", 17, 0, 0, 1.0f},
        {"active", 0, 10, 0, 0.0f},
        {"tilt", 1, 200, 0, 0.0f},
        {"crossover", 2, 0, 0, 4000.0f},
        {"depth", 3, 0, 0, 0.0f},
        {"focus_listen", 4, 0, 1, 0.0f},
        {"ch_mode", 5, 0, 1, 0.0f},
        {"ch_link_lr", 6, 10, 0, 0.0f},
        {"ch_weight_ms", 7, 10, 0, 0.0f},
        {"bypass_master", 8, 0, 0, 0.0f},
        {"recover", 9, 0, 0, 100.0f},
        {"delta", 10, 200, 0, 0.0f},
        {"sidechain", 11, 0, 1, 0.0f},
        {"output", 13, 0, 0, 0.0f},
    };

    KX_ParameterStack master;
    KX_MasterStack::addEntries (master);

    ASSERT_EQ (master.size(), 18);
    EXPECT_EQ (master.totalChanges, 18);
    // These counts follow from the table: eleven rows of type 0, three each of types 1 and 2, and
    // one of type 3.
    EXPECT_EQ (master.changesByType[0], 11);
    EXPECT_EQ (master.changesByType[1], 3);
    EXPECT_EQ (master.changesByType[2], 3);
    EXPECT_EQ (master.changesByType[3], 1);
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        // The stack is indexed by id, so this lookup only works because the ids are dense from 0.
        const auto& p = master.parameters[(size_t) e.id];
        EXPECT_EQ (p.id, e.id);
        EXPECT_EQ (p.name, e.name);
        EXPECT_EQ (p.smoothingTime, e.smoothingMs);
        EXPECT_EQ (p.changeType, e.type);
        EXPECT_EQ (p.value, e.value);
        EXPECT_EQ (p.target, e.value);
        EXPECT_EQ (p.step, 0.0f);
        EXPECT_EQ (p.sampleRate, 44100.0f);
        EXPECT_EQ (p.stepInterval, 64);
    }
    EXPECT_EQ (KXP.count, 14);
}

TEST (KX_MasterStack, QualityToFactor)
{
    struct Case
    {
        int rate;
        // Indexed by quality 0 to 3. Going from 44.1 or 48 kHz to 88.2 or 96 kHz halves each
        // factor, and 192 kHz halves it again, but no factor goes below 1.
        int factors[4]; // Off, Normal, High, Ultra
    };
    const Case cases[] = {
        {44100, {1, 2, 4, 8}}, {48000, {1, 2, 4, 8}},  {88200, {1, 1, 2, 4}},
        {96000, {1, 1, 2, 4}}, {192000, {1, 1, 1, 2}},
    };
    for (const auto& c : cases)
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ (KX_MasterStack::oversamplingFactor (q, c.rate), c.factors[q]) << c.rate << " Hz, quality " << q;

    // Qualities outside 0 to 3 clamp to the ends: 7 acts as Ultra (8 at 44.1 kHz) and -1 acts as
    // Off (1).
    EXPECT_EQ (KX_MasterStack::oversamplingFactor (7, 44100), 8);
    EXPECT_EQ (KX_MasterStack::oversamplingFactor (-1, 44100), 1);
}

TEST (KX_MasterStack, PrepareSetsRateFactorChannelsAndTiming)
{
    KX_ParameterStack master;
    KX_MasterStack::addEntries (master);
    // This clears the counts from addEntries, so the three type-2 changes checked below are the
    // ones prepare makes.
    master.consumeChanges();

    KX_MasterStack::prepare (master, 48000, 1, 2);

    EXPECT_EQ (master.getValue (KXP.numChannels), 1.0f);
    EXPECT_EQ (master.getValue (KXP.hostSampleRate), 48000.0f);
    EXPECT_EQ (master.getValue (KXP.oversampling), 2.0f);
    EXPECT_EQ (master.changesByType[2], 3);
    EXPECT_EQ (master.sampleRate, 48000.0f);
    // At 48000 Hz the interval of 96 replaces the default of 64 in every parameter.
    EXPECT_EQ (master.smoothingInterval, 96);
    for (const auto& p : master.parameters)
    {
        EXPECT_EQ (p.stepInterval, 96);
        EXPECT_EQ (p.sampleRate, 48000.0f);
    }
}
