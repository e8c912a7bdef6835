#pragma once

#include "processor/AudioProcessorRemoteDSP.h"

#include <atomic>
#include <cstdint>
#include <vector>

/** A message code of the data channel: four ASCII characters packed big-endian. */
constexpr std::uint32_t fourCharCode (const char (&c)[5])
{
    return (std::uint32_t (std::uint8_t (c[0])) << 24) | (std::uint32_t (std::uint8_t (c[1])) << 16) |
           (std::uint32_t (std::uint8_t (c[2])) << 8) | std::uint32_t (std::uint8_t (c[3]));
}

/** A request-and-reply channel between an editor and the signal path of the same processor,
    with an optional remote peer. The editor asks for a numbered slot; the signal path fills it
    through `produceData` (under the processor lock, or on the audio thread while the requester
    waits), or the remote peer does and sends it back. */
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    struct MeterInfo
    {
        int type = 0;
        juce::String name;
        std::int64_t value = 0;
    };

    static constexpr std::uint32_t requestCode = fourCharCode ("req0");
    static constexpr std::uint32_t replyCode = fourCharCode ("rep0");
    static constexpr std::uint32_t controlCode = fourCharCode ("ctr0");

    /** `processorLock` is the owning processor's audio callback lock. Only meters of type 0 are kept. */
    DataInterface (int numSlots, int unused, const juce::CriticalSection& processorLock,
                   const std::vector<MeterInfo>& meters, unsigned long maxMessageSize);

    unsigned long getRemoteDSPMaxSize() const override { return maxMessageSize; }
    void setRemoteDSPBackend (RemoteDSPBackend* b) override { backend = b; }
    /** The remote signal path, or null when the signal path is this processor. */
    RemoteDSPBackend* getRemoteDSPBackend() const noexcept { return backend; }
    int getOutputMetersCount() const override { return (int) meters.size(); }
    juce::String getOutputMeterName (unsigned index) override;
    bool processRemoteDSPRequest (unsigned& code, juce::var& value) override;

    /** Produces the value of a slot; void when there is nothing to give. Runs with the processor
        lock held or on the audio thread while a requester waits. */
    virtual juce::var produceData (int slot);
    /** A control value from the editor side. */
    virtual void controlParamChanged (int id, const juce::var& value);

    void requestDataAsync (int slot);
    bool local_hasDataRequest() const;
    void local_produceData();
    /** Audio thread: serves a waiting requester; true when one was waiting. */
    bool produceData_Fast();
    /** Editor tick: clears the ready bits and, with a remote peer, sends the pending requests. */
    bool flushAsyncRequests();
    bool getAsyncReply();
    bool requestDataSync (int slot);
    void setControlParam (int id, const juce::var& value);

    /** The slot's value; a void value for a slot outside the channel. Read-only: the void value
        is shared by every caller, and slots are filled by the channel alone. */
    const juce::var& getSlot (int slot) const;
    bool isReady (int slot) const;

private:
    bool isSlot (int slot) const { return slot >= 0 && slot < (int) slots.size(); }
    bool claimRequest (int slot);
    void store (int slot, const juce::var& value);

    const juce::CriticalSection& lock;
    std::vector<juce::var> slots;
    std::vector<std::atomic<int>> requestFlags;
    std::vector<std::atomic<bool>> readyBits;
    std::vector<MeterInfo> meters;
    juce::CriticalSection ownLock;
    std::atomic<bool> waiting{false};
    RemoteDSPBackend* backend = nullptr;
    unsigned long maxMessageSize = 0;
    juce::WaitableEvent servedStart, servedDone;
};
