#pragma once

#include "params/GlobalParamList.h"
#include "params/UberParamManager.h"
#include "processor/DataInterface.h"
#include "processor/ReaperExtension.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

/** The maker's plug-in processor base: one host parameter per parameter of the store, the
    delivery of changed values to the signal path, programs and host state over the store, the
    data channel, the play-head wrapper and the optional host-API extension, the shared
    settings ("global.conf") and the product's configuration ("Orvel.conf"), and a registry of
    the live processors of the process with unique instance names.

    Locks: the processor lock is the framework's audio callback lock (held by the host wrapper
    around every block); the manager lock is the store's own. The processor lock is always
    taken before the manager lock. */
class QuillonAudioProcessor : public juce::AudioProcessor, public DataInterface
{
public:
    class QuillonAudioProcessorParameter;
    class QuillonAudioPlayHead;

    static constexpr const char* productName = "Orvel";
    static constexpr const char* productVersion = "1.0.4";
    static constexpr const char* configFileName = "Orvel.conf";
    static constexpr const char* globalConfigFileName = "global.conf";
    static constexpr unsigned long remoteMessageSize = 8192;
    /** A host state, or a pasted state line, whose text is larger is refused unread, as one that
        does not parse. The largest state the product writes (every slot renamed to a full-length
        name and holding values of its own, A and B apart, the undo history full of steps that
        each hold a whole preset) is about 128 KB. JUCE's parser takes time that grows with the
        square of some texts' size (distinct names, entity references): at this limit the worst
        is read in about a second. */
    static constexpr int maxStateBytes = 256 * 1024;

    /** Indices of the shared settings in "global.conf". */
    enum GlobalSetting
    {
        sliderMode,
        mouseSensitivity,
        useOpenGL,
        checkForUpdate,
        showUpdateNotifications,
        cacheAnalyzedAudioFiles,
        globalSettingCount
    };

    /** Takes ownership of `manager` (committed, factory presets loaded). `dawTranslationTable`
        gives the store index of each host index; empty for host order = store order. */
    QuillonAudioProcessor (ParamManager* manager, int numDataSlots, int unused,
                           const std::vector<DataInterface::MeterInfo>& meters, const BusesProperties& buses,
                           const std::vector<int>& dawTranslationTable);
    ~QuillonAudioProcessor() override;

    //==============================================================================
    /** Audio thread. The product's block; `bypassed` is true when the host called the
        bypassed variant. The base does nothing. */
    virtual void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed);
    /** Audio thread. The base runs the double variant on a copy sized in prepareToPlay. */
    virtual void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    /** Applies one changed parameter (index, band id 10000 + band * 100 + key, or 20000 for a
        changed band count) to the signal path. Always called under the processor lock. */
    virtual void processParameterChange (int id) = 0;

    //==============================================================================
    const juce::String getName() const override { return productName; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Never waits for the audio thread: the new values go now when the processor lock is
        free, else with the next block. */
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& dest) override;
    /** A state that is not ours (no XML, another root) resets to the factory defaults. */
    void setStateInformation (const void* data, int size) override;
    /** Message thread. The framework's play head stays the host's own; the product reads
        positions through `getWrappedPlayHead`, which follows every call here, null included. */
    void setPlayHead (juce::AudioPlayHead* hostPlayHead) override;
    /** The play head the product reads: the host's positions (none while the host has given
        no play head or has taken it back) and transport control through the host-API
        extension. Never null; lives as long as the processor. */
    juce::AudioPlayHead* getWrappedPlayHead() noexcept;
    void updateTrackProperties (const TrackProperties& properties) override;

    //==============================================================================
    // Change dispatch

    /** Delivers pending changes: from the audio thread at most (block size / 32) per block in
        at most three passes, otherwise all. Nothing with a remote signal path. */
    void processParametersChange (bool fromAudioThread);
    /** Message thread: waits for the block in progress, then delivers every pending change. */
    void processAllParametersChange();
    /** Delivers pending changes of meta parameters; the caller holds the processor lock or
        runs on the audio thread. */
    void processMetaParametersChange();
    /** Message thread: the editor's way to change a parameter (normalised value). An isolated
        change reaches the host as a whole gesture, one inside an open gesture as the value. */
    void setParameterNotifyingHost (int index, float value);
    void beginParameterChangeGesture (int index);
    void endParameterChangeGesture (int index);
    /** Message thread: sends the host every value it has not been told yet (no gestures). */
    void notifyHost();
    /** Message thread: delivers pending changes when possible, then asks the host to refresh. */
    void updateHostDisplay();
    void processBandsChanged();
    /** Reports a new latency to the host; nothing when it is the one already reported. */
    void setNewLatencySamples (int samples);
    /** Whether an editor change moved the latency; cleared when `clear`. */
    bool isLatencyChanged (bool clear);
    bool isNonRealtime() const noexcept { return juce::AudioProcessor::isNonRealtime(); }
    /** With the host-API extension: whether the host's audio runs; otherwise whether a block
        has delivered changes since the last preparation. Any thread. */
    bool isAudioStarted() const;
    /** Audio thread: a value from the signal path, passed on to the host. */
    void setParameterFromDSP (int index, float value);
    void sendParamUpdateToHost (int hostIndex, float value);
    /** Audio thread: looks at one parameter per 32 samples, in rotation; takes no lock. */
    void processParametersChangeFast (int numSamples);

    //==============================================================================
    // Instance names and the registry of live processors (any thread)

    /** With `makeUnique`: the first free "<name or Orvel> (n)", n = 1..999. Without: the name
        as given when no other instance has it; a taken name ending in a digit after a space
        becomes the numbered form of the text before that space; otherwise nothing changes. */
    void setInstanceName (const juce::String& name, bool makeUnique);
    juce::String getInstanceName() const;
    bool isInstanceNameAutomatic() const;
    /** True when no live instance, this one included, carries the name. */
    bool isInstanceNameUnique (const juce::String& name) const;
    static juce::StringArray enumerateInstances();
    static bool executeForInstance (const juce::String& name, const std::function<bool (QuillonAudioProcessor&)>& fn);
    /** A copy of the slot's value; void when no instance carries the name. */
    static juce::var getVarInstance (const juce::String& name, int slot);
    static bool dataReadyInstance (const juce::String& name, int slot);
    static bool requestDataSyncInstance (const juce::String& name, int slot);
    static void setControlParamBroadcast (int id, const juce::var& value);
    /** "1.0.4" gives 1.000004: part i counts 0.001^i. */
    static double stringVersionToDouble (const juce::String& version);

    //==============================================================================
    // Host-API extension (not attached by this product)

    void extension_VST3_setIHostApplication (HostApplicationContext* hostContext);
    bool extension_isMarkerAPIAvailable() const;
    bool extension_isRegionAPIAvailable() const;
    int extension_AddProjectMarker (double position, const juce::String& name, int wantIndex, juce::Colour colour);
    int extension_AddProjectRegion (double start, double end, const juce::String& name, int wantIndex,
                                    juce::Colour colour);
    bool extension_SetProjectMarker (int index, double position, const juce::String& name, juce::Colour colour);
    bool extension_DeleteProjectMarker (int index);
    bool extension_DeleteProjectRegion (int index);
    juce::Array<ReaperExtension::Marker> extension_EnumProjectMarkers();
    juce::Array<ReaperExtension::Region> extension_EnumProjectRegions();

    //==============================================================================
    UberParamManager& getUberParamManager() noexcept { return uberParamManager; }
    ParamManager& getParamManager() noexcept { return uberParamManager.getParamManager(); }
    GlobalParamList& getGlobalParams() noexcept { return globalParams; }
    QuillonAudioProcessorParameter* getHostParameter (int hostIndex) const;
    double getStoredSampleRate() const noexcept { return storedSampleRate.load(); }
    /** Any thread: whether offline rendering always runs at the highest quality. */
    bool isAlwaysHighestQuality() const noexcept { return alwaysHighestQuality.load(); }
    /** Message thread: the settings' switch for it. Only the flag changes; the caller stores
        the setting. The next preparation reads the flag (hosts may prepare on any thread). */
    void setAlwaysHighestQuality (bool on) noexcept { alwaysHighestQuality.store (on); }
    int getReportedLatency() const noexcept { return reportedLatency; }
    ReaperExtension* getReaperExtension() const noexcept { return reaper.get(); }

    static juce::CriticalSection m_valid_processors_lock;
    static std::set<QuillonAudioProcessor*> m_valid_processors;

private:
    struct LatencyAsyncUpdater : public juce::AsyncUpdater
    {
        explicit LatencyAsyncUpdater (QuillonAudioProcessor& p) : owner (p) {}
        void handleAsyncUpdate() override { owner.setLatencySamples (owner.reportedLatency); }
        QuillonAudioProcessor& owner;
    };

    bool hasRemoteBackend() const { return getRemoteDSPBackend() != nullptr; }
    /** Puts host values that found the store busy into it, under the manager lock (which the
        audio thread holds already when it calls this). */
    void applyParkedHostValues();
    /** Delivers the pending band parameters while count < budget; the caller holds the manager lock. */
    void deliverBandChanges (int& delivered, int budget);
    /** Sends a value to the host wrapper of a store index, when the host sees it. */
    void tellHost (int index, float value, bool asGesture);
    /** The registered instance carrying the name, or null; the caller holds the registry lock. */
    static QuillonAudioProcessor* findInstance (const juce::String& name);
    bool isNameTakenByOther (const juce::String& name) const;

    /** Tries the settings writes nobody asked for that found the settings lock busy again, on
        the message thread, until none is left. */
    struct PostponedSettingsWrites : public juce::Timer
    {
        explicit PostponedSettingsWrites (QuillonAudioProcessor& p) : owner (p) {}
        ~PostponedSettingsWrites() override { stopTimer(); }
        /** Any thread: starts the retries unless they run. */
        void start();
        void timerCallback() override;
        QuillonAudioProcessor& owner;
    };

    UberParamManager uberParamManager;
    GlobalParamList globalParams{globalSettingCount};
    PostponedSettingsWrites postponedSettingsWrites{*this};
    // Written when the host prepares, read by the editor on the message thread.
    std::atomic<double> storedSampleRate{44100.0};
    QuillonAudioProcessorParameter* bypassWrapper = nullptr;
    std::vector<QuillonAudioProcessorParameter*> hostWrappers;
    std::atomic<bool> audioStarted{false};
    std::atomic<bool> hostValuesParked{false};
    juce::String versionText{productVersion};
    int fastDispatchCounter = 0;
    std::vector<int> metaParameters;
    int reportedLatency = 0;
    std::atomic<bool> latencyChanged{false};
    std::atomic<bool> alwaysHighestQuality{false};
    juce::String instanceName;
    bool nameIsAutomatic = true;
    std::unique_ptr<ReaperExtension> reaper;
    LatencyAsyncUpdater latencyUpdater{*this};
    int bandCountSeen = 0;
    juce::AudioBuffer<double> conversionBuffer;
    /** Made once with the processor, so that the audio thread never sees it replaced. */
    std::unique_ptr<QuillonAudioPlayHead> playHeadWrapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessor)
};

/** The host's view of one parameter of the store. Holds no value: every question is answered
    from the store's parameter, every value the host sets goes through the store. */
class QuillonAudioProcessor::QuillonAudioProcessorParameter : public juce::AudioProcessorParameter
{
public:
    QuillonAudioProcessorParameter (QuillonAudioProcessor& owner, int parameterIndex)
        : processor (&owner), index (parameterIndex)
    {
    }

    /** The normalised value; the bypass parameter reports exactly 0 or 1. */
    float getValue() const override;
    /** Any thread: passes the host's value into the store. Off the message thread it never
        waits for the store: when the store is busy the value is kept here and the next
        dispatch applies it. */
    void setValue (float newValue) override;
    /** Applies a kept host value; the caller holds the manager lock. */
    void applyParkedValue();
    float getDefaultValue() const override;
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    /** A text that does not read as a value gives the current value: the host cannot tell a
        failed conversion from a successful one. */
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override { return genericParameter; }
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;

    int getStoreIndex() const noexcept { return index; }

private:
    Parameter& parameter() const;

    QuillonAudioProcessor* processor;
    int index;
    /** A host value that found the store busy, NaN for none. */
    std::atomic<float> parked{std::numeric_limits<float>::quiet_NaN()};
};

/** The play head the product sees: the host's positions, and transport control through the
    host-API extension when it is attached. */
class QuillonAudioProcessor::QuillonAudioPlayHead : public juce::AudioPlayHead
{
public:
    QuillonAudioPlayHead (QuillonAudioProcessor& owner, juce::AudioPlayHead* hostPlayHead)
        : processor (&owner), host (hostPlayHead)
    {
    }

    /** The host's play head to forward to, or null. */
    void setHost (juce::AudioPlayHead* hostPlayHead) noexcept { host.store (hostPlayHead); }

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override;
    void transportPlay (bool shouldStartPlaying) override;
    void transportRecord (bool shouldStartRecording) override;
    void transportRewind() override;
    void transportSetCursorPosition (double seconds);

private:
    QuillonAudioProcessor* processor;
    std::atomic<juce::AudioPlayHead*> host;
};
