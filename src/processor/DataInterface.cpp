/*
 * Moves data from a signal path to an editor through numbered slots, and passes control values the
 * other way, either by calling the local processor or through the remote backend. A reader marks a
 * slot with requestDataAsync, and getAsyncReply later fills every requested slot. Locally, it
 * produces the data under the processor lock or asks the lock holder to serve through
 * produceData_Fast. Remotely, flushAsyncRequests sends the indices and the reply pairs are stored.
 * processRemoteDSPRequest answers both message kinds on the processing side. Claiming clears a
 * request flag atomically, so each request is stored at most once.
 */
#include "processor/DataInterface.h"

namespace
{
// Retry count for sends and reply polls, with 1 ms sleeps between tries. The two waits bound how
// long a reader waits for the lock holder to start and then to finish serving.
constexpr int maxAttempts = 100;
constexpr int waitForServiceStartMs = 10;
constexpr int waitForServiceDoneMs = 1000;
} // namespace

// The unnamed int is ignored. Only meters of type 0 are kept, so meter indices count those alone.
DataInterface::DataInterface (int numSlots, int, const juce::CriticalSection& processorLock,
                              const std::vector<MeterInfo>& meterList, unsigned long maxSize)
    : lock (processorLock), slots ((size_t) std::max (0, numSlots)), requestFlags ((size_t) std::max (0, numSlots)),
      readyBits ((size_t) std::max (0, numSlots)), maxMessageSize (maxSize)
{
    for (auto& m : meterList)
        if (m.type == 0)
            meters.push_back (m);
}

juce::String DataInterface::getOutputMeterName (unsigned index)
{
    return index < meters.size() ? meters[index].name : juce::String();
}

juce::var DataInterface::produceData (int)
{
    return {};
}

void DataInterface::controlParamChanged (int, const juce::var&) {}

const juce::var& DataInterface::getSlot (int slot) const
{
    // An out-of-range slot yields a shared empty var.
    static const juce::var none;
    return isSlot (slot) ? slots[(size_t) slot] : none;
}

bool DataInterface::isReady (int slot) const
{
    return isSlot (slot) && readyBits[(size_t) slot].load();
}

// Clears the flag only if it is set. There is no range check, so callers must pass valid slots.
bool DataInterface::claimRequest (int slot)
{
    int expected = 1;
    return requestFlags[(size_t) slot].compare_exchange_strong (expected, 0);
}

void DataInterface::store (int slot, const juce::var& value)
{
    // A void result leaves the slot not ready, with its old value in place.
    if (value.isVoid())
        return;
    slots[(size_t) slot] = value;
    readyBits[(size_t) slot].store (true);
}

void DataInterface::requestDataAsync (int slot)
{
    if (! isSlot (slot))
        return;
    // Ready is cleared before the flag is raised, so the slot reads as not ready until new data is
    // stored.
    readyBits[(size_t) slot].store (false);
    requestFlags[(size_t) slot].exchange (1);
}

bool DataInterface::local_hasDataRequest() const
{
    for (auto& f : requestFlags)
        if (f.load() != 0)
            return true;
    return false;
}

void DataInterface::local_produceData()
{
    for (int slot = 0; slot < (int) slots.size(); ++slot)
        if (claimRequest (slot))
            store (slot, produceData (slot));
}

bool DataInterface::produceData_Fast()
{
    // exchange clears the flag, so only one call serves each waiting reader. With no reader
    // waiting, it returns at once.
    if (! waiting.exchange (false))
        return false;
    servedStart.signal();
    local_produceData();
    servedDone.signal();
    return true;
}

bool DataInterface::flushAsyncRequests()
{
    // Every slot becomes not ready on each flush, not only the requested ones.
    for (auto& r : readyBits)
        r.store (false);
    // Local use, or nothing requested, counts as sent.
    if (backend == nullptr || ! local_hasDataRequest())
        return true;

    juce::Array<juce::var> requested;
    for (int slot = 0; slot < (int) slots.size(); ++slot)
        if (requestFlags[(size_t) slot].load() != 0)
            requested.add (slot);
    // Flags stay set until a reply claims them, so a failed send can be repeated.
    return backend->send (requestCode, requested);
}

bool DataInterface::getAsyncReply()
{
    if (backend != nullptr)
    {
        std::uint32_t code = 0;
        juce::var value;
        const bool received = backend->receive (code, value);
        if (received && code == replyCode && value.isArray())
        {
            const juce::ScopedLock sl (ownLock);
            const auto* pairs = value.getArray();
            // Replies are flat index/data pairs. A non-int index is skipped, and a slot no longer
            // requested is ignored.
            for (int i = 0; i + 1 < pairs->size(); i += 2)
            {
                const auto& index = pairs->getReference (i);
                if (! index.isInt())
                    continue;
                const int slot = (int) index;
                if (isSlot (slot) && claimRequest (slot))
                    store (slot, pairs->getReference (i + 1));
            }
        }
        // True for any received message, even one of another kind.
        return received;
    }

    if (! local_hasDataRequest())
        return true;

    // The lock is free, so the data is produced here at once.
    if (lock.tryEnter())
    {
        local_produceData();
        lock.exit();
        return true;
    }

    // The audio thread holds the lock: let it serve the request between blocks.
    servedStart.reset();
    servedDone.reset();
    waiting.store (true);
    // Waits 10 ms for the holder to start and up to 1 s for it to finish. waiting is cleared
    // either way, so a late produceData_Fast does nothing.
    const bool started = servedStart.wait (waitForServiceStartMs);
    waiting.store (false);
    if (started && servedDone.wait (waitForServiceDoneMs))
        return true;

    // The holder did not serve in time, so this blocks on the lock and produces the data here.
    const juce::ScopedLock sl (lock);
    local_produceData();
    return true;
}

bool DataInterface::requestDataSync (int slot)
{
    if (! isSlot (slot))
        return false;

    if (backend != nullptr)
    {
        readyBits[(size_t) slot].store (false);
        requestFlags[(size_t) slot].exchange (1);

        int attempts = 0;
        // Retries the send up to 100 times, reading replies between tries. It then polls up to 100
        // times, resending between polls, and the first received message ends the wait.
        while (! flushAsyncRequests())
        {
            if (++attempts >= maxAttempts)
                return false;
            juce::Thread::sleep (1);
            getAsyncReply();
        }
        for (int i = 0; i < maxAttempts; ++i)
        {
            if (getAsyncReply())
                return true;
            flushAsyncRequests();
            juce::Thread::sleep (1);
        }
        return false;
    }

    const juce::ScopedLock sl (lock);
    // Local: produces directly under the processor lock; a void result counts as failure.
    const auto v = produceData (slot);
    if (v.isVoid())
        return false;
    store (slot, v);
    return true;
}

void DataInterface::setControlParam (int id, const juce::var& value)
{
    if (backend == nullptr)
    {
        const juce::ScopedLock sl (lock);
        controlParamChanged (id, value);
        return;
    }

    // Sent as [id, value]; after 100 failed sends the change is dropped.
    const juce::var message (juce::Array<juce::var>{id, value});
    for (int i = 0; i < maxAttempts; ++i)
    {
        if (backend->send (controlCode, message))
            return;
        juce::Thread::sleep (1);
        getAsyncReply();
    }
}

bool DataInterface::processRemoteDSPRequest (unsigned& code, juce::var& value)
{
    if (code == controlCode && value.isArray() && value.getArray()->size() == 2)
    {
        const auto& id = value.getArray()->getReference (0);
        if (! id.isInt())
            return false;
        controlParamChanged ((int) id, value.getArray()->getReference (1));
        // Clearing code and value marks the message consumed, with nothing to send back.
        code = 0;
        value = juce::var();
        return true;
    }

    if (code == requestCode && value.isArray())
    {
        juce::Array<juce::var> reply;
        // Each int index is echoed before its data, matching what getAsyncReply reads; produceData
        // receives the index unchecked.
        for (const auto& index : *value.getArray())
            if (index.isInt())
            {
                reply.add (index);
                reply.add (produceData ((int) index));
            }
        code = replyCode;
        value = reply;
        return true;
    }
    return false;
}
