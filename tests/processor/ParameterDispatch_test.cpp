// Delivery of changed values to the signal path and to the host: the per-block budget and
// passes, the processor lock, gestures, host notification and the latency report.

#include "AllocationCounter.h"
#include "ProcessorFixture.h"
#include "WaitLimit.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace orvel::test;

namespace
{
// Exercises how a recording processor hands changed parameter values to its signal path and to the
// host, checking the delivered ids after each call. The Dispatch fixture builds a
// RecordingProcessor and flushes whatever construction left pending. changeAll and startAudio let
// each test begin from an empty record, and take() returns and clears the ids delivered since the
// last call. In these tests the audio-thread path delivers at most one change per 32 samples of
// the prepared block and makes at most three passes, while the message-thread and preparation
// paths deliver everything. Helpers run work while another thread holds the store's lock, to check
// that neither block processing nor host automation waits for it.
struct Dispatch : public SettingsFolderTest
{
    Dispatch()
    {
        processor = std::make_unique<RecordingProcessor>();
        // What construction left pending for the signal path and the host.
        processor->processAllParametersChange();
        // notifyHost clears what is pending for the host, and take() drops the ids delivered so
        // far, so each test's first take() sees only its own changes.
        processor->notifyHost();
        processor->take();
    }
    ~Dispatch() override { processor.reset(); }

    /** Marks every parameter changed for the signal path, as a host program change does. */
    void changeAll() { processor->getParamManager().forceChanged (Parameter::processorBit); }

    /** Delivers pending changes as the first block of a running stream does. */
    void startAudio (int blockSize)
    {
        // prepare sets the block size that fixes the per-block budget; the first block's delivery
        // is then taken and dropped, so the test's own changes start from nothing pending.
        processor->prepare (blockSize);
        processor->processParametersChange (true);
        processor->take();
    }

    std::unique_ptr<RecordingProcessor> processor;
};

// Builds the ids from..to-1 in order; range (0, 14) is every host parameter, in the order a full
// delivery reports them.
std::vector<int> range (int from, int to)
{
    std::vector<int> r;
    for (int i = from; i < to; ++i)
        r.push_back (i);
    return r;
}

/** Runs work on an audio thread while another thread holds the store's lock, as a preset
    write on the message thread does, then whileBusy with the lock still held. True when the
    work finished without waiting for the store. */
bool runWhileTheStoreIsBusy (UberParamManager& store, const std::function<void()>& work,
                             const std::function<void()>& whileBusy = {})
{
    juce::WaitableEvent held, release, done;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (store.getLock());
            held.signal();
            release.wait();
        });
    // The audio thread starts only once the holder owns the lock, so work always meets a busy
    // store.
    held.wait();
    std::thread audio (
        [&]
        {
            work();
            done.signal();
        });
    // If work blocks on the lock, this wait runs out and false is returned; releasing the lock
    // afterwards lets work finish, so both joins return instead of hanging.
    const bool finished = done.wait (orvel::host::waitLimitMs());
    // whileBusy runs before release, so whatever it checks is observed while the store is still
    // locked.
    if (whileBusy)
        whileBusy();
    release.signal();
    audio.join();
    holder.join();
    return finished;
}

// Both calls report failure; the tests only need some backend to be set on the processor.
struct FailingBackend : public RemoteDSPBackend
{
    bool send (std::uint32_t, const juce::var&) override { return false; }
    bool receive (std::uint32_t&, juce::var&) override { return false; }
};
} // namespace

TEST_F (Dispatch, TheAudioThreadDeliversOneChangePer32SamplesOfItsBlock)
{
    startAudio (128);
    changeAll();
    // 128 samples give a budget of 128 / 32 = 4 changes per block, so the 14 pending ids arrive as
    // 4, 4, 4 and the last 2, and a fifth block finds nothing left.
    const std::vector<std::vector<int>> blocks = {range (0, 4), range (4, 8), range (8, 12), range (12, 14), {}};
    for (const auto& expected : blocks)
    {
        processor->processParametersChange (true);
        EXPECT_EQ (processor->take(), expected);
    }
}

TEST_F (Dispatch, LargeOrTinyBlocksHaveNoBudgetBelowTheParameterCount)
{
    // 512 samples allow 16, more than the 14 pending; 16 samples would allow none by the same
    // division, and the test expects all 14 in one call rather than a stall.
    for (int blockSize : {512, 16})
    {
        startAudio (blockSize);
        changeAll();
        processor->processParametersChange (true);
        EXPECT_EQ (processor->take(), range (0, 14)) << blockSize;
    }
}

TEST_F (Dispatch, TheMessageThreadDeliversEverythingPending)
{
    startAudio (128);
    changeAll();
    // false marks a message-thread call, which ignores the budget that would allow only 4 at 128
    // samples.
    processor->processParametersChange (false);
    EXPECT_EQ (processor->take(), range (0, 14));
}

TEST_F (Dispatch, ChangesMadeWhileDeliveringFollowInAtMostThreePasses)
{
    startAudio (512);
    auto& store = processor->getParamManager();
    // Each delivery changes the parameter below it, which this pass has already passed.
    processor->onChange = [&] (int id)
    {
        if (id > 3)
            store[id - 1]->forceChanged (Parameter::processorBit);
    };
    // Trace: pass one delivers 7, which marks 6; 6 lies below the scan, so pass two delivers it
    // and marks 5, and pass three delivers 5 and marks 4. After three passes 4 stays pending; the
    // next block delivers 4, which marks 3, then 3, whose id no longer triggers a change.
    store[7]->forceChanged (Parameter::processorBit);
    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), (std::vector<int>{7, 6, 5}));
    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), (std::vector<int>{4, 3})) << "the rest waits for the next block";
}

TEST_F (Dispatch, PreparationDeliversEverythingPending)
{
    startAudio (128);
    changeAll();
    // All 14 arrive at once, although a 128-sample block would need four calls.
    processor->processAllParametersChange();
    EXPECT_EQ (processor->take(), range (0, 14));
}

TEST_F (Dispatch, AnEditorChangeWaitsForTheNextBlockWhileTheAudioThreadHoldsTheLock)
{
    startAudio (512);
    // The lock the audio callback runs under; holding it on another thread acts as an audio block
    // in progress.
    const auto& lock = processor->getCallbackLock();
    juce::WaitableEvent held, release;
    std::thread audio (
        [&]
        {
            const juce::ScopedLock sl (lock);
            held.signal();
            release.wait();
        });
    held.wait();
    // The editor's setter finds the lock busy, so the value stays pending and the call returns
    // without delivering.
    processor->setParameterNotifyingHost (KXP.depth, 0.9f);
    EXPECT_TRUE (processor->delivered.empty()) << "the editor never waits for the audio thread";
    release.signal();
    audio.join();

    // The next block, with the lock free, picks up the pending depth.
    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), std::vector<int>{KXP.depth});

    processor->setParameterNotifyingHost (KXP.tilt, 0.75f);
    EXPECT_EQ (processor->take(), std::vector<int>{KXP.tilt}) << "a free lock delivers at once";
}

TEST_F (Dispatch, TheAudioThreadNeverWaitsForTheStoreLock)
{
    startAudio (512);
    // The change reaches the store as a host change, pending for the signal path.
    processor->getUberParamManager().setParameterFromHost (KXP.depth, 0.9f);
    EXPECT_TRUE (
        runWhileTheStoreIsBusy (processor->getUberParamManager(), [&] { processor->processParametersChange (true); }))
        << "the audio thread waited for the store";
    // The block skipped the delivery instead of waiting for the lock.
    EXPECT_TRUE (processor->delivered.empty()) << "the block went on without the change";

    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), std::vector<int>{KXP.depth}) << "the next block delivers it";
}

TEST_F (Dispatch, HostAutomationOnTheAudioThreadNeverWaitsForTheStoreLock)
{
    startAudio (512);
    // The host-facing wrapper of depth, whose setValue is what host automation calls.
    auto* depth = processor->getParameters()[KXP.depth];
    // whileBusy confirms that, with the store still locked, the wrapper already reports the value
    // the host just set, though the store takes it only at the next block.
    EXPECT_TRUE (runWhileTheStoreIsBusy (
        processor->getUberParamManager(), [&] { depth->setValue (0.9f); },
        [&] { EXPECT_FLOAT_EQ (depth->getValue(), 0.9f) << "the host reads back what it set"; }))
        << "the host's audio thread waited for the store";

    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), std::vector<int>{KXP.depth}) << "the next block applies and delivers it";
    EXPECT_FLOAT_EQ (processor->getParamManager()[KXP.depth]->getNormalizedValue(), 0.9f);

    // With the store free, setValue reaches the store directly; no block is needed.
    depth->setValue (0.3f);
    EXPECT_FLOAT_EQ (processor->getParamManager()[KXP.depth]->getNormalizedValue(), 0.3f)
        << "a free store takes it at once";

    // A kept value is older than what the editor, a program or a state sets afterwards.
    const auto keepThenOverride = [&] (const std::function<void()>& later)
    {
        // 0.95 is set while the store is locked, so it is kept for a later block; later() then
        // sets another value before that block runs, and the block must not replace it with the
        // kept 0.95.
        runWhileTheStoreIsBusy (processor->getUberParamManager(), [&] { depth->setValue (0.95f); });
        later();
        processor->processParametersChange (true);
        return processor->getParamManager()[KXP.depth]->getNormalizedValue();
    };
    EXPECT_FLOAT_EQ (keepThenOverride ([&] { processor->setParameterNotifyingHost (KXP.depth, 0.2f); }), 0.2f);
    juce::MemoryBlock state;
    // The state is captured with depth at 0.2, so restoring it must give 0.2 again rather than the
    // kept 0.95.
    processor->getStateInformation (state);
    EXPECT_FLOAT_EQ (
        keepThenOverride ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }), 0.2f);
    // Program 3 is selected once to read its depth, then program 0, so that selecting 3 again
    // inside the helper is a real change.
    processor->setCurrentProgram (3);
    const float programDepth = processor->getParamManager()[KXP.depth]->getNormalizedValue();
    processor->setCurrentProgram (0);
    EXPECT_FLOAT_EQ (keepThenOverride ([&] { processor->setCurrentProgram (3); }), programDepth);
}

TEST_F (Dispatch, AnIsolatedEditorChangeReachesTheHostAsAWholeGesture)
{
    HostListener host;
    processor->getParameters()[KXP.depth]->addListener (&host);

    // With no gesture open, the single value is wrapped in its own begin and end.
    processor->setParameterNotifyingHost (KXP.depth, 0.25f);
    EXPECT_EQ (host.events, juce::StringArray ({"begin", "value 0.250", "end"}));

    host.events.clear();
    // Inside an explicit gesture the two values share one begin and one end instead of each being
    // wrapped.
    processor->beginParameterChangeGesture (KXP.depth);
    processor->getUberParamManager().touchParameterFromUI (KXP.depth);
    processor->setParameterNotifyingHost (KXP.depth, 0.5f);
    processor->setParameterNotifyingHost (KXP.depth, 0.6f);
    processor->getUberParamManager().releaseParameterFromUI (KXP.depth);
    processor->endParameterChangeGesture (KXP.depth);
    EXPECT_EQ (host.events, juce::StringArray ({"begin", "value 0.500", "value 0.600", "end"}));

    host.events.clear();
    // The values were sent as they were set, so notifyHost finds nothing left for the host.
    processor->notifyHost();
    EXPECT_TRUE (host.events.isEmpty()) << "the host was told already";
    processor->getParameters()[KXP.depth]->removeListener (&host);
}

TEST_F (Dispatch, AHostChangeIsNeverEchoedBackToTheHost)
{
    HostListener host;
    auto* depth = processor->getParameters()[KXP.depth];
    depth->addListener (&host);
    // The host set this value, so it is delivered to the signal path but never sent back to the
    // listener, neither now nor by notifyHost.
    depth->setValue (0.7f);
    processor->processParametersChange (false);
    EXPECT_EQ (processor->take(), std::vector<int>{KXP.depth});
    processor->notifyHost();
    EXPECT_TRUE (host.events.isEmpty());
    depth->removeListener (&host);
}

TEST_F (Dispatch, NotifyHostSendsEachChangedValueOnce)
{
    // One listener per host parameter, indexed like getParameters(), so listeners[i] records
    // parameter i.
    std::vector<std::unique_ptr<HostListener>> listeners;
    for (auto* p : processor->getParameters())
    {
        listeners.push_back (std::make_unique<HostListener>());
        p->addListener (listeners.back().get());
    }

    processor->getUberParamManager().selectPresetFromUI (3); // "Tapey": tilt, crossover and depth move
    // notifyHost sends each moved parameter one bare value event, with no gesture around it.
    processor->notifyHost();
    for (int i : {KXP.tilt, KXP.crossover, KXP.depth})
        EXPECT_EQ (listeners[(size_t) i]->events.size(), 1) << i;
    for (auto& l : listeners)
        EXPECT_FALSE (l->events.contains ("begin"));

    for (auto& l : listeners)
        l->events.clear();
    // A second call has nothing left to send: each change goes out once.
    processor->notifyHost();
    for (auto& l : listeners)
        EXPECT_TRUE (l->events.isEmpty());

    // The listeners are removed before the vector frees them, since the parameters live on in the
    // fixture's processor.
    for (int i = 0; i < (int) listeners.size(); ++i)
        processor->getParameters()[i]->removeListener (listeners[(size_t) i].get());
}

TEST_F (Dispatch, AProgramChangeIsDeliveredAtOnceWhenTheAudioThreadIsIdle)
{
    // Without startAudio no block has run, so the program change is delivered right away instead
    // of waiting for one.
    processor->setCurrentProgram (4); // "Butter"
    const auto delivered = processor->take();
    for (int i : {KXP.tilt, KXP.crossover, KXP.depth})
        EXPECT_NE (std::find (delivered.begin(), delivered.end(), i), delivered.end()) << i;
    // getValue gives the logical value, which program 4 sets to 10.0 for depth.
    EXPECT_EQ (processor->getUberParamManager().getValue (KXP.depth), 10.0);
}

TEST_F (Dispatch, ARemoteSignalPathTakesNoDeliveries)
{
    FailingBackend backend;
    // With a remote backend set, none of the three delivery paths below reaches
    // processParameterChange.
    processor->setRemoteDSPBackend (&backend);
    changeAll();
    processor->processParametersChange (true);
    processor->processAllParametersChange();
    processor->setParameterNotifyingHost (KXP.tilt, 0.1f);
    EXPECT_TRUE (processor->delivered.empty());
    // The backend is detached before the local object goes out of scope, since the processor lives
    // on in the fixture.
    processor->setRemoteDSPBackend (nullptr);
}

TEST_F (Dispatch, TheAudioThreadDispatchAllocatesNothing)
{
    startAudio (128);
    changeAll();
    // The counter starts after startAudio and changeAll, so only the dispatch below is counted.
    AllocationCounter counter;
    // Four blocks of 128 deliver 4 + 4 + 4 + 2 = 14. The host change to tilt adds one more in the
    // fifth block, giving 15. The fixture's reserve (4096) keeps the recording itself from
    // allocating.
    for (int block = 0; block < 4; ++block)
        processor->processParametersChange (true);
    processor->getParameters()[KXP.tilt]->setValue (0.9f);
    processor->processParametersChange (true);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_EQ (processor->delivered.size(), 15u);
}

TEST_F (Dispatch, DenormalFlushingDoesNotOutliveTheDispatch)
{
    constexpr unsigned flushBits = 0x8040; // flush-to-zero and denormals-are-zero
    const unsigned before = _mm_getcsr();
    // Both bits are cleared first, so any bit found set afterwards can only come from the two
    // dispatch calls.
    _mm_setcsr (before & ~flushBits);
    changeAll();
    processor->processParametersChange (false);
    processor->processAllParametersChange();
    EXPECT_EQ (_mm_getcsr() & flushBits, 0u);
    // Restores the caller's control register whatever the check found.
    _mm_setcsr (before);
}

TEST_F (Dispatch, ANewLatencyIsFlaggedOnlyAfterAnEditorChange)
{
    processor->setNewLatencySamples (0);
    EXPECT_FALSE (processor->isLatencyChanged (false));

    // Clears the change flags, so no parameter counts as changed from the editor before the next
    // steps.
    processor->getUberParamManager().resetParamChangeFlags (-1);
    processor->setNewLatencySamples (115);
    // The latency is stored even when no change is flagged.
    EXPECT_EQ (processor->getLatencySamples(), 115);
    EXPECT_FALSE (processor->isLatencyChanged (false)) << "no parameter carries a change from the editor";

    // An oversampling change from the editor gives the flag the editor change it needs.
    processor->setParameterNotifyingHost (KXP.oversampling, 1.0f);
    processor->setNewLatencySamples (115);
    EXPECT_FALSE (processor->isLatencyChanged (false)) << "the same latency does nothing";
    processor->setNewLatencySamples (230);
    // A different latency after an editor change is flagged; reading with true clears it, so the
    // next read with false sees nothing.
    EXPECT_TRUE (processor->isLatencyChanged (true));
    EXPECT_FALSE (processor->isLatencyChanged (false)) << "cleared by the reader";
}

namespace
{
// Shared with ApiHost's static functions, which the host API hands out as plain function pointers
// that cannot reach an instance.
std::atomic<int> hostAudioRunning{0};
std::atomic<int> hostPlayPresses{0};

/** A host offering its API: whether its audio runs, the play button and the cursor position. */
struct ApiHost : public IReaperHostApplication, public HostApplicationContext
{
    static int audioIsRunning() { return hostAudioRunning; }
    static void onPlayButton() { ++hostPlayPresses; }
    static double getCursorPosition() { return 0.0; }

    void addRef() override { ++references; }
    void release() override { --references; }
    // Hands out a function by its API name, or nullptr for any other; the play and stop names both
    // map to onPlayButton, so either press counts once.
    void* getReaperApi (const char* name) override
    {
        const juce::String n (name);
        if (n == "Audio_IsRunning")
            return (void*) &audioIsRunning;
        if (n == "OnPlayButton" || n == "OnStopButton")
            return (void*) &onPlayButton;
        if (n == "GetCursorPosition")
            return (void*) &getCursorPosition;
        return nullptr;
    }
    // Each query adds a reference that the processor must balance with release; references holds
    // the balance the test checks.
    IReaperHostApplication* queryReaperHostApplication() override
    {
        addRef();
        return this;
    }

    int references = 0;
};
} // namespace

TEST_F (Dispatch, WithTheHostApiTheBudgetHoldsOnlyWhileTheHostsAudioRuns)
{
    ApiHost api;
    // Handing over the host application makes the processor query its extension, taking one
    // reference.
    processor->extension_VST3_setIHostApplication (&api);
    ASSERT_NE (processor->getReaperExtension(), nullptr);
    EXPECT_EQ (api.references, 1);

    // With no host play head set, the wrapped play head still offers transport control through the
    // host API, and transportPlay presses play once.
    processor->setPlayHead (nullptr);
    EXPECT_TRUE (processor->getWrappedPlayHead()->canControlTransport());
    processor->getWrappedPlayHead()->transportPlay (true);
    EXPECT_EQ (hostPlayPresses.load(), 1);

    startAudio (128);
    // With the host's audio stopped the budget is lifted, and all 14 arrive in one call despite
    // the 128-sample block.
    hostAudioRunning = 0;
    changeAll();
    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), range (0, 14)) << "the host's audio is stopped";

    // With the host's audio running, the budget of 128 / 32 = 4 holds again.
    hostAudioRunning = 1;
    changeAll();
    processor->processParametersChange (true);
    EXPECT_EQ (processor->take(), range (0, 4));

    // Destroying the processor must release the reference taken at the query, bringing the count
    // back to 0.
    processor.reset();
    EXPECT_EQ (api.references, 0) << "the processor lets go of the host's application object";
}
