/*
 * Moves changed parameter values between the store, the signal path and the host. Each store
 * parameter carries a processor bit and a host bit. Delivering a change hands its id to
 * processParameterChange and clears the processor bit; telling the host clears the host bit. The
 * audio thread uses processParametersChange (true), which works to a budget and never waits for
 * the manager lock, or processParametersChangeFast, which examines one slot per call.
 * Message-thread callers take the processor lock before the manager lock. Preparation, release and
 * latency reporting sit here too.
 */
#include "processor/QuillonAudioProcessor.h"

#include <limits>

namespace
{
// The audio thread delivers at most one change per this many samples of its block size.
constexpr int samplesPerDeliveredChange = 32;
// Each pass scans every index again. A later pass picks up changes flagged at indices an earlier
// pass had already gone by, and the cap keeps the audio thread's work per block bounded.
constexpr int maxPassesPerBlock = 3;
constexpr int bandCountChangedId = 20000;
constexpr int fastDispatchSamplesPerStep = 32;
// Past this limit the rotation counter goes back to 0, so adding block sizes never overflows an
// int.
constexpr int fastDispatchCounterLimit = 1000000000;
} // namespace

//==============================================================================
void QuillonAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Without the host-API extension, isAudioStarted reports false until a block dispatches
    // changes again.
    audioStarted = false;
    storedSampleRate = sampleRate;
    uberParamManager.setSampleRate (sampleRate);

    juce::String highest;
    // Read from the configuration at each preparation. Only the exact text "yes" turns the flag
    // on, so a missing key turns it off.
    alwaysHighestQuality =
        uberParamManager.getConfigValue ("rendering", "always_highest_quality", {}, highest) && highest == "yes";
    // The fast rotation starts again at index 0.
    fastDispatchCounter = 0;

    // Sized to the wider side of the buses and to the announced maximum block, so the float path's
    // copy fits every block. A negative block size gives zero samples.
    conversionBuffer.setSize (std::max (getTotalNumInputChannels(), getTotalNumOutputChannels()),
                              std::max (0, maximumBlockSize));
}

void QuillonAudioProcessor::releaseResources()
{
    audioStarted = false;
    uberParamManager.getSmoother().reset();
}

bool QuillonAudioProcessor::isAudioStarted() const
{
    if (reaper != nullptr)
        return reaper->isAudioRunning();
    return audioStarted;
}

//==============================================================================
void QuillonAudioProcessor::processMetaParametersChange()
{
    auto& store = getParamManager();
    // Meta parameters are delivered outside any budget, and their bit is cleared before the
    // product sees the change.
    for (const int index : metaParameters)
        if (store[index]->isChangedReset (Parameter::processorBit))
            processParameterChange (index);
}

void QuillonAudioProcessor::processBandsChanged()
{
    const int bands = getParamManager().getNumBands();
    // Sends the band-count id once per change of count. A count that goes up and back between two
    // calls is never seen.
    if (bands != bandCountSeen)
    {
        processParameterChange (bandCountChangedId);
        bandCountSeen = bands;
    }
}

void QuillonAudioProcessor::applyParkedHostValues()
{
    // The manager lock is taken only when some wrapper has kept a value.
    if (! hostValuesParked.exchange (false))
        return;
    const juce::ScopedLock sl (uberParamManager.getLock());
    for (auto* wrapper : hostWrappers)
        wrapper->applyParkedValue();
}

void QuillonAudioProcessor::deliverBandChanges (int& delivered, int budget)
{
    auto& store = getParamManager();
    const int bands = store.getNumBands();
    // Keys run in the outer loop. When the budget runs out, a key has been delivered in every band
    // before the next key of any band.
    for (int key = 0; key < BandsParamList::bandIdStride; ++key)
        for (int band = 0; band < bands; ++band)
        {
            int listIndex = -1;
            // Once the budget is spent the loops still run to the end but deliver nothing. Keys
            // that are not dynamic band parameters of that band are skipped.
            if (delivered >= budget || ! store.isDynamicBandParam (key, band, listIndex))
                continue;
            // For example, band 2 and key 5 give firstBandId + 2 * bandIdStride + 5.
            const int id = BandsParamList::firstBandId + band * BandsParamList::bandIdStride + key;
            if (store[id]->isChanged (Parameter::processorBit))
            {
                processParameterChange (id);
                store[id]->isChangedReset (Parameter::processorBit);
                ++delivered;
            }
        }
}

void QuillonAudioProcessor::processParametersChange (bool fromAudioThread)
{
    // With a remote signal path nothing is delivered here, and the processor bits stay set.
    if (hasRemoteBackend())
        return;
    if (fromAudioThread)
        audioStarted = true;

    // Scoped, so the message thread does not keep flushing denormals after a dispatch.
    const juce::ScopedNoDenormals noDenormals;

    processMetaParametersChange();
    processBandsChanged();

    auto& store = getParamManager();
    const int count = store.getNumParams();
    // For example, a 512-sample block allows 16 changes per block. Blocks under 32 samples give 0,
    // which falls back to delivering everything.
    int budget = fromAudioThread ? getBlockSize() / samplesPerDeliveredChange : count;
    if (budget <= 0 || ! isAudioStarted())
        budget = count;

    int delivered = 0;
    for (int pass = 0; pass < maxPassesPerBlock; ++pass)
    {
        // Used to stop once a pass delivers nothing new.
        const int before = delivered;
        {
            // The audio thread never waits for the store: a message-thread operation may hold
            // its lock through a preset file write. Pending changes keep their bit until the
            // next block.
            const juce::GenericScopedTryLock<juce::CriticalSection> tryLock (uberParamManager.getLock());
            // On the message thread a failed try falls through to the waiting lock below. The
            // audio thread instead gives up the whole dispatch for this block.
            if (fromAudioThread && ! tryLock.isLocked())
                break;
            // JUCE's CriticalSection is recursive, so on the audio thread this re-enters the lock
            // the try already holds, and both threads share one scope.
            const juce::ScopedLock sl (uberParamManager.getLock());
            applyParkedHostValues();
            for (int k = 0; k < count && delivered < budget; ++k)
                if (store[k]->isChanged (Parameter::processorBit))
                {
                    processParameterChange (k);
                    store[k]->isChangedReset (Parameter::processorBit);
                    ++delivered;
                }
            // Band parameters take whatever remains of the same budget.
            deliverBandChanges (delivered, budget);
        }
        // Stops once a pass adds nothing or the budget is spent, so at most three scans run.
        if (delivered == before || delivered >= budget)
            break;
    }
}

void QuillonAudioProcessor::processAllParametersChange()
{
    if (hasRemoteBackend())
        return;

    // Waits for any block in progress. The manager lock follows below, keeping the
    // processor-then-manager order.
    const juce::ScopedLock processorLock (getCallbackLock());
    const juce::ScopedNoDenormals noDenormals;
    processMetaParametersChange();
    processBandsChanged();

    const juce::ScopedLock managerLock (uberParamManager.getLock());
    applyParkedHostValues();
    auto& store = getParamManager();
    for (int k = 0; k < store.getNumParams(); ++k)
        if (store[k]->isChanged (Parameter::processorBit))
        {
            processParameterChange (k);
            store[k]->isChangedReset (Parameter::processorBit);
        }
    int delivered = 0;
    // No budget here: every pending band change is delivered.
    deliverBandChanges (delivered, std::numeric_limits<int>::max());
}

void QuillonAudioProcessor::processParametersChangeFast (int numSamples)
{
    processMetaParametersChange();

    // For example, a counter of 100 and a 64-sample block give 164, so step is 5; with 40
    // parameters, index 5 is examined.
    fastDispatchCounter += numSamples;
    if (fastDispatchCounter > fastDispatchCounterLimit)
        fastDispatchCounter = 0;

    auto& store = getParamManager();
    const int count = store.getNumParams();
    const int step = fastDispatchCounter / fastDispatchSamplesPerStep;
    if (count > 0)
    {
        const int index = step % count;
        if (store[index]->isChanged (Parameter::processorBit))
        {
            // The band count is checked only when a parameter is due, so a count change reaches
            // the product before that parameter's change.
            processBandsChanged();
            processParameterChange (index);
            store[index]->isChangedReset (Parameter::processorBit);
        }
    }

    const int bands = store.getNumBands();
    if (bands > 0)
    {
        // The id works out to firstBandId + e, so each call examines one slot of the band id
        // range, rotating over bands * bandIdStride slots.
        const int e = step % (bands * BandsParamList::bandIdStride);
        const int id = BandsParamList::firstBandId + (e % BandsParamList::bandIdStride) +
                       (e / BandsParamList::bandIdStride) * BandsParamList::bandIdStride;
        if (store[id]->isChanged (Parameter::processorBit))
        {
            processParameterChange (id);
            store[id]->isChangedReset (Parameter::processorBit);
        }
    }

    produceData_Fast();
}

//==============================================================================
void QuillonAudioProcessor::tellHost (int index, float value, bool asGesture)
{
    int hostIndex = -1;
    // Parameters the host does not see are skipped. hostIndex receives their position in the
    // host's list.
    if (! getParamManager().isParamVisibleToHost (index, hostIndex))
        return;
    auto* wrapper = getHostParameter (hostIndex);
    if (wrapper == nullptr)
        return;

    // The store's normalised value is translated into the host's own normalisation before it is
    // sent.
    const float v = uberParamManager.translateNormalizedValueToDAW (hostIndex, value);
    if (asGesture)
        wrapper->beginChangeGesture();
    wrapper->sendValueChangedMessageToListeners (v);
    if (asGesture)
        wrapper->endChangeGesture();
}

void QuillonAudioProcessor::setParameterNotifyingHost (int index, float value)
{
    // A host value kept while the store was busy came first: it must not undo this change later.
    applyParkedHostValues();
    // True when the editor has a gesture open on this parameter. In that case the value is sent
    // without a begin and end of its own.
    const bool inGesture = uberParamManager.changeParameterFromUI (index, value);

    // Never wait for the audio thread: when it holds the lock it delivers the change itself.
    if (! hasRemoteBackend() && getCallbackLock().tryEnter())
    {
        // The processor lock is already held here, so the dispatch below takes the manager lock
        // second, as the lock order requires.
        processParametersChange (false);
        getCallbackLock().exit();
    }

    auto* p = getParamManager()[index];
    tellHost (index, p->getNormalizedValue(), ! inGesture);
    // Clearing the host bit stops notifyHost from sending the same value a second time.
    p->isChangedReset (Parameter::hostBit);
}

void QuillonAudioProcessor::beginParameterChangeGesture (int index)
{
    int hostIndex = -1;
    if (getParamManager().isParamVisibleToHost (index, hostIndex))
        if (auto* wrapper = getHostParameter (hostIndex))
            wrapper->beginChangeGesture();
}

void QuillonAudioProcessor::endParameterChangeGesture (int index)
{
    int hostIndex = -1;
    if (getParamManager().isParamVisibleToHost (index, hostIndex))
        if (auto* wrapper = getHostParameter (hostIndex))
            wrapper->endChangeGesture();
}

void QuillonAudioProcessor::notifyHost()
{
    {
        const juce::ScopedLock sl (getCallbackLock());
        // Meta delivery needs the processor lock, which is why it is held here.
        processMetaParametersChange();
    }

    auto& store = getParamManager();
    for (int j = 0; j < store.getNumParams(); ++j)
        if (store[j]->isChangedReset (Parameter::hostBit))
            tellHost (j, store[j]->getNormalizedValue(), false);
}

void QuillonAudioProcessor::updateHostDisplay()
{
    // Skipped while a block holds the lock; the audio thread then delivers those changes itself.
    if (getCallbackLock().tryEnter())
    {
        if (! hasRemoteBackend())
            processParametersChange (false);
        getCallbackLock().exit();
    }
    // Every call reports latency, parameter info and program as changed.
    juce::AudioProcessor::updateHostDisplay (ChangeDetails()
                                                 .withLatencyChanged (true)
                                                 .withParameterInfoChanged (true)
                                                 .withProgramChanged (true)
                                                 .withNonParameterStateChanged (false));
}

void QuillonAudioProcessor::setParameterFromDSP (int index, float value)
{
    uberParamManager.setParameterFromDSP (index, value);
    auto* p = getParamManager()[index];
    int hostIndex = -1;
    if (getParamManager().isParamVisibleToHost (index, hostIndex))
        sendParamUpdateToHost (hostIndex, uberParamManager.translateNormalizedValueToDAW (hostIndex, value));
    // Cleared even for a parameter the host does not see, so notifyHost never reports a value that
    // came from the signal path.
    p->isChangedReset (Parameter::hostBit);
}

void QuillonAudioProcessor::sendParamUpdateToHost (int hostIndex, float value)
{
    if (auto* wrapper = getHostParameter (hostIndex))
        wrapper->sendValueChangedMessageToListeners (value);
}

//==============================================================================
void QuillonAudioProcessor::setNewLatencySamples (int samples)
{
    // Compared with the latency the framework last received, not with reportedLatency.
    if (samples == getLatencySamples())
        return;
    const int previous = reportedLatency;
    reportedLatency = samples;
    setLatencySamples (samples);
    // The flag is raised only while the store's change flags for -1 include FROM_UI. A change from
    // anywhere else still reaches the host but sets no flag.
    if ((uberParamManager.getParamChangeFlags (-1) & UberParamManager::FROM_UI) != 0 && samples != previous)
        latencyChanged = true;
}

bool QuillonAudioProcessor::isLatencyChanged (bool clear)
{
    // With clear, reading and resetting happen in one atomic step, so a change made in between is
    // not lost.
    return clear ? latencyChanged.exchange (false) : latencyChanged.load();
}
