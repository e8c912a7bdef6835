#pragma once

#include "dsp/KX_LinearFade.h"
#include "dsp/KX_SampleBuffer.h"
#include "processor/QuillonAudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

/** The block frame shared by the maker's processors, over the product processor class
    `Product` (which derives from it). It collects the channels of a block, restarts the
    algorithm when the transport starts or jumps, measures the input peak and hands the block
    to `Product::processBlockInner`; it prepares the silence sleep, the fades and the delays.

    Product provides: `initAlgoSpecific (int mainChannels)`, `flushAlgorithm()`,
    `getAlgorithmLatency()` (the heard instance's latency in samples at its working rate) and
    `processBlockInner<Sample> (inputs, outputs, totalChannels, numSamples, peak, hostBypass,
    sidechainAvailable)`. */
template <typename Product> class KX_ProcessorBase : public QuillonAudioProcessor, public juce::Timer
{
public:
    KX_ProcessorBase (ParamManager* manager, const BusesProperties& buses)
        : QuillonAudioProcessor (manager, 0, 0, {}, buses, {}), m_instanceId (++instanceCounter)
    {
        sleepFade.setName ("AdaptiveLoad");
    }

    /** Message thread, while no block runs: delivers every pending change, sets rate, fades,
        silence sleep and buses, then lets the product prepare its algorithm. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override
    {
        QuillonAudioProcessor::prepareToPlay (newSampleRate, maximumBlockSize);
        processAllParametersChange();

        const int r = (int) getStoredSampleRate();
        rateChanged = r != lastRate;
        sampleRate = r;
        lastRate = r;
        msPerSample = r > 0 ? 1000.0 / r : 0.0;

        const double tail = getTailLengthSeconds();
        silenceHold = (2.0 * tail * 1000.0 + sleepFadeMs) * r / 1000.0;
        silentSamples = silenceHold;
        silenceThreshold = std::exp (silenceThresholdDb / dbPerNeper);
        awake = true;

        sleepFade.beginFade (1.0f, 0.0f, sleepFadeMs, 0.0f);
        sleepEnabled = true;
        activeFade.beginFade (1.0f, 0.0f, activeFadeMs, 0.0f);
        activeTarget = 0.0f;
        hostBypassFade.resetTo (1.0f);
        hostBypassTarget = 1.0f;

        const auto layout = getBusesLayout();
        mainChannels = layout.inputBuses.isEmpty() ? 2 : layout.getChannelSet (true, 0).size();
        hasSidechainBus = getBusCount (true) == 2;

        product().initAlgoSpecific (mainChannels);

        inputsFloat.assign (maxChannels, nullptr);
        inputsDouble.assign (maxChannels, nullptr);
        outputsFloat.assign (maxChannels, nullptr);
        outputsDouble.assign (maxChannels, nullptr);

        getUberParamManager().setSampleRate (sampleRate);
        samplesSinceReset = 0;
    }

    /** The algorithm's latency as a time. */
    double getTailLengthSeconds() const override
    {
        const double r = getStoredSampleRate();
        return r > 0.0 ? product().getAlgorithmLatency() / r : 0.0;
    }

    /** Mono in and out, or stereo in and out, with a sidechain that is off, mono or stereo. */
    static bool isBusesLayoutSupportedSidechain (const BusesLayout& layout)
    {
        const auto bus = [] (const juce::Array<juce::AudioChannelSet>& buses, int i)
        { return i < buses.size() ? buses[i] : juce::AudioChannelSet::disabled(); };
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();

        const auto in = bus (layout.inputBuses, 0), out = bus (layout.outputBuses, 0);
        const auto side = bus (layout.inputBuses, 1);
        const bool main = (in == mono && out == mono) || (in == stereo && out == stereo);
        const bool sidechain = layout.inputBuses.size() == 1 || side.isDisabled() || side == mono || side == stereo;
        return main && sidechain;
    }

    /** Audio thread. Collects the channel pointers (main, then sidechain; in place), restarts
        the algorithm on a transport start or forward jump, measures the input peak and runs
        the product's block. */
    template <typename Sample>
    void processBlockTemplate (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer&, bool hostBypassed) noexcept
    {
        auto& inputs = inputPointers<Sample>();
        auto& outputs = outputPointers<Sample>();
        if ((int) inputs.size() < maxChannels)
            return; // not prepared

        const int numSamples = buffer.getNumSamples();
        int main = 0, mainStart = 0;
        if (getBusCount (true) > 0)
        {
            main = std::min (getBus (true, 0)->getNumberOfChannels(), maxChannels / 2);
            mainStart = getChannelIndexInProcessBlockBuffer (true, 0, 0);
        }
        main = std::min (main, buffer.getNumChannels() - mainStart);
        mainChannels = main;
        blockLength = numSamples;

        if (hasPlaybackJustStarted (numSamples))
        {
            product().flushAlgorithm();
            dryDelay.flush();
            samplesSinceReset = 0;
        }

        int side = 0, sideStart = 0;
        if (hasSidechainBus && getBusCount (true) >= 2 && getBus (true, 1)->getNumberOfChannels() > 0)
        {
            sideStart = getChannelIndexInProcessBlockBuffer (true, 1, 0);
            side = std::clamp (std::min (getBus (true, 1)->getNumberOfChannels(), buffer.getNumChannels() - sideStart),
                               0, maxChannels - main);
        }

        for (int c = 0; c < main; ++c)
        {
            inputs[(size_t) c] = buffer.getReadPointer (mainStart + c);
            outputs[(size_t) c] = buffer.getWritePointer (mainStart + c);
        }
        for (int c = 0; c < side; ++c)
            inputs[(size_t) (main + c)] = buffer.getReadPointer (sideStart + c);

        const bool sidechainAvailable = hasSidechainBus && main > 0;

        Sample peak = 0;
        for (int c = 0; c < main && numSamples > 0; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (inputs[(size_t) c], numSamples);
            peak = std::max (peak, std::max (std::abs (range.getStart()), std::abs (range.getEnd())));
        }

        product().processBlockInner (inputs.data(), outputs.data(), main + side, numSamples, peak, hostBypassed,
                                     sidechainAvailable);
    }

    /** Audio thread. True when the transport has just started, or jumped forward by more than
        twice the larger of latency and largest block at an unchanged tempo. */
    bool hasPlaybackJustStarted (int numSamples) noexcept
    {
        const auto position = getWrappedPlayHead()->getPosition();
        if (! position.hasValue())
            return false;

        const double tempo = position->getBpm().orFallback (defaultTempo);
        const int64_t now = position->getTimeInSamples().orFallback (0);
        if (! position->getIsPlaying())
        {
            largestBlock = std::max (largestBlock, numSamples);
            lastTempo = tempo;
            wasPlaying = false;
            lastPosition = now;
            return false;
        }

        bool result = ! wasPlaying;
        largestBlock = std::max (largestBlock, numSamples);
        const double previousTempo = lastTempo;
        lastTempo = tempo;
        if (lastPosition >= 0)
        {
            const int64_t expected = lastPosition + numSamples;
            const int64_t tolerance = 2 * (int64_t) std::max (latency, largestBlock);
            const int64_t distance = now > expected ? now - expected : expected - now;
            const bool jumped = std::abs (tempo - previousTempo) <= tempoTolerance && distance > tolerance;
            if (now >= lastPosition)
                result = result || jumped;
        }
        wasPlaying = true;
        lastPosition = now;
        return result;
    }

    /** Never started. */
    void timerCallback() override {}

    /** Number of this processor among all created in the process, from 1; never reused. */
    int getInstanceId() const noexcept { return m_instanceId; }
    /** The latency reported to the host, in samples. */
    int getLatency() const noexcept { return latency; }
    bool isAwake() const noexcept { return awake; }

protected:
    static constexpr int maxChannels = 4;
    static constexpr double dbPerNeper = 8.68588924407959; // 20 / ln 10 in single precision
    static constexpr double silenceThresholdDb = -140.0;
    static constexpr float sleepFadeMs = 50.0f;
    static constexpr float activeFadeMs = 200.0f;
    static constexpr double defaultTempo = 120.0;
    static constexpr double tempoTolerance = 0.01;

    /** Sends a fade towards a new target over ms, continuing from where it stands. Only a new
        target restarts the ramp: retargeting every block would turn the straight ramp into a
        curve that never arrives. */
    static void steerFade (KX_LinearFade& fade, float& currentTarget, float target, float ms) noexcept
    {
        if (target == currentTarget)
            return;
        currentTarget = target;
        fade.retarget (target, ms, 0.0f);
    }

    const int m_instanceId;
    int sampleRate = 44100;
    int mainChannels = 2;
    int blockLength = 0;
    double msPerSample = 1000.0 / 44100.0;
    int latency = 0;

    double inputFrame[maxChannels] = {};
    double dryFrame[maxChannels] = {};
    double outputFrame[maxChannels] = {};

    bool awake = true;
    bool sleepEnabled = true;
    double silenceHold = 0.0;
    double silenceThreshold = 0.0;
    double silentSamples = 0.0;
    KX_LinearFade sleepFade;
    /** Weight of the processed signal against the dry one, for Active and the host bypass. */
    KX_LinearFade activeFade;
    float activeTarget = 0.0f;
    /** 1 outside the host bypass, 0 inside; carries Delta and Focus Listen out of and back into
        a bypass without a step. */
    KX_LinearFade hostBypassFade;
    float hostBypassTarget = 1.0f;
    float wetWeight = 0.0f;
    KX_SampleBuffer dryDelay;

    bool hostBypass = false;
    bool hasSidechainBus = false;
    bool wasPlaying = false;
    int64_t lastPosition = -1;
    int largestBlock = 1024;
    double lastTempo = 0.0;
    uint64_t samplesSinceReset = 0;
    bool rateChanged = true;
    int lastRate = 0;

private:
    Product& product() noexcept { return static_cast<Product&> (*this); }
    const Product& product() const noexcept { return static_cast<const Product&> (*this); }

    template <typename Sample> std::vector<const Sample*>& inputPointers() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return inputsFloat;
        else
            return inputsDouble;
    }

    template <typename Sample> std::vector<Sample*>& outputPointers() noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            return outputsFloat;
        else
            return outputsDouble;
    }

    static inline std::atomic<int> instanceCounter{0};

    std::vector<const float*> inputsFloat;
    std::vector<const double*> inputsDouble;
    std::vector<float*> outputsFloat;
    std::vector<double*> outputsDouble;
};
