#pragma once

#include "params/GlobalParamList.h"
#include "params/ParamManager.h"
#include "params/ParamSmoother1.h"
#include "params/SettingsFileStamp.h"
#include "params/UndoInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

/** The single entry point to an instance's parameters for editor, host and signal path: it
    owns the ParamManager, tells the sources of changes apart, keeps the undo history and the
    flags the editor shows, and reads and writes the product's settings through a parsed copy
    of the configuration file that all instances of the process share.

    Locks, always taken in this order: the settings file lock of the product's processes
    (SettingsFileLock) first of all, never while another of these is held, so that no reader
    waits behind a writer that waits for it; then the instance lock before file_guard, and
    config_root_guard before file_guard; the instance lock and config_root_guard are never held
    together; postponed_guard last, with nothing taken while it is held. Words polled by the
    editor without a lock are relaxed atomics. */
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

    /** The value of key (else fallbackKey) in section; false leaves value unchanged. A write of
        this instance's that is postponed (setConfigValueUnasked) counts as made. */
    bool getConfigValue (const juce::String& section, const juce::String& key, const juce::String& fallbackKey,
                         juce::String& value);
    bool getConfigValue (const juce::String& section, const juce::String& key, juce::String& value);
    /** Reads the file under the settings lock, then stores and writes a value (nothing when the
        file already holds it). A failure says why the value could not be stored or written (another
        program writing the settings for all of the lock's wait among the reasons); the file on
        disk is then left as it was, and the value read back is the one it holds. */
    juce::Result setConfigValue (const juce::String& section, const juce::String& key, const juce::String& value);

    /** Whether a write nobody asked for replaces what the file holds. */
    enum class Unasked
    {
        /** Always: the file is to hold value (a version, the refresh rate). */
        replace,
        /** Only where the file holds no value or an empty one (a default). */
        whereUnset
    };
    /** A write nobody asked for (a default, the version, the refresh rate). Nothing when the file
        as it is now already holds what it should; otherwise written at once when the settings lock
        is free, else postponed (onWritePostponed is told) and written by a later
        retryPostponedWrites, which looks at the file again. Never waits for the settings lock nor
        behind a writer that waits for it. A successful setConfigValue of the same key drops it.
        Any thread but the audio thread. */
    void setConfigValueUnasked (const juce::String& section, const juce::String& key, const juce::String& value,
                                Unasked how = Unasked::replace);
    /** Tries the postponed writes again, without waiting; returns whether some are still
        postponed. Any thread but the audio thread. */
    bool retryPostponedWrites();
    bool hasPostponedWrites() const;
    /** Told on the thread of the write each time one is postponed, so that its owner retries later. */
    std::function<void()> onWritePostponed;
    /** (Re)loads the cache when it is empty or the file changed since its last load. */
    void syncConfigValues();
    /** Whether the settings changed since this instance last looked. */
    bool isConfigModified (bool markSeen, bool memoryOnly);
    bool getConfigValueByHash (int sectionHash, int keyHash, juce::String& value);
    /** A parameter's snap values, overridden by the entry of the section "snap" when useConfig. */
    void setSnapValues (int index, const juce::String& defaultSnap, bool useConfig);
    void setInterpolationMap (int index, const juce::String& map, bool alsoSnap);
    void setInterpolationMap (int index, const juce::String& map, const juce::String& positions, bool alsoSnap);
    /** Writes the parameters' snap strings into the section "snap" of the file as read under the
        settings lock. A failure says why; the file is then left as it was. */
    juce::Result dumpSnapValues (bool overwrite);

    /** Marks the cache's recorded file stamp as stale, so the next synchronisation parses the
        file again; called after every direct write of the file, with or without any lock. */
    static void invalidateConfigFileStamp() noexcept { config_file_stale.store (true); }
    static int getConfigRevision() noexcept { return config_root_revision.load(); }

    //==============================================================================
    // Shared by every instance

    static std::unique_ptr<juce::XmlElement> config_root;
    static std::atomic<int> config_root_revision;
    /** The file's stamp when the cache was last loaded (guarded by config_root_guard). */
    static SettingsFileStamp config_file_stamp;
    /** Set by a direct write of the file, which may hold file_guard and so cannot take
        config_root_guard; cleared by the next load. */
    static std::atomic<bool> config_file_stale;
    static juce::CriticalSection config_root_guard;
    static juce::CriticalSection file_guard;
    static const juce::String SNAP_SECTION;

    //==============================================================================
    // Operations for editor, host and signal path. Unless noted they hold the instance lock
    // for their whole run and call one another freely.

    /** The tag of the root element of the host state and of the clipboard line. */
    static const char* const STATE_ROOT_TAG;

    /** An edit from the editor: records or merges an undo step, sets the value for every
        reader (also when it is unchanged) and marks FROM_UI. Returns whether a gesture of this
        parameter is open. Values outside 0..1 are clamped; a non-finite value is ignored. */
    bool changeParameterFromUI (int index, float value);
    /** Start of a control gesture: records the value before it and marks the parameter touched. */
    void touchParameterFromUI (int index);
    /** End of a control gesture: a gesture that ended where it began leaves no step. */
    void releaseParameterFromUI (int index);
    /** A value from the host: no undo step, nothing when it is the present value, and the host
        is not told back. Clamped into 0..1; a non-finite value is refused. */
    void setParameterFromHost (int index, float value);
    /** A value from the signal path: as from the host, but the processor is not told. */
    void setParameterFromDSP (int index, float value);
    void bulkParameterChange (const std::vector<std::pair<int, float>>& changes, bool fromUI);
    /** Every gain parameter back to its default, as edits from the editor. */
    void setFlatGain();

    /** Host order of the parameters (no lock); table holds one parameter index per host index. */
    void setDAWTranslationTable (const std::vector<int>& table);
    float translateNormalizedValueFromDAW (int index, float value) const;
    float translateNormalizedValueToDAW (int index, float value) const;
    bool isDAWTranslationTableSet() const noexcept { return dawTableSet; }
    int getInternalIndexForDAW (int dawIndex) const;
    int getDAWIndexForInternal (int index) const;

    void selectPresetFromUI (int slot);
    /** A program change from the host: an empty user slot is ignored. */
    void selectPresetFromHost (int slot);
    /** False when there is no slot to step to; the flags are refreshed either way. */
    bool prevPresetFromUI();
    bool nextPresetFromUI();
    void renameCurrentPresetFromUI (const juce::String& name);
    void renamePresetFromHost (int slot, const juce::String& name);
    /** The saves the user asks for in the editor. Each result says why the file could not be
        written; once the file was read, the presets in memory, their marks and the history
        change as after a successful write, so the editor has only to tell the user. An
        overwrite of a user preset that another instance or process changed or deleted since
        this one read it replaces nothing and says so. */
    juce::Result saveCurrentUserPresetFromUI();
    juce::Result saveCurrentFactoryPresetAsUserFromUI (int slot, const juce::String& name);
    /** Stores the live state as a new user preset named name in the first slot the file leaves
        free, picked in the same step as the write; the live values stay as they are. */
    juce::Result createUserPresetFromUI (const juce::String& name);
    juce::Result saveCurrentPresetAsDefaultFromUI();
    juce::Result revertDefaultPresetFromUI();
    void resetCurrentPresetFromUI();
    /** Parameters first..last (−1 for every parameter) back to the current preset's factory values. */
    void resetCurrentPresetFromUIPartially (int first, int last);
    /** Deletes the current user preset from the file, resets it, removes its steps from the
        history and selects the preset that was current before it. Nothing on a factory slot.
        A failure says why the file could not be updated; in memory the preset is gone all the same. */
    juce::Result deleteCurrentUserPreset();
    void setStateFromPreset (const ParamManager::Preset& preset);
    void copyStateToPreset (ParamManager::Preset& preset);
    /** Applies the changes that order a group of band parameters by value, as editor edits. */
    void orderGroup (const std::vector<int>& group, int first, int last);

    void setAFromUI();
    void setBFromUI();
    void copyABFromUI();
    void copyBAFromUI();

    /** Whether the history changed since the last call with reset (no lock). */
    bool isUndoRedoChanged (bool reset);
    /** Whether any parameter, band parameters included, has a change bit of mask (no lock). */
    bool isChangedAny (juce::uint32 mask) const;
    /** The slot's name, "N/A" when it is empty. */
    juce::String getPresetName (int slot) const;
    juce::String getCurrentPresetName() const;
    /** Whether any slot, occupied or not, has that name. */
    bool isPresetNameTaken (const juce::String& name, bool ignoreCase) const;
    /** The parameter's value rounded to its precision (no lock). */
    double getValue (int index) const;
    /** The index of an internal name, 0 when there is none (no lock). */
    int indexByName (const juce::String& internalName) const;
    /** Passes a new sample rate on; nothing when it is the present one (no lock). */
    void setSampleRate (double rate);
    void setNewVisualRange (int index, double min, double max, double def, int precision);
    /** The smoother the processor resets when it releases its resources. */
    ParamSmoother1& getSmoother() noexcept { return smoother; }

    //==============================================================================
    // Instance state and the clipboard line

    /** Writes values, edited presets, A/B and the undo history onto root. */
    void saveState (juce::XmlElement& root);
    /** Restores a state written by saveState; a root not named STATE_ROOT_TAG is refused
        (false) and changes nothing. A saved history replaces the present one. */
    bool loadState (const juce::XmlElement& root);
    /** Writes the live values onto element as the clipboard line's attributes. */
    void getStateForCopy (juce::XmlElement& element) const;
    /** Applies a pasted line as one undo step; a root not named STATE_ROOT_TAG is refused
        (false) and changes nothing. With respectKeep the saved parameters the line does not
        mention return to their range defaults. */
    bool setStateFromPaste (const juce::XmlElement& element, bool respectKeep);

    //==============================================================================
    // Dynamic bands and string parameters

    /** Adds a band to every template; band receives its index. False at the band limit. */
    bool addNewDynamicBand (int& band);
    /** Removes the last band unless it is static or there is none. */
    bool removeLastDynamicBand();
    void setStringValuesList (const std::map<juce::String, juce::String>& texts, bool fromUI);
    void setStringValue (const juce::String& name, const juce::String& text, bool fromUI);

    //==============================================================================
    // Undo and redo

    /** Fills out with the step that takes step back, read from the current state. */
    void saveStateToUndoEntry (UndoInfo::UndoEntry& out, const UndoInfo::UndoEntry& step) const;
    /** Applies step to the parameters, presets and A/B states. */
    void loadStateFromUndoEntry (const UndoInfo::UndoEntry& step);
    bool undo();
    bool redo();
    /** What applying the step will do, as the Undo and Redo tooltips show it. */
    juce::String undoEntryToText (const UndoInfo::UndoEntry& step, bool forUndo) const;
    /** The i-th undo step from the newest; "" out of range. */
    juce::String getUndoItemText (int i) const;
    /** The i-th redo step from the next one; "" out of range. */
    juce::String getRedoItemText (int i) const;

private:
    /** Pushes a step unless undo is off, and tells the editor the history changed. */
    void recordStep (const UndoInfo::UndoEntry& step);
    /** Records every value, the current preset's name and the string values. */
    void recordResetPreset();
    void refreshFlags();
    void setFromOutside (int index, float value, juce::uint32 mask, juce::uint32 source);
    void renamePreset (int slot, const juce::String& name);
    bool stepPreset (int slot);
    void setLiveValues (const std::vector<double>& values);
    void applyParameterValues (const std::map<int, float>& values);
    UndoInfo::UndoEntry newStep (int kind) const;
    /** Empties the history (a loaded state brings its own). */
    void clearHistory();
    bool isTouched (int index) const;
    void switchAB (bool toB);
    void copyStates (bool aToB);

private:
    std::unique_ptr<ParamManager> paramManager;
    juce::CriticalSection lock;
    std::unordered_map<juce::String, int> nameToIndex;
    juce::String configFileName;
    juce::File configFile;
    int lastConfigRevision = 0;

public:
    /** The processor's shared settings ("global.conf"), set by the processor once it has
        bound them; null until then. Message thread. */
    GlobalParamList* globalParams = nullptr;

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

    /** syncConfigValues, telling why the cache is left empty: the folder cannot be made or the
        file cannot be read. */
    juce::Result syncConfig();
    /** Stores a value into the file as read now, unless it holds it already (see
        PostponedWrite::isHeldBy); the caller holds the settings lock, config_root_guard and
        file_guard. */
    juce::Result writeConfigValue (const juce::String& section, const juce::String& key, const juce::String& value,
                                   Unasked how);

    struct PostponedWrite
    {
        /** Whether root holds what this write is to store. */
        bool isHeldBy (const juce::XmlElement& root) const;
        /** Whether this write stores the value of key in section. */
        bool isFor (const juce::String& s, const juce::String& k) const { return section == s && key == k; }
        bool operator== (const PostponedWrite&) const = default;

        juce::String section, key, value;
        Unasked how;
    };
    /** Tries one write nobody asked for without waiting; false when the settings lock was busy. */
    bool tryUnasked (const PostponedWrite& write);
    /** Puts a postponed write of key in section over found and value, read from the cache. */
    bool withPostponed (const juce::String& section, const juce::String& key, bool found, juce::String& value) const;
    void dropPostponed (const std::function<bool (const PostponedWrite&)>& which);
    std::vector<PostponedWrite> postponed;
    mutable juce::CriticalSection postponed_guard;
    int numParams() const;
};
