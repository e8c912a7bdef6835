#pragma once

#include "params/BandsStringParamList.h"
#include "params/ParamList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/** The parameter list of one instance with everything kept per preset: the preset slots
    (factory slots first, then user slots), a pristine copy of them, the current slot, the A/B
    states, the preset XML reader and writer, the user presets stored in the product
    configuration file and the static helpers that open configuration files by name.

    No lock of its own: the facade calls the changing operations under its instance lock, and
    the operations that touch the configuration file also under UberParamManager::file_guard,
    having taken the settings file lock before both when they write.
    The flags the editor polls without that lock are atomics. */
class ParamManager : public ParamList, public BandsStringParamList
{
public:
    static const char* const XML_ROOT_TAG;
    static const char* const DEFAULT_DIRECTORY;
    static const char* const PRESET_NAME_ATTRIBUTE;
    static const char* const PRESET_NUMBER_ATTRIBUTE;
    static const char* const PRESET_DELETED_ATTRIBUTE;
    static const char* const PRESET_PARTIAL_ATTRIBUTE;
    static const char* const AB_ACTIVE_ATTRIBUTE;
    static const char* const AB_LINKED_ATTRIBUTE;

    /** One preset slot (also the pristine copy and the A and B states). */
    struct Preset
    {
        explicit Preset (int count = 0);
        Preset (const Preset&) = default;
        /** Copies every field except partial, which the target keeps. */
        Preset& operator= (const Preset& other);

        /** Stores a value (marking the preset changed when it differs; NaN always differs)
            and the index's set bit; nothing for an index outside the preset. */
        void setLogicalValue (int index, double value, bool setBit);
        /** Stores the name; returns whether it differed (and then marks the preset changed). */
        bool setName (const juce::String& newName);
        double getValue (int index) const
        {
            return index >= 0 && index < parameterCount ? values[(size_t) index] : 0.0;
        }
        double getSavedValue (int index) const
        {
            return index >= 0 && index < parameterCount ? savedValues[(size_t) index] : 0.0;
        }

        std::map<juce::String, juce::String> stringValues;
        juce::String name;
        std::vector<double> values;
        std::vector<bool> setBits;
        std::vector<double> savedValues;
        int parameterCount = 0;
        bool changed = false;
        bool occupied = false;
        bool partial = false;
    };

    ParamManager (int numParams, int numPresets, int numUserPresets);
    ~ParamManager() override;

    /** Finishes construction once the last parameter was added: names the slots and fills
        every slot, the pristine copy and A/B with the parameters' current values. */
    void commit();

    /** Band ids (10000..19999) reach the parameters of dynamic bands; anything else the list. */
    Parameter* operator[] (int index) const;
    int getNumParams() const noexcept { return count; }
    void setSampleRate (double rate);
    void forceChanged (juce::uint32 mask);
    bool isParamVisibleToHost (int index, int& hostIndex) const;

    /** The band operations over this manager's own list. */
    void registerBandsParameterAndParameter (int key, BandsParamList::Param* p,
                                             const std::vector<juce::String>& internalNames,
                                             const std::vector<juce::String>& displayNames)
    {
        BandsParamList::registerBandsParameterAndParameter (*this, key, p, internalNames, displayNames);
    }
    bool isChangedResetBand (int key, int& band, juce::uint32 mask)
    {
        return BandsParamList::isChangedResetBand (*this, key, band, mask);
    }
    void forceChangedBand (int band, juce::uint32 mask) { BandsParamList::forceChangedBand (*this, band, mask); }
    /** The template key of a parameter of the first band (band id or static index), else −1. */
    int firstBandTemplateKey (int index) const;
    /** Gives the other bands' parameters of a template (static and dynamic) these snap values. */
    void setOtherBandsSnapValues (int key, const juce::String& snap);

    //==============================================================================
    // Preset XML and the factory presets

    /** Writes the preset's value attributes (and with withLogical the exact values in the
        child "logical") onto element; never writes name, number or partial. */
    void savePresetValuesToXml (const Preset& preset, juce::XmlElement& element, bool withLogical) const;
    /** Reads one preset element into preset; a value missing or not parsing leaves it as it was. */
    void loadPresetValuesFromXml (Preset& preset, const juce::XmlElement& element) const;
    /** Reads every "preset" child of a presets list into its slot. */
    void loadPresetsFromXml (const juce::XmlElement& list, bool skipCurrent);
    /** Loads the factory presets file (null is taken as an empty list), fixes the pristine
        copy, applies the current slot and takes the parameter defaults from the "Default" slot. */
    void setFactoryDefaults (const juce::XmlElement* root);
    /** All slots back to the pristine copy, slot 0 current and applied, A = B = slot 0, linked. */
    void resetToFactoryDefaults();
    /** Slot index to its number in XML and back (factory k ↔ k + 1, user k ↔ 1000 + k − factory count). */
    int presetIndexToAttribute (int index) const;
    int presetAttributeToIndex (int number) const;

    //==============================================================================
    // Capturing and applying

    void copyStateToPreset (Preset& preset) const;
    void copyParamsToPreset (Preset& preset) const { copyStateToPreset (preset); }
    /** Applies preset to the parameters and makes its saved values their defaults. */
    void copyParamsFromPreset (const Preset& preset, bool respectKeep, bool force);
    /** Applies preset's values (not its saved values); leaves the defaults alone. */
    void setStateFromPreset (const Preset& preset);
    /** Stores the live state into the current slot (a user slot, or any with force) and A/B. */
    void syncPresetFromParameters (bool force);

    //==============================================================================
    // Selection, navigation, the preset list

    /** Makes a slot current and applies it; an index outside the slots is ignored. */
    void setCurrentPreset (int index, bool respectKeep);
    int getNextPreset() const;
    int getPrevPreset() const;
    bool nextPreset();
    bool prevPreset();
    bool canNextPreset() const { return getNextPreset() >= 0; }
    bool canPrevPreset() const { return getPrevPreset() >= 0; }
    /** True for a user slot that holds no preset and for any index outside the slots. */
    bool isEmptyUserPreset (int index) const;
    /** The slot's name; "" outside the slots. */
    juce::String getPresetName (int index) const;
    /** Refuses indices outside the slots, and slot 0 until a preset was selected once. */
    bool setPresetName (int index, const juce::String& name);
    bool resetCurrentPreset();
    void resetCurrentPresetPartially (int first, int last);
    bool isChangedByUser() const;
    bool isPresetListChanged (bool clear);
    bool isCurrentPresetChanged (bool clear);

    int getCurrentPreset() const noexcept { return currentSlot.load (std::memory_order_relaxed); }
    int getNumPresets() const noexcept { return (int) slots.size(); }
    int getNumFactoryPresets() const noexcept { return factorySlotCount; }
    int getNumUserPresets() const noexcept { return userSlotCount; }
    bool isPresetSelected() const noexcept { return presetSelected; }
    bool isValidPresetIndex (int index) const noexcept { return index >= 0 && index < getNumPresets(); }
    bool isUserPresetIndex (int index) const noexcept
    {
        return index >= factorySlotCount && isValidPresetIndex (index);
    }
    const Preset& getPreset (int index) const { return slots[(size_t) index]; }
    const Preset& getFactoryPreset (int index) const { return factoryCopy[(size_t) index]; }

    //==============================================================================
    // A/B states

    /** Stores the live state, then makes A (false) or B (true) active and applies it. */
    void setAB (bool b);
    /** The live values and string values equal those of the inactive state. */
    bool isABEqual() const;
    void copyAB();
    void copyBA();
    bool isBActive() const noexcept { return bActive.load (std::memory_order_relaxed); }
    bool isLinked() const noexcept { return linked.load (std::memory_order_relaxed); }
    const Preset& getStateA() const { return stateA; }
    const Preset& getStateB() const { return stateB; }

    //==============================================================================
    // Group ordering (offered for band parameters)

    bool isGroupInOrder (const std::vector<int>& group) const;
    /** The (index, normalised value) changes that order the group's bands by value. */
    std::vector<std::pair<int, float>> orderGroupHelper (const std::vector<int>& group, int first, int last) const;

    //==============================================================================
    // Configuration files by name (parsed on every call; no cache)

    /** Resolves and parses a configuration file; with create the maker's folder is made and a
        missing file gives a fresh root. True only for a root "Quillon". When it gives no root, a
        refusal given is set to why (the folder cannot be made, or the file cannot be read). */
    static bool openConfig (const juce::String& name, juce::File& file, std::unique_ptr<juce::XmlElement>& root,
                            bool create, juce::Result* refusal = nullptr);
    /** Writes root in the settings text format through a temporary file, so a failed write
        leaves the old file whole; a failure says why. */
    static juce::Result saveConfig (const juce::File& file, const juce::XmlElement& root);
    /** Sets attribute key of the first child named section (appended when missing); names
        that are not valid XML names are refused. */
    static bool setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& value);
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    const juce::String& fallbackKey, juce::String& value);
    static bool getConfigValue_xml (const juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                    juce::String& value);
    static bool setConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     const juce::String& value);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     const juce::String& fallbackKey, juce::String& value);
    static bool getConfigValue_slow (const juce::String& fileName, const juce::String& section, const juce::String& key,
                                     juce::String& value);
    static bool getConfigValueByHash_xml (const juce::XmlElement& root, int sectionHash, int keyHash,
                                          juce::String& value);
    static bool getConfigValueByHash_slow (const juce::String& fileName, int sectionHash, int keyHash,
                                           juce::String& value);

    //==============================================================================
    // User presets in the product configuration file (each call reads and rewrites it, as one
    // step for every process of the product)

    bool hasGlobalPresets (const juce::String& file) const;
    /** Loads every stored preset into its slot, applies the current slot, defaults from slot 0. */
    void loadGlobalPresets (const juce::String& file);
    /** Writes the current slot under its number; a failure says why nothing was written. The
        slot is marked occupied either way. A user slot is written only while the file holds there
        what this instance last read or wrote there (the same name, not deleted; nothing, when it
        never saw one there), so a preset another instance or process put in its place is kept. */
    juce::Result saveCurrentPreset (const juce::String& file);
    /** Stores the live state under name into user slot index, whatever the slot held, makes it
        current and writes it; the live values stay as they are. The slot left returns to what
        the file holds for it. Once the file was read, memory changes whether or not the write
        succeeded; when it cannot be read, or the settings lock is busy, nothing changes. */
    juce::Result saveCurrentPresetAs (const juce::String& file, int index, const juce::String& name);
    /** As saveCurrentPresetAs, into the first user slot the file leaves free, picked in the same
        step as the write, under the settings lock; fails when every user slot is in use. */
    juce::Result saveCurrentPresetAsNew (const juce::String& file, const juce::String& name);
    /** Writes every occupied user slot; the live state is not stored. */
    juce::Result saveGlobalPresets (const juce::String& file);
    /** The live state becomes slot 0, which becomes current and is written as number 1. */
    juce::Result saveCurrentPresetAsDefault (const juce::String& file);
    /** Slot 0 becomes current, its stored copy is marked deleted and it returns to its factory
        content; returns what resetCurrentPreset returns, and in written whether the file was
        updated (and if not, why). */
    bool revertDefaultPresetFromUI (const juce::String& file, juce::Result* written = nullptr);
    /** Marks the stored element of slot index deleted; a failure says why the file could not
        be updated. */
    juce::Result deleteUserPreset (const juce::String& file, int index);
    /** The first user slot whose number no undeleted stored element uses; −1 when all are used.
        Read without the settings lock, so only a hint: saveCurrentPresetAsNew picks again. */
    int getFreeUserPreset (const juce::String& file) const;
    /** The current slot back to its stored content, or its factory content when none is stored. */
    void loadCurrentPreset (const juce::String& file);

    //==============================================================================
    // Instance state (called under the facade's lock)

    /** Stores the live state, then writes values, "logical", "presets", "A" and "B" onto root. */
    void saveState (juce::XmlElement& root);
    /** Restores values, edited presets, the current slot and A/B from root; missing pieces
        leave their part of the state as it is. */
    void loadState (const juce::XmlElement& root);
    /** Writes the live values onto element as a preset element. */
    void saveActiveValues (juce::XmlElement& element, bool withLogical) const;
    /** Applies the values of a preset element. With respectKeep (and a complete element) the
        saved parameters it does not mention return to their range defaults. Values that are
        not finite keep the start value; the others are clamped into the parameter's range. */
    void loadActiveValues (const juce::XmlElement& element, bool respectKeep);

    /** Access for the facade's undo steps. */
    Preset& getState (bool b) { return b ? stateB : stateA; }
    void setLinked (bool shouldBeLinked) noexcept { linked = shouldBeLinked; }
    int getNumStaticBands() const noexcept { return staticCount; }
    /** The keys of the registered band templates, ascending. */
    std::vector<int> getBandTemplateKeys() const;
    /** Whether any parameter, dynamic band parameters included, has a change bit of mask. */
    bool isChangedAny (juce::uint32 mask) const;
    /** Drops a string value that was not registered at commit; registered ones stay. */
    void removeStringParameter (const juce::String& name);

private:
    int numParams() const noexcept { return count; }
    bool isSelectable (int index) const { return index < factorySlotCount || slots[(size_t) index].occupied; }
    Preset& currentPreset() { return slots[(size_t) getCurrentPreset()]; }
    Preset& activeState() { return isBActive() ? stateB : stateA; }
    void storeLiveState (bool forceCurrent);
    void selectSlotZero();
    /** Looks at the stored presets list read under the settings lock and may set the slots to
        write; a failure leaves the file as it is. */
    using SlotChoice = std::function<juce::Result (juce::XmlElement& presets, std::vector<int>& indices)>;
    juce::Result writeSlotsToFile (const juce::String& file, std::vector<int> indices, const SlotChoice& choose = {});
    juce::Result storeLiveStateAs (const juce::String& file, int index, const juce::String& name);
    int firstFreeUserSlot (juce::XmlElement& presets) const;
    /** The name of slot index's stored element in presets; none when it has none. */
    std::optional<juce::String> storedNameIn (juce::XmlElement& presets, int index) const;
    /** A slot back to what presets holds for it, or to its factory content; memory only. */
    void restoreSlot (int index, juce::XmlElement& presets);
    template <typename Fn> void forEachDynamicBandParameter (Fn&& fn) const
    {
        for (const auto& [key, t] : templates)
            for (int i = 0; i < t->dynamicCount && i < (int) t->copies.size(); ++i)
                fn (*t->copies[(size_t) i]);
    }
    static bool stringsEqual (const std::map<juce::String, juce::String>& a,
                              const std::map<juce::String, juce::String>& b);

    std::vector<Preset> slots;
    std::vector<Preset> factoryCopy;
    int factorySlotCount = 0;
    int userSlotCount = 0;
    std::atomic<int> currentSlot{0};
    bool presetSelected = false;
    Preset stateA;
    Preset stateB;
    std::atomic<bool> bActive{false};
    std::atomic<bool> linked{true};
    std::atomic<bool> presetListChanged{false};
    std::atomic<bool> currentPresetChanged{true};
    /** Per slot, the name its stored element had when this instance last read or wrote it; none
        when it saw no stored element there. */
    std::vector<std::optional<juce::String>> storedNames;
};
