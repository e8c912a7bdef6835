/*
 * The base processor builds one host wrapper per parameter and the global settings. It keeps a
 * static registry of live instances under one lock, with unique names, so instances can reach each
 * other's data slots and control parameters. Float blocks are copied into a double conversion
 * buffer and passed to the three-argument double overload, which does nothing at this level. Host
 * state is saved as XML and checked before it is parsed. Settings writes that found the settings
 * lock busy are retried on a timer. Play-head transport and project markers go to an optional host
 * extension.
 */
#include "processor/QuillonAudioProcessor.h"

#include "params/OutsideXml.h"
#include "processor/LastInstanceCleanup.h"

// Guards the registry and every instance's name fields; the registry holds each instance from the
// end of its constructor to the start of its destructor.
juce::CriticalSection QuillonAudioProcessor::m_valid_processors_lock;
std::set<QuillonAudioProcessor*> QuillonAudioProcessor::m_valid_processors;

namespace
{
// Upper bound on the " (n)" suffix when making a name unique; past it the name stays as it was.
constexpr int maxInstanceNumber = 999;
/** How often settings writes that found the settings lock busy are tried again. */
constexpr int postponedWriteRetryMs = 250;

// One global setting: its name, integer range and default, and for discrete choices the texts
// separated by "|" (empty for a plain number).
struct GlobalSettingEntry
{
    const char* name;
    int min, max, def;
    const char* texts;
};

// In index order of QuillonAudioProcessor::GlobalSetting.
constexpr GlobalSettingEntry globalSettingEntries[] = {
    {"sliderMode", 0, 1, 0, "velocity|linear"},
    {"mouseSensitivity", 1, 200, 100, ""},
    {"useOpenGL", 0, 1, 0, "no|yes"},
    {"checkForUpdate", 0, 1, 0, "no|yes"},
    {"showUpdateNotifications", 0, 1, 0, "no|yes"},
    {"cacheAnalyzedAudioFiles", 0, 1, 0, "no|yes"},
};

/** The first word of a state copyXmlToBinary writes; the second is the text's length. */
constexpr juce::uint32 stateMagic = 0x21324356;

/** The document of a host state as getXmlFromBinary reads it, but only when its text is within
    the size limit and passes OutsideXml: a state may come from another machine or be damaged,
    and JUCE parses at once. */
std::unique_ptr<juce::XmlElement> stateXml (const void* data, int size)
{
    // A state needs more than 8 bytes: 4 for the first word, 4 for the length, then the text.
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return nullptr;
    // The stated length is capped by the bytes actually present, so a large length field cannot
    // reach past the data; for example, a size of 108 with a stated 500 gives 100.
    const auto length =
        juce::jmin (size - 8, (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    // A stated length above the int range turns negative in the cast and is rejected here, along
    // with zero and anything over maxStateBytes.
    if (length <= 0 || length > QuillonAudioProcessor::maxStateBytes)
        return nullptr;
    // Checked as bytes: a string made of bytes that are not UTF-8 is stepped through wrongly.
    const auto* text = static_cast<const char*> (data) + 8;
    if (OutsideXml::checkUtf8 (text, (size_t) length).failed())
        return nullptr;
    return OutsideXml::parse (juce::String::fromUTF8 (text, length));
}
} // namespace

QuillonAudioProcessor::QuillonAudioProcessor (ParamManager* manager, int numDataSlots, int unused,
                                              const std::vector<DataInterface::MeterInfo>& meters,
                                              const BusesProperties& buses, const std::vector<int>& dawTranslationTable)
    : juce::AudioProcessor (buses), DataInterface (numDataSlots, unused, getCallbackLock(), meters, remoteMessageSize),
      uberParamManager (manager, configFileName),
      playHeadWrapper (std::make_unique<QuillonAudioPlayHead> (*this, nullptr))
{
    // Without a table, host index and internal index are the same.
    if (! dawTranslationTable.empty())
        uberParamManager.setDAWTranslationTable (dawTranslationTable);

    auto& store = getParamManager();
    const int count = store.getNumParams();
    hostWrappers.resize ((size_t) count);
    // Wrappers go in host order; each addresses the internal parameter the translation table gives
    // for host index j, and hostWrappers keeps the same pointers by host index.
    for (int j = 0; j < count; ++j)
    {
        const int internal =
            uberParamManager.isDAWTranslationTableSet() ? uberParamManager.getInternalIndexForDAW (j) : j;
        auto* wrapper = new QuillonAudioProcessorParameter (*this, internal);
        addParameter (wrapper);
        hostWrappers[(size_t) j] = wrapper;
        // The last wrapper whose parameter carries the masterBypass flag becomes the host's bypass
        // parameter; with none, getBypassParameter returns null.
        if ((store[internal]->getFlags() & Parameter::masterBypass) != 0)
            bypassWrapper = wrapper;
    }

    // Indexed by internal index, unlike hostWrappers.
    for (int i = 0; i < count; ++i)
        if ((store[i]->getFlags() & Parameter::metaParameter) != 0)
            metaParameters.push_back (i);

    audioStarted = false;
    // Rate used until a preparation supplies the real one.
    storedSampleRate = 44100.0;

    // The table rows and the GlobalSetting indices share order, so i serves as both the table row
    // and the parameter id.
    for (int i = 0; i < globalSettingCount; ++i)
    {
        const auto& e = globalSettingEntries[i];
        globalParams.addParameter (i, new DiscreteParameter (e.name, {}, {}, e.min, e.max, e.def, e.texts, 0));
    }
    globalParams.commit();
    // Any later postponed write of the product configuration starts the retry timer.
    uberParamManager.onWritePostponed = [this] { postponedSettingsWrites.start(); };
    globalParams.setConfigFileName (globalConfigFileName);
    // The shared settings file could not be created yet, so retrying begins now.
    if (globalParams.isCreationPostponed())
        postponedSettingsWrites.start();
    uberParamManager.globalParams = &globalParams;

    // A stored "yes" turns the option on and any other non-empty value turns it off; a missing or
    // empty value writes "no" only where nothing is set and leaves alwaysHighestQuality at its
    // default.
    juce::String highest;
    if (uberParamManager.getConfigValue ("rendering", "always_highest_quality", {}, highest) && highest.isNotEmpty())
        alwaysHighestQuality = highest == "yes";
    else
        uberParamManager.setConfigValueUnasked ("rendering", "always_highest_quality", "no",
                                                UberParamManager::Unasked::whereUnset);

    // Choosing the name and registering are one step: an instance built at the same moment
    // on another thread must see this one's name as taken.
    const juce::ScopedLock sl (m_valid_processors_lock);
    // setInstanceName takes the same lock again, which juce::CriticalSection allows from the same
    // thread; an empty name yields the product name with the first free " (n)".
    setInstanceName ({}, true);
    m_valid_processors.insert (this);
}

QuillonAudioProcessor::~QuillonAudioProcessor()
{
    {
        const juce::ScopedLock sl (m_valid_processors_lock);
        m_valid_processors.erase (this);
        // Only the last instance to go runs the process-wide cleanup, still under the registry
        // lock, so an instance being built cannot register midway through it.
        if (m_valid_processors.empty())
        {
            // The font store first, then the cached product configuration.
            LastInstanceCleanup::runAll();
            UberParamManager::cleanupLastInstance();
        }
    }

    // After leaving the registry: the host extension is released, any queued latency update is
    // dropped and the framework's play head is cleared.
    reaper.reset();
    latencyUpdater.cancelPendingUpdate();
    juce::AudioProcessor::setPlayHead (nullptr);
}

void QuillonAudioProcessor::PostponedSettingsWrites::start()
{
    // Started again while running, the count would begin anew, and retries could be put off.
    if (! isTimerRunning())
        startTimer (postponedWriteRetryMs);
}

void QuillonAudioProcessor::PostponedSettingsWrites::timerCallback()
{
    // Both retries run on every tick (the shared one first, outside the condition); the timer
    // stops only when neither reports work left.
    const bool sharedLeft = owner.globalParams.retryPostponedCreation();
    if (! owner.uberParamManager.retryPostponedWrites() && ! sharedLeft)
        stopTimer();
}

juce::AudioProcessorParameter* QuillonAudioProcessor::getBypassParameter() const
{
    return bypassWrapper;
}

QuillonAudioProcessor::QuillonAudioProcessorParameter* QuillonAudioProcessor::getHostParameter (int hostIndex) const
{
    // Out-of-range host indices give null.
    return hostIndex >= 0 && hostIndex < (int) hostWrappers.size() ? hostWrappers[(size_t) hostIndex] : nullptr;
}

//==============================================================================
void QuillonAudioProcessor::processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool) {}

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    // At most the conversion buffer's channels and samples are carried over, so the buffer must be
    // sized for the largest block to cover all of it.
    const int channels = std::min (buffer.getNumChannels(), conversionBuffer.getNumChannels());
    const int samples = std::min (buffer.getNumSamples(), conversionBuffer.getNumSamples());
    juce::AudioBuffer<double> block (conversionBuffer.getArrayOfWritePointers(), channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            block.setSample (ch, i, buffer.getSample (ch, i));
    processBlock (block, midi, bypassed);
    // Only output channels are written back; input-only channels keep their samples.
    for (int ch = 0; ch < std::min (channels, getTotalNumOutputChannels()); ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (float) block.getSample (ch, i));
}

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The host's entry points all end in the three-argument overloads; only the bypassed ones pass
    // true.
    processBlock (buffer, midi, false);
}

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, false);
}

void QuillonAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, true);
}

void QuillonAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi, true);
}

//==============================================================================
int QuillonAudioProcessor::getNumPrograms()
{
    return getParamManager().getNumPresets();
}

int QuillonAudioProcessor::getCurrentProgram()
{
    return getParamManager().getCurrentPreset();
}

void QuillonAudioProcessor::setCurrentProgram (int index)
{
    // Host values parked earlier are applied first, so the preset's values win over them.
    applyParkedHostValues(); // they came before the program
    uberParamManager.selectPresetFromHost (index);
    // tryEnter keeps the calling thread from waiting on a running block; if the lock is busy, the
    // change is not pushed to processing here.
    if (! hasRemoteBackend() && getCallbackLock().tryEnter())
    {
        processParametersChange (false);
        getCallbackLock().exit();
    }
}

const juce::String QuillonAudioProcessor::getProgramName (int index)
{
    return uberParamManager.getPresetName (index);
}

void QuillonAudioProcessor::changeProgramName (int index, const juce::String& name)
{
    uberParamManager.renamePresetFromHost (index, name);
}

void QuillonAudioProcessor::getStateInformation (juce::MemoryBlock& dest)
{
    // The root tag is the product name without spaces; setStateInformation accepts only that tag.
    juce::XmlElement root (juce::String (productName).removeCharacters (" "));
    uberParamManager.saveState (root);
    copyXmlToBinary (root, dest);
}

void QuillonAudioProcessor::setStateInformation (const void* data, int size)
{
    // Parsed before the parameter lock is taken, so the lock is not held during parsing.
    const auto xml = stateXml (data, size);
    const juce::ScopedLock sl (uberParamManager.getLock());
    applyParkedHostValues(); // they came before the state
    if (xml != nullptr && xml->hasTagName (juce::String (productName).removeCharacters (" ")))
    {
        uberParamManager.loadState (*xml);
        return;
    }
    // An unreadable state or one with another tag resets to factory defaults and flags every
    // parameter (-1) as changed.
    getParamManager().resetToFactoryDefaults();
    uberParamManager.setParamChangeFlags (UberParamManager::FACTORY_DEFAULTS, -1);
}

void QuillonAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    // The new name is made unique and is no longer automatic, so only the first track name is
    // taken; for example, track "Vox" gives "Vox (1)", and later track renames are ignored.
    if (isInstanceNameAutomatic() && properties.name.isNotEmpty())
        setInstanceName (properties.name, true);
}

//==============================================================================
// Instance names and the registry

QuillonAudioProcessor* QuillonAudioProcessor::findInstance (const juce::String& name)
{
    // Callers hold the registry lock; with duplicate names the first in pointer order wins.
    for (auto* p : m_valid_processors)
        if (p->instanceName == name)
            return p;
    return nullptr;
}

bool QuillonAudioProcessor::isNameTakenByOther (const juce::String& name) const
{
    // This instance is skipped, so its own current name never counts as taken.
    for (auto* p : m_valid_processors)
        if (p != this && p->instanceName == name)
            return true;
    return false;
}

void QuillonAudioProcessor::setInstanceName (const juce::String& name, bool makeUnique)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    if (makeUnique)
    {
        // Tries "stem (1)" up to "stem (999)"; for example, with "Bass (1)" taken by another
        // instance, this one becomes "Bass (2)". The name is automatic only when the stem came
        // from the product name.
        const auto stem = name.isNotEmpty() ? name : juce::String (productName);
        for (int n = 1; n <= maxInstanceNumber; ++n)
        {
            const auto candidate = stem + " (" + juce::String (n) + ")";
            if (! isNameTakenByOther (candidate))
            {
                instanceName = candidate;
                nameIsAutomatic = name.isEmpty();
                return;
            }
        }
        return;
    }

    // A name free among the other instances is taken exactly as given.
    if (! isNameTakenByOther (name))
    {
        instanceName = name;
        nameIsAutomatic = false;
        return;
    }
    // A taken name ending in a digit after a space loses its last word and is made unique: "Bass
    // 3" taken gives "Bass (1)". "Bass (3)" ends in ")" and so leaves the name unchanged.
    const int lastSpace = name.lastIndexOfChar (' ');
    if (name.isNotEmpty() && juce::CharacterFunctions::isDigit (name.getLastCharacter()) && lastSpace >= 0)
        setInstanceName (name.substring (0, lastSpace), true);
}

juce::String QuillonAudioProcessor::getInstanceName() const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return instanceName;
}

bool QuillonAudioProcessor::isInstanceNameAutomatic() const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return nameIsAutomatic;
}

bool QuillonAudioProcessor::isInstanceNameUnique (const juce::String& name) const
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    return findInstance (name) == nullptr;
}

juce::StringArray QuillonAudioProcessor::enumerateInstances()
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    // This instance's own name is included.
    juce::StringArray names;
    for (auto* p : m_valid_processors)
        names.add (p->instanceName);
    return names;
}

bool QuillonAudioProcessor::executeForInstance (const juce::String& name,
                                                const std::function<bool (QuillonAudioProcessor&)>& fn)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstance (name);
    // fn runs with the registry lock held, so the found instance cannot leave the registry during
    // the call; a null fn gives false.
    return p != nullptr && fn != nullptr && fn (*p);
}

juce::var QuillonAudioProcessor::getVarInstance (const juce::String& name, int slot)
{
    // A copy taken under the lock: the other instance may go away as soon as it is released.
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstance (name);
    // An unknown name gives an empty var.
    return p != nullptr ? p->getSlot (slot) : juce::var();
}

bool QuillonAudioProcessor::dataReadyInstance (const juce::String& name, int slot)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstance (name);
    return p != nullptr && p->isReady (slot);
}

bool QuillonAudioProcessor::requestDataSyncInstance (const juce::String& name, int slot)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    auto* p = findInstance (name);
    return p != nullptr && p->requestDataSync (slot);
}

void QuillonAudioProcessor::setControlParamBroadcast (int id, const juce::var& value)
{
    const juce::ScopedLock sl (m_valid_processors_lock);
    // Every registered instance receives it, this one included.
    for (auto* p : m_valid_processors)
        p->setControlParam (id, value);
}

double QuillonAudioProcessor::stringVersionToDouble (const juce::String& version)
{
    juce::StringArray parts;
    // Dots split the parts; text in double quotes is not split.
    parts.addTokens (version, ".", "\"");
    double result = 0.0, weight = 1.0;
    for (const auto& part : parts)
    {
        // Each part counts a thousand times less than the one before: "1.2.3" gives 1 + 0.002 +
        // 0.000003 = 1.002003; a non-numeric part counts as 0.
        result += part.getDoubleValue() * weight;
        weight *= 0.001;
    }
    return result;
}

//==============================================================================
// Play head and the host-API extension

void QuillonAudioProcessor::setPlayHead (juce::AudioPlayHead* hostPlayHead)
{
    // The framework keeps the host's own play head, so a host wrapper that clears its play
    // head on teardown only when it is still installed recognises it and clears it here.
    playHeadWrapper->setHost (hostPlayHead);
    juce::AudioProcessor::setPlayHead (hostPlayHead);
}

juce::AudioPlayHead* QuillonAudioProcessor::getWrappedPlayHead() noexcept
{
    return playHeadWrapper.get();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> QuillonAudioProcessor::QuillonAudioPlayHead::getPosition() const
{
    // The host play head is read atomically; without one the position is empty.
    auto* head = host.load();
    return head != nullptr ? head->getPosition() : juce::Optional<PositionInfo>();
}

bool QuillonAudioProcessor::QuillonAudioPlayHead::canControlTransport()
{
    // Transport control is offered only with the host extension attached; without it, every
    // transport call below does nothing.
    return processor->getReaperExtension() != nullptr;
}

void QuillonAudioProcessor::QuillonAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    if (auto* ext = processor->getReaperExtension())
        ext->transportPlay (shouldStartPlaying);
}

void QuillonAudioProcessor::QuillonAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    if (auto* ext = processor->getReaperExtension())
        ext->transportRecord (shouldStartRecording);
}

void QuillonAudioProcessor::QuillonAudioPlayHead::transportRewind()
{
    if (auto* ext = processor->getReaperExtension())
        ext->transportRewind();
}

void QuillonAudioProcessor::QuillonAudioPlayHead::transportSetCursorPosition (double seconds)
{
    if (auto* ext = processor->getReaperExtension())
        ext->setCursorPosition (seconds);
}

void QuillonAudioProcessor::extension_VST3_setIHostApplication (HostApplicationContext* hostContext)
{
    // Replaces any extension attached before.
    reaper = ReaperExtension::attach (hostContext);
}

bool QuillonAudioProcessor::extension_isMarkerAPIAvailable() const
{
    return reaper != nullptr && reaper->isMarkerApiAvailable();
}

bool QuillonAudioProcessor::extension_isRegionAPIAvailable() const
{
    // Regions are offered exactly when markers are.
    return extension_isMarkerAPIAvailable();
}

int QuillonAudioProcessor::extension_AddProjectMarker (double position, const juce::String& name, int wantIndex,
                                                       juce::Colour colour)
{
    // Without the extension, adding a marker or region gives -1, setting or deleting gives false
    // and listing gives an empty array.
    return reaper != nullptr ? reaper->addProjectMarker (position, name, wantIndex, colour) : -1;
}

int QuillonAudioProcessor::extension_AddProjectRegion (double start, double end, const juce::String& name,
                                                       int wantIndex, juce::Colour colour)
{
    return reaper != nullptr ? reaper->addProjectRegion (start, end, name, wantIndex, colour) : -1;
}

bool QuillonAudioProcessor::extension_SetProjectMarker (int index, double position, const juce::String& name,
                                                        juce::Colour colour)
{
    return reaper != nullptr && reaper->setProjectMarker (index, position, name, colour);
}

bool QuillonAudioProcessor::extension_DeleteProjectMarker (int index)
{
    return reaper != nullptr && reaper->deleteProjectMarker (index);
}

bool QuillonAudioProcessor::extension_DeleteProjectRegion (int index)
{
    return reaper != nullptr && reaper->deleteProjectRegion (index);
}

juce::Array<ReaperExtension::Marker> QuillonAudioProcessor::extension_EnumProjectMarkers()
{
    return reaper != nullptr ? reaper->enumProjectMarkers() : juce::Array<ReaperExtension::Marker>();
}

juce::Array<ReaperExtension::Region> QuillonAudioProcessor::extension_EnumProjectRegions()
{
    return reaper != nullptr ? reaper->enumProjectRegions() : juce::Array<ReaperExtension::Region>();
}
