#pragma once

#include "params/ParamManager.h"
#include "params/ParamSmoother1.h"
#include "params/UndoInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

/** The single entry point to an instance's parameters for editor, host and signal path: it
    owns the ParamManager, tells the sources of changes apart, keeps the undo history and the
    flags the editor shows, and reads and writes the product's settings through a parsed copy
    of the configuration file that all instances of the process share.

    Locks, always taken in this order: the instance lock before file_guard; config_root_guard
    before file_guard; the instance lock and config_root_guard are never held together. Words
    polled by the editor without a lock are relaxed atomics. */
class UberParamManager
{
public:
    using UndoInfo = ::UndoInfo;

    /** Change-source bits ORed into each parameter's change-source word. */
    enum ChangeSource : juce::uint32
    {
        PASTE_STATE = 0x1,
        SELECT_PRESET = 0x2,
        LOAD_STATE = 0x4,
        FACTORY_DEFAULTS = 0x8,
        FROM_UI = 0x10,
        RESET_PRESET_FROM_UI = 0x20,
        SET_AB_FROM_UI = 0x40,
        INTERNAL_COPY = 0x80,
        FROM_HOST = 0x100,
        UNDO_FROM_UI = 0x200,
        REDO_FROM_UI = 0x400,
        PLUGIN_LOAD = 0x800,
        FROM_DSP = 0x1000,
        ADD_DYNAMIC_BAND = 0x2000,
        DEL_DYNAMIC_BAND = 0x4000
    };

    /** Change masks the writers pass: every reader; all but the host notification; all but
        the processor. */
    static constexpr juce::uint32 MASK_FROM_UI = 0xffff;
    static constexpr juce::uint32 MASK_FROM_HOST = 0xfffb;
    static constexpr juce::uint32 MASK_FROM_DSP = 0xfffe;

    static constexpr int UNDO_CAPACITY = 256;
    static constexpr double SMOOTHING_SECONDS = 0.1;

    /** Takes ownership of manager (committed, factory presets loaded), then loads the user
        presets and a user "Default" stored in configFileName, so a saved "Default" is the
        state every new instance starts in. */
    UberParamManager (ParamManager* manager, const juce::String& configFileName);
    ~UberParamManager();

    UberParamManager (const UberParamManager&) = delete;
    UberParamManager& operator= (const UberParamManager&) = delete;

    /** Releases the shared configuration cache; called when the last instance goes. */
    static void cleanupLastInstance();

    ParamManager& getParamManager() noexcept { return *paramManager; }
    const ParamManager& getParamManager() const noexcept { return *paramManager; }
    juce::CriticalSection& getLock() noexcept { return lock; }

    /** The index of a parameter by internal name, −1 when there is none. */
    int getIndexForName (const juce::String& internalName) const;

    //==============================================================================
    // Change-source words (no lock; any thread)

    /** ORs flags into a parameter's word; index −1 means every parameter. */
    void setParamChangeFlags (juce::uint32 flags, int index);
    /** A parameter's word; −1 gives the OR of all words. */
    juce::uint32 getParamChangeFlags (int index) const;
    void resetParamChangeFlags (int index);

    //==============================================================================
    // Settings in the product configuration file (under config_root_guard)

    /** The value of key (else fallbackKey) in section; false leaves value unchanged. */
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& fallbackKey,
                         juce::String& value);
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& value);
    /** Stores and writes a value (nothing when it is already there). False when the value could
        not be stored or written; the file on disk is then left as it was. */
    bool setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);
    /** (Re)loads the cache when it is empty or the file changed since its last load. */
    void syncConfigValues();
    /** Whether the settings changed since this instance last looked. */
    bool isConfigModified (bool markSeen, bool memoryOnly);
    bool getConfigValueByHash (int sectionHash, int keyHash, juce::String& value);
    /** A parameter's snap values, overridden by the entry of the section "snap" when useConfig. */
    void setSnapValues (int index, const juce::String& defaultSnap, bool useConfig);
    void setInterpolationMap (int index, const juce::String& map, bool alsoSnap);
    void setInterpolationMap (int index, const juce::String& map, const juce::String& positions, bool alsoSnap);
    /** Writes the parameters' snap strings into the section "snap". */
    void dumpSnapValues (bool overwrite);

    /** Forgets the cache's recorded file time, so the next synchronisation parses the file
        again; called after every direct write of the file. */
    static void invalidateConfigFileModification() noexcept { config_file_modification.store (-1); }
    static int getConfigRevision() noexcept { return config_root_revision.load(); }

    //==============================================================================
    // Shared by every instance

    static std::unique_ptr<juce::XmlElement> config_root;
    static std::atomic<int> config_root_revision;
    static std::atomic<juce::int64> config_file_modification;
    static juce::CriticalSection config_root_guard;
    static juce::CriticalSection file_guard;
    static const juce::String SNAP_SECTION;

private:
    std::unique_ptr<ParamManager> paramManager;
    juce::CriticalSection lock;
    std::unordered_map<juce::String, int> nameToIndex;
    juce::String configFileName;
    juce::File configFile;
    int lastConfigRevision = 0;

public:
    /** Read by the editor on every tick without a lock. */
    std::atomic<bool> abEqual{false};
    std::atomic<bool> changedByUser{false};

private:
    std::map<int, bool> touched;
    std::atomic<bool> undoChanged{false};
    double sampleRate = 0.0;
    ParamSmoother1 smoother;

public:
    UndoInfo undoInfo;
    std::atomic<bool> undoEnabled{true};

private:
    bool dawTableSet = false;
    std::vector<int> dawToInternal;
    std::vector<int> internalToDaw;
    std::map<int, float> dawFactors;

    juce::int64 configFileTime() const;
    int numParams() const;
};
