/*
 * Tests the poller KX_UI_State against a parameter store built as the processor builds it. Each
 * test changes parameters through the store's UI, host or DSP entry points, calls checkForUpdates,
 * and compares the reports that each Recorder pushes into one shared log. The fixture watches
 * every parameter and registers listener 1 before listener 2. It then runs one poll with the
 * editor mark forced, so every test starts with an empty log and nothing pending. Teardown
 * releases the store before its config file and the last manager instance are cleared.
 */
#include "editor/KX_UI_State.h"

#include "AllocationCounter.h"
#include "dsp/KXP.h"
#include "params/ParamList.h"
#include "params/UberParamManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// One listener callback. Values are compared exactly, so expected values must be read back from
// the same parameter, as both() does.
struct Report
{
    int listener;
    int index;
    double value;
    unsigned int flags;

    bool operator== (const Report& o) const
    {
        return listener == o.listener && index == o.index && value == o.value && flags == o.flags;
    }
};

// Lets gtest print a failing Report readably. Flags are shown in hex, then the stream is switched
// back to decimal so later output is not hex.
std::ostream& operator<< (std::ostream& os, const Report& r)
{
    return os << "{listener " << r.listener << ", index " << r.index << ", value " << r.value << ", flags 0x"
              << std::hex << r.flags << std::dec << "}";
}

/** Appends every report to a log shared by all recorders, so the calling order shows. */
struct Recorder : public KX_UI_State::Listener
{
    Recorder (int idIn, std::vector<Report>& logIn) : id (idIn), log (logIn) {}

    // The report is logged before onChange runs, so a hook that changes the listeners finds its
    // own report already in the log.
    void uiStateChanged (int index, double value, unsigned int changeFlags) override
    {
        log.push_back ({id, index, value, changeFlags});
        if (onChange)
            onChange();
    }

    int id;
    std::vector<Report>& log;
    // An optional hook run after each logged report; tests use it to allocate memory or to change
    // listeners in the middle of a poll.
    std::function<void()> onChange;
};

/** The product's parameter store as the processor builds it, watched as the product editor
    watches it, with the main panel (listener 1) registered before the editor template (2). */
struct PollerTest : public ::testing::Test
{
    PollerTest()
    {
        for (int i = 0; i < KXP.count; ++i)
            poller.watch (i);
        // Registration order sets calling order: every change reaches the panel before the editor.
        poller.addListener (&panel);
        poller.addListener (&editor);
        // As the editor base does when it opens.
        store->getParamManager().forceChanged (Parameter::editorBit);
        // This first poll reports every parameter; clearing the log afterwards leaves each test
        // starting from nothing.
        poller.checkForUpdates();
        log.clear();
    }

    ~PollerTest() override
    {
        store.reset();
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    Parameter& param (int index) { return *store->getParamManager()[index]; }

    // The expected pair for one change: listener 1, then listener 2, both with the parameter's
    // current logical value and the given flags.
    std::vector<Report> both (int index, unsigned int flags)
    {
        const auto value = param (index).getLogicalValue();
        return {{1, index, value, flags}, {2, index, value, flags}};
    }

    // Clears any saved config and the previous manager instance first, so each store starts from
    // defaults.
    static std::unique_ptr<UberParamManager> makeStore()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
        return std::make_unique<UberParamManager> (OrvelProcessor::initParameters(), "Orvel.conf");
    }

    // Members are built in declaration order, so the store exists before the poller takes it, and
    // the log before the recorders bind to it.
    std::unique_ptr<UberParamManager> store = makeStore();
    KX_UI_State poller{store.get()};
    std::vector<Report> log;
    Recorder panel{1, log};
    Recorder editor{2, log};
};

TEST_F (PollerTest, FirstPollAfterOpeningReportsEveryParameterInOrderPanelFirst)
{
    store.reset();
    auto localStore = makeStore();
    KX_UI_State fresh (localStore.get());
    for (int i = 0; i < KXP.count; ++i)
        fresh.watch (i);
    fresh.addListener (&panel);
    fresh.addListener (&editor);
    fresh.addListener (&panel); // a second registration changes nothing
    localStore->getParamManager().forceChanged (Parameter::editorBit);

    fresh.checkForUpdates();

    // Two reports per parameter: the duplicate registration of the panel added no third call.
    ASSERT_EQ (log.size(), size_t (2 * KXP.count));
    for (int i = 0; i < KXP.count; ++i)
    {
        const auto& p = *localStore->getParamManager()[i];
        // Only the PLUGIN_LOAD bit is fixed, so the flags are taken from the panel's report and
        // the editor's must match them.
        const auto flags = log[size_t (2 * i)].flags;
        EXPECT_EQ (log[size_t (2 * i)], (Report{1, i, p.getLogicalValue(), flags}));
        EXPECT_EQ (log[size_t (2 * i + 1)], (Report{2, i, p.getLogicalValue(), flags}));
        // After a poll, the recorded sources are cleared and the editor mark is taken.
        EXPECT_EQ (p.paramChangeFlags.load(), 0u);
        EXPECT_FALSE (p.isChanged (Parameter::editorBit));
    }
    // The store records that it was just loaded.
    EXPECT_EQ (log[0].flags & UberParamManager::PLUGIN_LOAD, unsigned (UberParamManager::PLUGIN_LOAD));
}

TEST_F (PollerTest, NothingChangedCallsNoListenerAndAllocatesNothing)
{
    // Counts allocations while it exists; a poll with nothing changed must make none.
    orvel::test::AllocationCounter counter;
    poller.checkForUpdates();
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (log.empty());

    // The same counter sees an allocation made inside a poll.
    store->setParameterFromHost (KXP.depth, 0.3f);
    // Shows that the counter does see an allocation made inside a poll, so the zero count above is
    // meaningful.
    panel.onChange = [] { orvel::test::allocateOnPurpose(); };
    poller.checkForUpdates();
    EXPECT_EQ (counter.count(), 1u);
    EXPECT_EQ (log.size(), 2u);
}

TEST_F (PollerTest, ReportsTheSourceOfEachChangeWithTheLogicalValue)
{
    struct Case
    {
        const char* what;
        std::function<void (UberParamManager&)> change;
        int index;
        unsigned int flags;
    };
    const Case cases[] = {
        {"editor control", [] (UberParamManager& s) { s.changeParameterFromUI (KXP.tilt, 0.75f); }, KXP.tilt,
         UberParamManager::FROM_UI},
        {"host automation", [] (UberParamManager& s) { s.setParameterFromHost (KXP.depth, 0.3f); }, KXP.depth,
         UberParamManager::FROM_HOST},
        {"signal path", [] (UberParamManager& s) { s.setParameterFromDSP (KXP.output, 0.2f); }, KXP.output,
         UberParamManager::FROM_DSP},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        log.clear();
        c.change (*store);
        poller.checkForUpdates();
        ASSERT_EQ (log, both (c.index, c.flags));
        EXPECT_NE (log[0].value, param (c.index).getDefaultValue()); // logical, not normalised
        EXPECT_EQ (log[0].value, param (c.index).getLogicalValue());
    }
}

TEST_F (PollerTest, TwoChangesBetweenPollsGiveOneReportWithTheFinalValueAndBothSources)
{
    // Two changes to one parameter before a poll give one report carrying both sources; the final
    // host value 0.9 reads back as 180.0.
    store->changeParameterFromUI (KXP.recover, 0.25f);
    store->setParameterFromHost (KXP.recover, 0.9f);

    poller.checkForUpdates();

    EXPECT_EQ (log, both (KXP.recover, UberParamManager::FROM_UI | UberParamManager::FROM_HOST));
    EXPECT_NEAR (log[0].value, 180.0, 1e-4);

    log.clear();
    // The first poll took the mark, so a second poll reports nothing.
    poller.checkForUpdates();
    EXPECT_TRUE (log.empty());
}

TEST_F (PollerTest, SeveralChangedParametersAreReportedInWatchOrder)
{
    store->setParameterFromHost (KXP.output, 0.1f);
    store->setParameterFromHost (KXP.active, 0.0f);
    store->setParameterFromHost (KXP.crossover, 0.5f);

    poller.checkForUpdates();

    // Reports follow watch order, not change order: output was set first but comes last. Each
    // parameter fills two log slots, hence indices 0, 2 and 4.
    ASSERT_EQ (log.size(), 6u);
    EXPECT_EQ (log[0].index, KXP.active);
    EXPECT_EQ (log[2].index, KXP.crossover);
    EXPECT_EQ (log[4].index, KXP.output);
}

TEST_F (PollerTest, OnlyTheEditorMarkIsTaken)
{
    store->changeParameterFromUI (KXP.depth, 0.5f); // every reader is told

    poller.checkForUpdates();

    auto& p = param (KXP.depth);
    // Only the editor's mark is cleared; the processor and host marks stay for their own readers.
    EXPECT_FALSE (p.isChanged (Parameter::editorBit));
    EXPECT_TRUE (p.isChanged (Parameter::processorBit));
    EXPECT_TRUE (p.isChanged (Parameter::hostBit));
    EXPECT_EQ (p.paramChangeFlags.load(), 0u);
}

TEST_F (PollerTest, AMarkWithoutARecordedSourceIsReportedWithNoFlags)
{
    // A mark set with no source recorded is still reported, with flags 0.
    param (KXP.sidechain).forceChanged (Parameter::editorBit);
    poller.checkForUpdates();
    EXPECT_EQ (log, both (KXP.sidechain, 0u));
}

TEST_F (PollerTest, UnwatchedParametersAreNotReported)
{
    KX_UI_State partial (store.get());
    partial.watch (KXP.tilt);
    partial.addListener (&panel);
    store->setParameterFromHost (KXP.depth, 0.4f);
    store->setParameterFromHost (KXP.tilt, 0.4f);

    partial.checkForUpdates();

    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0].index, KXP.tilt);
    // Depth is not watched, so its editor mark is left in place.
    EXPECT_TRUE (param (KXP.depth).isChanged (Parameter::editorBit));
}

TEST_F (PollerTest, WithoutAStoreAPollDoesNothing)
{
    // With a null store, watching and polling do nothing.
    KX_UI_State empty (nullptr);
    empty.watch (0);
    empty.addListener (&panel);
    empty.checkForUpdates();
    EXPECT_TRUE (log.empty());
}

TEST_F (PollerTest, ListenersRemovedDuringACallAreSkippedAndAddedOnesWaitForTheNextChange)
{
    Recorder late{3, log};
    // Runs once, on the panel's tilt report, then clears itself. The editor is removed before its
    // own tilt call, and late is added too late for tilt but in time for depth.
    panel.onChange = [&]
    {
        poller.removeListener (&editor);
        poller.addListener (&late);
        panel.onChange = nullptr;
    };
    store->setParameterFromHost (KXP.tilt, 0.6f);
    store->setParameterFromHost (KXP.depth, 0.6f);

    poller.checkForUpdates();

    // The second parameter of the same poll is a new change for the late listener.
    const auto tilt = param (KXP.tilt).getLogicalValue();
    const auto depth = param (KXP.depth).getLogicalValue();
    const auto host = unsigned (UberParamManager::FROM_HOST);
    EXPECT_EQ (log, (std::vector<Report>{
                        {1, KXP.tilt, tilt, host}, {1, KXP.depth, depth, host}, {3, KXP.depth, depth, host}}));
    // late is local to this test, while the poller outlives it, so it is removed before it goes.
    poller.removeListener (&late);
}

TEST_F (PollerTest, UndoIsReportedWithItsSource)
{
    store->changeParameterFromUI (KXP.tilt, 0.9f);
    poller.checkForUpdates();
    log.clear();

    // Undo takes tilt back to 0.0 and reports UNDO_FROM_UI as the source.
    ASSERT_TRUE (store->undo());
    poller.checkForUpdates();

    ASSERT_FALSE (log.empty());
    EXPECT_EQ (log[0].index, KXP.tilt);
    EXPECT_DOUBLE_EQ (log[0].value, 0.0);
    EXPECT_NE (log[0].flags & UberParamManager::UNDO_FROM_UI, 0u);
}
} // namespace
