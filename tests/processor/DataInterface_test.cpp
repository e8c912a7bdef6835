/*
 * Tests the data channel between an editor and the signal path. Channel produces a fixed value for
 * each slot, counts how often it produces, and records control changes. LoopbackBackend hands each
 * sent message straight to a peer's request handler and queues any reply for receive. The tests
 * cover a channel with no slots, out-of-range slots, async and sync requests with ready bits, void
 * results, an audio thread serving requests under the processor lock, remote requests and
 * controls, malformed messages, and number parsing from text.
 */
#include "processor/DataInterface.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <type_traits>

namespace
{
/** Slot n produces n·10, except slot 2, which gives slotTwo (nothing unless a test sets it). */
class Channel : public DataInterface
{
public:
    // The first test shows that 8192 is what getRemoteDSPMaxSize reports.
    explicit Channel (int numSlots) : DataInterface (numSlots, 0, processorLock, {}, 8192) {}

    juce::var produceData (int slot) override
    {
        // Counted so that tests can check each request is produced exactly once, or not at all
        // when a remote peer serves it.
        ++produced;
        return slot == 2 ? slotTwo : juce::var (slot * 10);
    }
    void controlParamChanged (int id, const juce::var& value) override
    {
        lastControlId = id;
        lastControlValue = value;
    }

    juce::CriticalSection processorLock;
    juce::var slotTwo;
    int produced = 0;
    int lastControlId = -1;
    juce::var lastControlValue;
};

/** A peer in the same process: what is sent is answered by the peer's request handler. */
class LoopbackBackend : public RemoteDSPBackend
{
public:
    explicit LoopbackBackend (DataInterface& p) : peer (p) {}

    // Records the message and passes it synchronously to the peer. If the handler accepts it and
    // leaves a nonzero code, that code and value are a reply and are queued for receive; a code of
    // 0 means there is no reply.
    bool send (std::uint32_t code, const juce::var& value) override
    {
        sent.push_back ({code, value});
        unsigned c = code;
        juce::var v = value;
        if (peer.processRemoteDSPRequest (c, v) && c != 0)
            inbox.push_back ({c, v});
        return true;
    }
    // Hands out queued replies in arrival order and returns false when none remain.
    bool receive (std::uint32_t& code, juce::var& value) override
    {
        if (inbox.empty())
            return false;
        code = inbox.front().first;
        value = inbox.front().second;
        inbox.pop_front();
        return true;
    }

    DataInterface& peer;
    std::vector<std::pair<std::uint32_t, juce::var>> sent;
    std::deque<std::pair<std::uint32_t, juce::var>> inbox;
};
} // namespace

// With zero slots, flushing and waiting for a reply succeed with nothing to do, an async request
// is ignored, a sync request fails, and nothing is produced.
TEST (DataInterface, WithoutSlotsTheChannelIsInert)
{
    Channel c (0);
    EXPECT_TRUE (c.flushAsyncRequests());
    EXPECT_FALSE (c.local_hasDataRequest());
    EXPECT_TRUE (c.getAsyncReply());
    c.requestDataAsync (0);
    EXPECT_FALSE (c.requestDataSync (0));
    EXPECT_EQ (c.produced, 0);
    EXPECT_EQ (c.getRemoteDSPMaxSize(), 8192u);
}

// Writes through the slot reference when its type allows one.
template <typename Slot> void writeThrough (Slot&& slot, int value)
{
    // Assigns only if getSlot returns something writable, so the test compiles whatever the return
    // type is.
    if constexpr (std::is_assignable_v<Slot&&, int>)
        slot = value;
}

// Attempted writes to slots outside one channel must not show up anywhere: every out-of-range
// read, on either instance, stays void.
TEST (DataInterface, ASlotOutsideTheChannelIsVoidForEveryCaller)
{
    Channel a (4), b (2);
    writeThrough (a.getSlot (-1), 5);
    writeThrough (a.getSlot (4), 6);
    for (const int slot : {-1, 2, 4, 99})
    {
        EXPECT_TRUE (b.getSlot (slot).isVoid()) << slot;
    }
    EXPECT_TRUE (a.getSlot (-1).isVoid());
}

// A served async request marks the slot ready and clears the pending request. A flush then clears
// the ready bit but keeps the stored value (10).
TEST (DataInterface, AsyncRequestIsServedAndFlushClearsTheReadyBit)
{
    Channel c (4);
    c.requestDataAsync (1);
    EXPECT_TRUE (c.local_hasDataRequest());
    EXPECT_TRUE (c.getAsyncReply());
    EXPECT_TRUE (c.isReady (1));
    EXPECT_EQ ((int) c.getSlot (1), 10);
    EXPECT_FALSE (c.local_hasDataRequest());

    EXPECT_TRUE (c.flushAsyncRequests());
    EXPECT_FALSE (c.isReady (1));
    EXPECT_EQ ((int) c.getSlot (1), 10);
}

// Slot 2 first yields 7. After it starts yielding void, the slot stays not ready, keeps 7, and a
// sync request fails, while other slots still serve normally.
TEST (DataInterface, VoidValueKeepsTheOldValueAndStaysNotReady)
{
    Channel c (4);
    c.slotTwo = 7;
    ASSERT_TRUE (c.requestDataSync (2));
    c.slotTwo = juce::var();
    c.requestDataAsync (2);
    c.getAsyncReply();
    EXPECT_FALSE (c.isReady (2));
    EXPECT_EQ ((int) c.getSlot (2), 7);
    EXPECT_FALSE (c.requestDataSync (2));
    EXPECT_TRUE (c.requestDataSync (3));
    EXPECT_EQ ((int) c.getSlot (3), 30);
}

// The audio thread runs roughly 1 ms blocks under the processor lock, serving pending requests
// through produceData_Fast. The request must be produced exactly once, whether the audio thread or
// the requester serves it.
TEST (DataInterface, ARequestIsServedOnceWhileTheAudioThreadRunsBlocks)
{
    Channel c (2);
    std::atomic<bool> stop{false};
    std::atomic<bool> holding{false};
    std::atomic<int> servedByAudio{0};
    // Blocks of about a millisecond, releasing the lock in between as a host does. A loaded
    // machine may miss the 10 ms hand-over; the requester then serves itself between blocks.
    std::thread audio (
        [&]
        {
            while (! stop)
            {
                const juce::ScopedLock sl (c.processorLock);
                holding = true;
                const auto end = juce::Time::getMillisecondCounterHiRes() + 1.0;
                while (juce::Time::getMillisecondCounterHiRes() < end)
                    if (c.produceData_Fast())
                        ++servedByAudio;
            }
        });
    // Waits until the audio thread has taken the lock at least once, so the request arrives while
    // blocks are running.
    while (! holding)
        std::this_thread::yield();

    c.requestDataAsync (1);
    EXPECT_TRUE (c.getAsyncReply());
    stop = true;
    audio.join();
    EXPECT_EQ (c.produced, 1);
    EXPECT_LE (servedByAudio.load(), 1);
    EXPECT_TRUE (c.isReady (1));
    EXPECT_EQ ((int) c.getSlot (1), 10);
}

// With a backend set, two async requests are flushed as one request message listing the slots in
// ascending order. The peer's reply fills both slots without the editor side producing anything,
// and a control change reaches the peer's handler, not the local one.
TEST (DataInterface, RemotePeerAnswersRequestsAndControls)
{
    Channel editorSide (4), peer (4);
    LoopbackBackend backend (peer);
    editorSide.setRemoteDSPBackend (&backend);

    editorSide.requestDataAsync (3);
    editorSide.requestDataAsync (1);
    EXPECT_TRUE (editorSide.flushAsyncRequests());
    ASSERT_EQ (backend.sent.size(), 1u);
    EXPECT_EQ (backend.sent[0].first, DataInterface::requestCode);
    EXPECT_EQ (backend.sent[0].second[0], juce::var (1)); // index order
    EXPECT_EQ (backend.sent[0].second[1], juce::var (3));

    EXPECT_TRUE (editorSide.getAsyncReply());
    EXPECT_EQ ((int) editorSide.getSlot (1), 10);
    EXPECT_EQ ((int) editorSide.getSlot (3), 30);
    EXPECT_FALSE (editorSide.local_hasDataRequest());
    EXPECT_EQ (editorSide.produced, 0);

    EXPECT_TRUE (editorSide.requestDataSync (0));
    EXPECT_TRUE (editorSide.isReady (0));

    editorSide.setControlParam (5, 0.25);
    EXPECT_EQ (peer.lastControlId, 5);
    EXPECT_EQ ((double) peer.lastControlValue, 0.25);
    EXPECT_EQ (editorSide.lastControlId, -1);
}

// A reply is read as slot/value pairs, so the trailing 2 has no value and is ignored. Slot 1 gets
// 11, while slot 2 stays pending.
TEST (DataInterface, ReplyWithAnOddCountIgnoresTheLastElement)
{
    Channel c (4), peer (4);
    LoopbackBackend backend (peer);
    c.setRemoteDSPBackend (&backend);
    c.requestDataAsync (1);
    c.requestDataAsync (2);
    backend.inbox.push_back ({DataInterface::replyCode, juce::Array<juce::var>{1, 11, 2}});
    EXPECT_TRUE (c.getAsyncReply());
    EXPECT_EQ ((int) c.getSlot (1), 11);
    EXPECT_TRUE (c.local_hasDataRequest()); // slot 2 still waits
}

// A refused message leaves the code unchanged. An accepted control message (an id followed by a
// value) calls controlParamChanged, then sets the code to 0 and the value to void, so no reply is
// sent back.
TEST (DataInterface, RequestHandlerRefusesMalformedMessages)
{
    Channel peer (2);
    struct Case
    {
        std::uint32_t code;
        juce::var value;
    };
    const Case refused[] = {
        {DataInterface::controlCode, juce::Array<juce::var>{1}},
        {DataInterface::controlCode, juce::Array<juce::var>{juce::var ("x"), juce::var (2)}},
        {DataInterface::controlCode, 5},
        {DataInterface::replyCode, juce::Array<juce::var>{1, 2}},
        {fourCharCode ("zzz0"), juce::var()},
    };
    for (const auto& c : refused)
    {
        unsigned code = c.code;
        juce::var value = c.value;
        EXPECT_FALSE (peer.processRemoteDSPRequest (code, value)) << juce::JSON::toString (c.value);
        EXPECT_EQ (code, c.code);
    }

    unsigned code = DataInterface::controlCode;
    juce::var value = juce::Array<juce::var>{juce::var (4), juce::var ("on")};
    EXPECT_TRUE (peer.processRemoteDSPRequest (code, value));
    EXPECT_EQ (code, 0u);
    EXPECT_TRUE (value.isVoid());
    EXPECT_EQ (peer.lastControlId, 4);
}

// Without a backend, a control change goes to the channel's own controlParamChanged.
TEST (DataInterface, ControlWithoutPeerGoesToTheLocalSignalPath)
{
    Channel c (1);
    c.setControlParam (9, "x");
    EXPECT_EQ (c.lastControlId, 9);
}

// Accepts surrounding spaces and exponent notation. It refuses empty text, words, nan, inf, a lone
// sign and trailing units, and on refusal it leaves the output untouched (42 stays 42).
TEST (AudioProcessorRemoteDSP, ValueForTextRefusesWhatIsNotANumber)
{
    Channel c (0);
    struct Case
    {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"0.5", true, 0.5f}, {" -12 ", true, -12.0f}, {"1e3", true, 1000.0f}, {"abc", false, 0},  {"", false, 0},
        {"nan", false, 0},   {"inf", false, 0},       {"-", false, 0},        {"3 dB", false, 0},
    };
    for (const auto& k : cases)
    {
        float v = 42.0f;
        EXPECT_EQ (c.getParameterValueForText (0, k.text, v), k.ok) << k.text;
        EXPECT_EQ (v, k.ok ? k.value : 42.0f) << k.text;
    }
    EXPECT_EQ (c.getParameterTextForValue (0, 0.25f), "0.25");
}
