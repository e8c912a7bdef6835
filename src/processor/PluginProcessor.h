#pragma once

#include "dsp/KX_Orvel_Algorithm.h"
#include "dsp/KX_Plugin.h"
#include "processor/KX_ProcessorBase.h"
#include "processor/PreparationThread.h"

#include <atomic>

/** The product processor: the limiter in its algorithm host, run sample by sample inside the
    block frame with the latency-aligned dry signal, the active and bypass fades, silence
    sleep, delta and output gain. Buses "Input" and "Output" mono or stereo, "Sidechain" off,
    mono or stereo; 14 host parameters. */
class OrvelProcessor : public KX_ProcessorBase<OrvelProcessor>
{
public:
    OrvelProcessor();
    ~OrvelProcessor() override = default;

    /** The product's parameter set with the factory presets applied; the caller owns it.
        Needs nothing of a processor, so the constructor calls it before the base exists. */
    static ParamManager* initParameters();

    /** Makes the editor window for this processor. The editor sits in a layer above the
        processor, so the module's entry point (createPluginFilter) hands the processor the
        function that builds it. Message thread. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (OrvelProcessor&);
    void setEditorFactory (EditorFactory factory) noexcept { editorFactory = factory; }

    /** A new editor on every call; null only for a processor without an editor factory. */
    juce::AudioProcessorEditor* createEditor() override
    {
        return editorFactory != nullptr ? editorFactory (*this) : nullptr;
    }
    bool hasEditor() const override { return editorFactory != nullptr; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return isBusesLayoutSupportedSidechain (layouts);
    }

    using QuillonAudioProcessor::processBlock;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) override;
    /** Applies one changed host parameter (0 to 13) to the algorithm host; other ids are ignored. */
    void processParameterChange (int id) override;

    /** Whether the delta signal includes the recover stage. Any thread. */
    bool isDeltaRecoverIncluded() const noexcept { return includeRecover.load(); }
    /** Message thread: the editor's "Include Recover" option. The value reaches the algorithm
        now when no block runs, else at the start of the next block; it is kept in the
        product configuration for new instances; a failure says why it could not be stored
        (the value applies here all the same). */
    juce::Result setDeltaRecoverIncluded (bool include);

    /** The meter hand-over the editor's panel reads. */
    KX_Algorithm_GUI_Bridge* getBridge() const noexcept { return algorithmHost.getBridge(); }
    /** The latency reported to the host at the last preparation, in samples. */
    int getReportedLatency() const noexcept { return reportedLatency; }
    /** Extra delay on the processed path that keeps it as long as the reported latency. */
    int getAlignmentDelay() const noexcept { return alignmentDelay; }
    int getOversamplingFactor() const noexcept { return algorithmHost.getOversamplingFactor(); }
    /** Whether a Quality change waits for its instances, which another thread prepares while
        the current ones keep playing. Read between blocks. */
    bool isQualityChangePending() const noexcept { return algorithmHost.isFactorChangePending(); }
    /** Whether the instances for a pending Quality change are ready: the next block takes them. */
    bool isQualityChangeReady() const noexcept { return algorithmHost.isFactorChangeReady(); }
    /** An algorithm parameter as the master stack holds it (0 outside the stack). */
    float getMasterValue (int id) const noexcept { return algorithmHost.master.getValue (id); }

    //==============================================================================
    // The product's part of the block frame, called by KX_ProcessorBase.

    /** Message thread, from prepareToPlay: rates, factor, latency, crossfade timing, delays. */
    void initAlgoSpecific (int numChannels);
    /** Audio thread: restarts the algorithm host from silence. */
    void flushAlgorithm() noexcept { algorithmHost.flush(); }
    /** The heard instance's latency in samples at its working rate. */
    double getAlgorithmLatency() const noexcept { return algorithmHost.getParamValue (KXP.latencySamples); }

    /** Audio thread. The per-block and per-sample work on the channel pointers (main channels,
        then the sidechain's), in place. */
    template <typename Sample>
    void processBlockInner (const Sample* const* inputs, Sample* const* outputs, int totalChannels, int numSamples,
                            Sample inputPeak, bool bypassedByHost, bool sidechainAvailable) noexcept;

private:
    /** How the algorithm host is called for one frame. */
    enum class Route
    {
        plain,           // no sidechain, or the switch off: the input drives its own detector
        sidechainMono,   // one sidechain channel
        sidechainStereo, // two sidechain channels
        noSidechainInput // the switch on without sidechain channels: nothing to detect from
    };

    template <typename Sample, int numChannels>
    void processSamples (const Sample* const* inputs, Sample* const* outputs, int numSamples, Route route) noexcept;
    /** processSamples while the algorithm host plays steadily or crossfades steadily: it runs
        a whole block of frames, then each frame is finished. */
    template <typename Sample, int numChannels>
    void processBlocks (const Sample* const* inputs, Sample* const* outputs, int numSamples, Route route) noexcept;

    /** The frame's output: the processed frame (outputFrame) latency-aligned, the dry frame
        mixed in by the fades, delta and output gain (the heard instance's values for the
        frame), written to sample i of the outputs. outputDb and gain carry the output gain
        from frame to frame. */
    template <typename Sample, int numChannels>
    void finishFrame (Sample* const* outputs, int i, Route route, float deltaValue, float outputValue, double& outputDb,
                      double& gain) noexcept;
    /** The output gain for an Output value in dB, recomputed only when the value moved. */
    static void followOutputGain (float outputValue, double& outputDb, double& gain) noexcept;
    /** finishFrame for n frames of the block (the processed ones in frames: S_Sample for two
        channels, double for one) while no fade moves and no delta is muted: the mix holds over
        them, so it is found once. False, with nothing done, otherwise. */
    template <typename Sample, int numChannels, typename Lane>
    bool finishSteady (Sample* const* outputs, const Sample* const* inputs, int start, int n, const Lane* frames,
                       Route route, float deltaValue, float outputValue, double& outputDb, double& gain) noexcept;
    /** Keeps the processed path as long as the reported latency when factor or algorithm
        latency have changed. Audio thread; allocates nothing. */
    void updateAlignment() noexcept;
    void applyPendingIncludeRecover() noexcept;

    EditorFactory editorFactory = nullptr;
    KX_Plugin<KX_Orvel_Algorithm> algorithmHost;
    /** Builds the instances for a new Quality off the audio thread; stopped before the
        algorithm host goes. */
    PreparationThread preparer{[this] { algorithmHost.prepareRequested(); }};
    int reportedLatency = 0;
    int alignmentDelay = 0;
    KX_SampleBuffer alignmentBuffer;
    static constexpr int blockFrames = 512;
    /** A block of frames on their way through the algorithm host, and the sidechain's keys of
        such a block: stereo, and mono. */
    std::vector<S_Sample> stereoFrames = std::vector<S_Sample> (blockFrames);
    std::vector<S_Sample> stereoKeys = std::vector<S_Sample> (blockFrames);
    std::vector<double> monoFrames = std::vector<double> (blockFrames);
    std::vector<double> monoKeys = std::vector<double> (blockFrames);
    /** 1 while Focus Listen is on, 0 while off: the processed signal's weight moves with it
        instead of jumping when Active is off. */
    KX_LinearFade focusFade;
    float focusTarget = 0.0f;
    /** Bypass Master is the host's bypass with this module's wrapper; the frame treats it so. */
    bool bypassMaster = false;
    std::atomic<bool> includeRecover{true};
    /** The "Include Recover" value waiting for the audio thread: 0 or 1, -1 for none. */
    std::atomic<int> pendingIncludeRecover{-1};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvelProcessor)
};
