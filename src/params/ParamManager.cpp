/*
 * Keeps the preset slots of a ParamList: factory slots first, then user slots, each Preset holding
 * logical values, per-parameter set bits, saved values, string parameters and flags. commit or
 * setFactoryDefaults fills the slots and snapshots them into factoryCopy, which resets and factory
 * selections return to. stateA and stateB hold the two A/B comparison states, and storeLiveState
 * feeds them before any switch. In the settings file, presets sit under a presets element, one
 * preset child per stored number, with deletions marked by an attribute. Writes run through
 * writeSlotsToFile under the settings lock, and storedNames records what this instance last saw
 * stored.
 */
#include "params/ParamManager.h"

#include "params/DoubleText.h"
#include "params/SettingsFileContent.h"
#include "params/SettingsFileLock.h"
#include "params/UberParamManager.h"
#include "params/XmlAttributes.h"

#include <algorithm>
#include <cmath>
#include <optional>

const char* const ParamManager::XML_ROOT_TAG = "Quillon";
const char* const ParamManager::DEFAULT_DIRECTORY = "Quillon";
const char* const ParamManager::PRESET_NAME_ATTRIBUTE = "_Name_";
const char* const ParamManager::PRESET_NUMBER_ATTRIBUTE = "_No_";
const char* const ParamManager::PRESET_DELETED_ATTRIBUTE = "_Deleted_";
const char* const ParamManager::PRESET_PARTIAL_ATTRIBUTE = "_Partial_";
const char* const ParamManager::AB_ACTIVE_ATTRIBUTE = "_Active_";
const char* const ParamManager::AB_LINKED_ATTRIBUTE = "_Linked_";

namespace
{
const char* const PRESET_TAG = "preset";
const char* const PRESETS_TAG = "presets";
const char* const LOGICAL_TAG = "logical";
const char* const BANDS_ATTRIBUTE = "_Bands_";

// The nth user slot gets the stored number FIRST_USER_NUMBER + n - 1 whatever factorySlotCount is:
// with 20 factory slots, index 20 is stored as 1000 and index 25 as 1005.
constexpr int FIRST_USER_NUMBER = 1000;

bool differs (double a, double b)
{
    // Also counts -0.0 and 0.0 as equal.
    return ! (a == b); // NaN on either side counts as a difference
}

juce::File configFileFor (const juce::String& name)
{
    return juce::File (ParamList::getConfigFileFullPath (name));
}

// An empty name gives the path of the maker's folder itself, so this makes the folder.
juce::Result ensureConfigFolder()
{
    return ParamList::createFolder (configFileFor ({}));
}

// The stored presets list of a configuration file, when the file parses with the root "Quillon".
std::unique_ptr<juce::XmlElement> readStoredPresets (const juce::String& file)
{
    // The whole root is returned rather than the presets child, so the child stays alive while the
    // caller holds the root. A missing or unreadable file, a file with another root, or one
    // without presets gives null.
    auto root = SettingsFileContent::read (configFileFor (file)).takeRoot();
    if (root == nullptr || ! root->hasTagName (ParamManager::XML_ROOT_TAG) ||
        root->getChildByName (PRESETS_TAG) == nullptr)
        return nullptr;
    return root;
}

juce::XmlElement* findStoredPreset (juce::XmlElement& presets, int number, bool skipDeleted)
{
    // Returns the first matching element. An element without a number reads as 0, which no slot
    // maps to. With skipDeleted, a deleted element is passed over and a later undeleted one with
    // the same number may be returned.
    for (auto* e : presets.getChildWithTagNameIterator (PRESET_TAG))
        if (e->getIntAttribute (ParamManager::PRESET_NUMBER_ATTRIBUTE, 0) == number &&
            ! (skipDeleted && e->getBoolAttribute (ParamManager::PRESET_DELETED_ATTRIBUTE, false)))
            return e;
    return nullptr;
}

std::optional<juce::String> nameOf (const juce::XmlElement* stored)
{
    // nullopt means nothing stored, while an element stored without a name gives an empty string,
    // so storedNames comparisons keep the two cases apart.
    if (stored == nullptr)
        return std::nullopt;
    return stored->getStringAttribute (ParamManager::PRESET_NAME_ATTRIBUTE);
}

const char* const changedElsewhereReason =
    "another instance changed or deleted it since it was loaded here, so it was kept as it is; save the "
    "settings as a new user preset to keep them";
const char* const noFreeSlotReason = "every user preset slot is in use";
} // namespace

//==============================================================================
ParamManager::Preset::Preset (int count)
    : values ((size_t) std::max (count, 0), 0.0), setBits ((size_t) std::max (count, 0), false),
      savedValues ((size_t) std::max (count, 0), 0.0), parameterCount (std::max (count, 0))
{
}

ParamManager::Preset& ParamManager::Preset::operator= (const Preset& other)
{
    if (this != &other)
    {
        // partial belongs to the target: copying from factoryCopy or from an A/B state never
        // changes whether this slot was loaded as a partial preset.
        const bool keptPartial = partial;
        stringValues = other.stringValues;
        name = other.name;
        values = other.values;
        setBits = other.setBits;
        savedValues = other.savedValues;
        parameterCount = other.parameterCount;
        changed = other.changed;
        occupied = other.occupied;
        partial = keptPartial;
    }
    return *this;
}

void ParamManager::Preset::setLogicalValue (int index, double value, bool setBit)
{
    // An out-of-range index is ignored. changed is raised only when the value really differs, but
    // the set bit is overwritten every time.
    if (index < 0 || index >= parameterCount)
        return;
    if (differs (values[(size_t) index], value))
    {
        values[(size_t) index] = value;
        changed = true;
    }
    setBits[(size_t) index] = setBit;
}

bool ParamManager::Preset::setName (const juce::String& newName)
{
    // The returned flag tells callers whether to raise presetListChanged.
    if (name == newName)
        return false;
    name = newName;
    changed = true;
    return true;
}

//==============================================================================
ParamManager::ParamManager (int numParamsToUse, int numPresets, int numUserPresets)
    : ParamList (numParamsToUse), slots ((size_t) std::max (numPresets, 1), Preset (numParamsToUse)),
      factoryCopy (slots), stateA (numParamsToUse), stateB (numParamsToUse)
{
    // At least the "Default" slot is a factory slot.
    userSlotCount = std::clamp (numUserPresets, 0, getNumPresets() - 1);
    // For getNumPresets() of 10 and numUserPresets of 20, userSlotCount is clamped to 9 and
    // factorySlotCount becomes 1.
    factorySlotCount = getNumPresets() - userSlotCount;
    // One entry per slot; every entry starts empty, meaning nothing is known to be stored.
    storedNames.resize (slots.size());
}

ParamManager::~ParamManager() = default;

void ParamManager::commit()
{
    ParamList::commit();
    // Every string parameter present in values at commit time is recorded as registered, and the
    // whole map becomes the factory defaults.
    for (const auto& [name, text] : values)
        registeredNames.insert (name);
    factoryDefaults = values;

    const auto strings = getStringParameters();
    // Each slot starts with the live values and strings. Slot 0 is named Default, other factory
    // slots PRST001 and on, and user slots USER001 and on: with factorySlotCount 3, slot 3 is
    // USER001.
    for (int i = 0; i < getNumPresets(); ++i)
    {
        auto& slot = slots[(size_t) i];
        if (i == 0)
            slot.setName ("Default");
        else if (i < factorySlotCount)
            slot.setName (juce::String::formatted ("PRST%03d", i));
        else
            slot.setName (juce::String::formatted ("USER%03d", i - factorySlotCount + 1));

        for (int j = 0; j < numParams(); ++j)
            slot.setLogicalValue (j, (*this)[j]->getLogicalValue(), true);
        slot.stringValues = strings;
    }

    // Clearing changed and copying values into savedValues marks the initial values as the stored
    // ones before factoryCopy snapshots the slots.
    for (auto& slot : slots)
    {
        slot.changed = false;
        slot.savedValues = slot.values;
    }
    for (size_t i = 0; i < slots.size(); ++i)
        factoryCopy[i] = slots[i];
    stateA = slots[0];
    stateB = slots[0];
}

Parameter* ParamManager::operator[] (int index) const
{
    // Ids from firstBandId to lastBandId are band parameters served by getBandParameter, not
    // indices into the list.
    if (index >= firstBandId && index <= lastBandId)
        return getBandParameter (*this, index);
    return ParamList::operator[] (index);
}

void ParamManager::setSampleRate (double rate)
{
    ParamList::setSampleRate (rate);
    // The dynamic band parameters are reached only through forEachDynamicBandParameter, so they
    // are flagged here on top of the list's own pass.
    forEachDynamicBandParameter (
        [] (Parameter& p)
        {
            if ((p.getFlags() & Parameter::sampleRateDependent) != 0)
                p.forceChanged (Parameter::allReaders);
        });
}

void ParamManager::forceChanged (juce::uint32 mask)
{
    ParamList::forceChanged (mask);
    forEachDynamicBandParameter ([mask] (Parameter& p) { p.forceChanged (mask); });
}

bool ParamManager::isParamVisibleToHost (int index, int& hostIndex) const
{
    hostIndex = index;
    if (index >= firstBandId && index <= lastBandId)
    {
        int listIndex = -1;
        const int offset = index - firstBandId;
        // The band offset is split into its remainder and quotient by bandIdStride (with a stride
        // of 100, offset 205 gives 5 and 2). Dynamic band parameters and those without a list
        // index stay hidden, and the others are reported at their list index.
        if (isDynamicBandParam (offset % bandIdStride, offset / bandIdStride, listIndex) || listIndex < 0)
            return false;
        hostIndex = listIndex;
        return true;
    }
    return index >= 0 && index < numParams();
}

int ParamManager::firstBandTemplateKey (int index) const
{
    int band = 0, key = 0;
    // The key is returned only for an id that decodes to band 0; anything else gives -1.
    return decodeBandParameter (index, band, key) && band == 0 ? key : -1;
}

void ParamManager::setOtherBandsSnapValues (int key, const juce::String& snap)
{
    // Band 0 of the key is skipped, so only the other bands and the copies made from the key's
    // template get the snap values.
    for (const auto& [index, keyAndBand] : bandMap)
        if (keyAndBand.first == key && keyAndBand.second != 0)
            (*this)[index]->setSnapValues (snap);
    if (const auto t = templates.find (key); t != templates.end())
        for (const auto& copy : t->second->copies)
            copy->setSnapValues (snap);
}

//==============================================================================
void ParamManager::savePresetValuesToXml (const Preset& preset, juce::XmlElement& element, bool withLogical) const
{
    for (int j = 0; j < numParams(); ++j)
    {
        const auto* p = (*this)[j];
        // Parameters are stored as display text; strings follow, and keys that are not valid XML
        // names are left out.
        if ((p->getFlags() & Parameter::notSaved) == 0)
            element.setAttribute (p->getInternalName(), p->logicalToText (preset.getValue (j)));
    }
    for (const auto& [key, text] : preset.stringValues)
        if (juce::XmlElement::isValidXmlName (key))
            element.setAttribute (key, text);

    // With withLogical, the exact doubles also go into a logical child, reused when present, so a
    // later load can recover values that the display text rounds.
    if (! withLogical)
        return;
    auto* logical = element.getChildByName (LOGICAL_TAG);
    if (logical == nullptr)
        logical = element.createNewChildElement (LOGICAL_TAG);
    for (int j = 0; j < numParams(); ++j)
    {
        const auto* p = (*this)[j];
        if ((p->getFlags() & Parameter::notSaved) == 0)
            logical->setAttribute (p->getInternalName(), doubleToText (preset.getValue (j)));
    }
}

void ParamManager::loadPresetValuesFromXml (Preset& preset, const juce::XmlElement& element) const
{
    const auto* logical = element.getChildByName (LOGICAL_TAG);
    preset.partial = element.getBoolAttribute (PRESET_PARTIAL_ATTRIBUTE, false);

    for (int j = 0; j < numParams(); ++j)
    {
        const auto* p = (*this)[j];
        const auto name = p->getInternalName();
        // Each parameter starts from the preset's current value, so one found in neither form
        // keeps it.
        double v = preset.getValue (j);
        bool found = false;

        if (logical != nullptr && logical->hasAttribute (name))
        {
            v = logical->getDoubleAttribute (name, 0.0);
            found = true;
        }
        if (element.hasAttribute (name))
        {
            // An exact logical value survives while its text still matches it; an edited text
            // wins. Texts rounded coarser than the precision (kHz) are matched as texts.
            const auto text = element.getStringAttribute (name);
            double t = v;
            found = p->textToLogical (text, t);
            const bool textMatches = logical != nullptr && text == p->logicalToText (v);
            // With logical 1234.5 and text "1.23 kHz" written from it, the text matches and v
            // stays exact. If the text was edited to "2 kHz", then t = 2000 differs from the
            // rounded v and replaces it.
            if (found && ! textMatches && differs (t, p->roundToPrecision (v)))
                v = t;
        }
        // Legacy names are tried only when the current name was found in neither form; here the
        // legacy text, when it parses, takes precedence over the legacy logical value.
        if (! found && p->hasLegacyInternalName())
        {
            const auto legacy = p->getLegacyInternalName();
            if (element.hasAttribute (legacy))
                found = p->textToLogical (element.getStringAttribute (legacy), v);
            if (! found && logical != nullptr && logical->hasAttribute (legacy))
            {
                v = logical->getDoubleAttribute (legacy, 0.0);
                found = true;
            }
        }
        // In a partial preset only found parameters are marked set; a full preset marks every one
        // set, keeping the earlier value for those it lacks.
        preset.setLogicalValue (j, v, found || ! preset.partial);
    }

    // A full preset starts from the factory default strings, so any string it does not name is
    // reset; a partial one holds only the strings it names.
    if (preset.partial)
        preset.stringValues.clear();
    else
        preset.stringValues = getFactoryDefaultsStringParameters();
    // Only registered string names are read, chosen for the element's _Bands_ count, which is 0
    // when the attribute is absent.
    for (const auto& name : getRegisteredStringParameters (element.getIntAttribute (BANDS_ATTRIBUTE, 0)))
        if (juce::XmlElement::isValidXmlName (name) && element.hasAttribute (name))
            preset.stringValues[name] = element.getStringAttribute (name);

    // Loading marks the slot occupied even when no attribute matched.
    preset.occupied = true;
}

void ParamManager::loadPresetsFromXml (const juce::XmlElement& list, bool skipCurrent)
{
    // active is a stored number (defaulting to 1, which is slot 0) turned into an index, so it can
    // be compared with each element's index.
    const int active = presetAttributeToIndex (list.getIntAttribute ("active", 1));
    int running = 1;

    for (const auto* e : list.getChildWithTagNameIterator (PRESET_TAG))
    {
        if (e->getBoolAttribute (PRESET_DELETED_ATTRIBUTE, false))
            continue;
        // An element without a number takes the running count, which advances only after an
        // element whose values were loaded, so unnumbered elements fill slots 0, 1, 2 in turn.
        const int number =
            e->hasAttribute (PRESET_NUMBER_ATTRIBUTE) ? e->getIntAttribute (PRESET_NUMBER_ATTRIBUTE) : running;
        const int index = presetAttributeToIndex (number);
        if (! isValidPresetIndex (index))
            continue;

        auto& slot = slots[(size_t) index];
        // The name is taken even for a skipped current slot, so the list shows it while the live
        // values stay untouched.
        if (slot.setName (e->getStringAttribute (PRESET_NAME_ATTRIBUTE)))
            presetListChanged = true;
        if (skipCurrent && index == active)
            continue;

        // Values sit either in a nested root-tag child or, in the form savePresetValuesToXml
        // writes, directly on the preset element.
        const auto* values = e->getChildByName (XML_ROOT_TAG);
        loadPresetValuesFromXml (slot, values != nullptr ? *values : *e);
        ++running;
    }
}

void ParamManager::setFactoryDefaults (const juce::XmlElement* root)
{
    if (root != nullptr)
        loadPresetsFromXml (*root, false);

    // After loading, the slots' values become their saved values and the new factoryCopy; the
    // current slot is then applied to the parameters and to both A/B states.
    for (auto& slot : slots)
    {
        slot.changed = false;
        slot.savedValues = slot.values;
    }
    for (size_t i = 0; i < slots.size(); ++i)
        factoryCopy[i] = slots[i];

    copyParamsFromPreset (currentPreset(), false, true);
    stateA = currentPreset();
    stateB = currentPreset();
    // The defaults always come from the "Default" slot, whatever slot is current.
    for (int j = 0; j < numParams(); ++j)
        (*this)[j]->setDefaultValueLogical (slots[0].getSavedValue (j));
}

void ParamManager::resetToFactoryDefaults()
{
    // Every slot returns to its factory copy, and slot 0 is selected with A active and A and B
    // linked.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = factoryCopy[i];
    bActive = false;
    currentSlot = 0;
    copyParamsFromPreset (slots[0], false, true);
    stateA = slots[0];
    stateB = slots[0];
    linked = true;
}

int ParamManager::presetIndexToAttribute (int index) const
{
    // With factorySlotCount 5, index 2 is stored as 3 and index 7 as 1002.
    return index < factorySlotCount ? index + 1 : FIRST_USER_NUMBER + index - factorySlotCount;
}

int ParamManager::presetAttributeToIndex (int number) const
{
    // The inverse of presetIndexToAttribute: number 1002 with factorySlotCount 5 gives 7, and 0 or
    // below gives -1, which isValidPresetIndex rejects.
    if (number < FIRST_USER_NUMBER)
        return std::max (number, 0) - 1; // numbers from files may be anything; no overflow
    return number - FIRST_USER_NUMBER + factorySlotCount;
}

//==============================================================================
void ParamManager::copyStateToPreset (Preset& preset) const
{
    // Every set bit is raised, so the preset becomes a full snapshot of the live values and
    // strings.
    for (int j = 0; j < numParams(); ++j)
        preset.setLogicalValue (j, (*this)[j]->getLogicalValue(), true);
    preset.stringValues = getStringParameters();
}

void ParamManager::copyParamsFromPreset (const Preset& preset, bool respectKeep, bool force)
{
    for (int j = 0; j < numParams(); ++j)
    {
        auto* p = (*this)[j];
        // With respectKeep, parameters flagged keptOnPresetSelect, and in a partial preset those
        // not set, keep their live values.
        if (respectKeep)
        {
            if ((p->getFlags() & Parameter::keptOnPresetSelect) != 0)
                continue;
            if (preset.partial && ! (j < preset.parameterCount && preset.setBits[(size_t) j]))
                continue;
        }
        p->setLogicalValue (preset.getValue (j), force);
        p->setDefaultValueLogical (preset.getSavedValue (j));
    }

    if (respectKeep && preset.partial)
        setStringParameters (preset.stringValues);
    else
        overwriteStringParameters (preset.stringValues);
}

void ParamManager::setStateFromPreset (const Preset& preset)
{
    // Unlike copyParamsFromPreset, this ignores keptOnPresetSelect and leaves each parameter's
    // default value alone.
    for (int j = 0; j < numParams(); ++j)
        if (! preset.partial || (j < preset.parameterCount && preset.setBits[(size_t) j]))
            (*this)[j]->setLogicalValue (preset.getValue (j), true);

    if (preset.partial)
        setStringParameters (preset.stringValues);
    else
        overwriteStringParameters (preset.stringValues);
}

void ParamManager::storeLiveState (bool forceCurrent)
{
    // A factory slot takes the live state only when forceCurrent is set. While A and B are linked
    // both follow the live state; otherwise only the active one does.
    if (forceCurrent || isUserPresetIndex (getCurrentPreset()))
        copyStateToPreset (currentPreset());
    if (isLinked())
    {
        copyStateToPreset (stateA);
        copyStateToPreset (stateB);
    }
    else
    {
        copyStateToPreset (activeState());
    }
}

void ParamManager::syncPresetFromParameters (bool force)
{
    storeLiveState (force);
}

//==============================================================================
void ParamManager::setCurrentPreset (int index, bool respectKeep)
{
    // Re-selecting the current slot is ignored only once a preset has been selected, so the first
    // call can still load slot 0.
    if (! isValidPresetIndex (index) || (index == getCurrentPreset() && presetSelected))
        return;

    // Stored first so that edits to a user slot and to the A/B states survive the switch.
    storeLiveState (false);
    // Edits to a factory preset are never kept; slot 0 may hold a user "Default".
    const bool factory = index >= 1 && index < factorySlotCount;
    copyParamsFromPreset (factory ? factoryCopy[(size_t) index] : slots[(size_t) index], respectKeep, true);

    // currentPresetChanged is raised only when the slot actually changes.
    if (index != getCurrentPreset())
    {
        currentSlot = index;
        currentPresetChanged = true;
    }
    presetSelected = true;
}

int ParamManager::getNextPreset() const
{
    // Returns -1 at the last selectable slot rather than wrapping around.
    for (int i = getCurrentPreset() + 1; i < getNumPresets(); ++i)
        if (isSelectable (i))
            return i;
    return -1;
}

int ParamManager::getPrevPreset() const
{
    // Searches downward from just below the current slot, which std::min keeps within the slot
    // count.
    for (int i = std::min (getCurrentPreset(), getNumPresets()) - 1; i >= 0; --i)
        if (isSelectable (i))
            return i;
    return -1;
}

bool ParamManager::nextPreset()
{
    const int next = getNextPreset();
    if (next < 0)
        return false;
    setCurrentPreset (next, true);
    return true;
}

bool ParamManager::prevPreset()
{
    const int prev = getPrevPreset();
    if (prev < 0)
        return false;
    setCurrentPreset (prev, true);
    return true;
}

bool ParamManager::isEmptyUserPreset (int index) const
{
    // An invalid index counts as empty, a factory slot never does, and a user slot counts as empty
    // while it is unoccupied.
    if (! isValidPresetIndex (index))
        return true;
    return index >= factorySlotCount && ! slots[(size_t) index].occupied;
}

juce::String ParamManager::getPresetName (int index) const
{
    return isValidPresetIndex (index) ? slots[(size_t) index].name : juce::String();
}

bool ParamManager::setPresetName (int index, const juce::String& name)
{
    // Slot 0 can be renamed only after a preset has been selected.
    if (! isValidPresetIndex (index) || (index == 0 && ! presetSelected))
        return false;
    if (! slots[(size_t) index].setName (name))
        return false;
    presetListChanged = true;
    return true;
}

bool ParamManager::resetCurrentPreset()
{
    auto& slot = currentPreset();
    const auto oldName = slot.name;
    slot = factoryCopy[(size_t) getCurrentPreset()];
    const bool nameChanged = slot.name != oldName;
    if (nameChanged)
        presetListChanged = true;

    copyParamsFromPreset (slot, false, true);

    // Slot 0 and user slots are also marked unchanged and unoccupied, and the call returns true
    // for them; any other factory slot returns true only when its name reverted.
    if (getCurrentPreset() == 0 || isUserPresetIndex (getCurrentPreset()))
    {
        slot.changed = false;
        slot.occupied = false;
        return true;
    }
    return nameChanged;
}

void ParamManager::resetCurrentPresetPartially (int first, int last)
{
    // The range is clamped to the parameter indices: with 10 parameters, first -3 and last 20
    // become 0 and 9.
    first = std::max (first, 0);
    last = std::min (last, numParams() - 1);
    if (first > last)
        return;

    auto& slot = currentPreset();
    const auto& factory = factoryCopy[(size_t) getCurrentPreset()];
    for (int j = first; j <= last; ++j)
        slot.setLogicalValue (j, factory.getValue (j), true);
    // The slot takes the factory values for the whole range, while parameters flagged
    // keptOnPresetSelect keep their live value.
    for (int j = first; j <= last; ++j)
    {
        auto* p = (*this)[j];
        if ((p->getFlags() & Parameter::keptOnPresetSelect) == 0)
            p->setLogicalValue (slot.getValue (j), true);
    }
}

bool ParamManager::isChangedByUser() const
{
    const auto& slot = slots[(size_t) getCurrentPreset()];
    const auto& factory = factoryCopy[(size_t) getCurrentPreset()];
    if (slot.name != factory.name)
        return true;
    // The live parameter values, not the slot's stored ones, are compared with the factory copy.
    for (int j = 0; j < numParams(); ++j)
        if (differs ((*this)[j]->getLogicalValue(), factory.getValue (j)))
            return true;
    return ! stringsEqual (getStringParameters(), factory.stringValues);
}

bool ParamManager::isPresetListChanged (bool clear)
{
    // With clear, reading and resetting happen in one atomic exchange, so a change raised
    // meanwhile from another thread is not lost.
    return clear ? presetListChanged.exchange (false) : presetListChanged.load();
}

bool ParamManager::isCurrentPresetChanged (bool clear)
{
    return clear ? currentPresetChanged.exchange (false) : currentPresetChanged.load();
}

bool ParamManager::stringsEqual (const std::map<juce::String, juce::String>& a,
                                 const std::map<juce::String, juce::String>& b)
{
    // std::map keeps its entries sorted by key, so equal sizes plus pairwise equality mean equal
    // contents.
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin());
}

//==============================================================================
void ParamManager::setAB (bool b)
{
    // The live state goes into the state being left (into both when linked) before the other state
    // is applied.
    storeLiveState (false);
    copyParamsFromPreset (b ? stateB : stateA, false, false);
    bActive = b;
}

bool ParamManager::isABEqual() const
{
    // The live values belong to the active state, so only the inactive one needs comparing.
    const auto& inactive = isBActive() ? stateA : stateB;
    for (int j = 0; j < numParams(); ++j)
        if (differs ((*this)[j]->getLogicalValue(), inactive.getValue (j)))
            return false;
    return stringsEqual (getStringParameters(), inactive.stringValues);
}

void ParamManager::copyAB()
{
    storeLiveState (false);
    stateB = stateA;
    // When A is active, the live values already equal the copy, so only an active B needs applying
    // again; afterwards A and B are no longer linked.
    if (isBActive())
        copyParamsFromPreset (stateB, false, true);
    linked = false;
}

void ParamManager::copyBA()
{
    storeLiveState (false);
    stateA = stateB;
    // The mirror of copyAB: the live state is applied again only when A is active.
    if (! isBActive())
        copyParamsFromPreset (stateA, false, true);
    linked = false;
}

//==============================================================================
bool ParamManager::isGroupInOrder (const std::vector<int>& group) const
{
    // True when the normalized values never decrease along group; an empty or one-element group
    // counts as in order.
    for (size_t i = 1; i < group.size(); ++i)
        if ((*this)[group[i]]->getNormalizedValue() < (*this)[group[i - 1]]->getNormalizedValue())
            return false;
    return true;
}

std::vector<std::pair<int, float>> ParamManager::orderGroupHelper (const std::vector<int>& group, int first,
                                                                   int last) const
{
    std::vector<std::pair<float, int>> sorted;
    for (int index : group)
        sorted.emplace_back ((*this)[index]->getNormalizedValue(), index);
    // Sorted by normalized value, so sorted[i] names the parameter holding the i-th smallest
    // value.
    std::sort (sorted.begin(), sorted.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::pair<int, float>> changes;
    // For group {10, 20} holding 0.8 and 0.3, with first 0 and last 1, the pairs are (10, value of
    // 20), (11, value of 21), (20, value of 10) and (21, value of 11).
    for (size_t i = 0; i < group.size(); ++i)
        for (int k = first; k <= last; ++k)
            changes.emplace_back (group[i] + k, (*this)[sorted[i].second + k]->getNormalizedValue());
    return changes;
}

//==============================================================================
bool ParamManager::openConfig (const juce::String& name, juce::File& file, std::unique_ptr<juce::XmlElement>& root,
                               bool create, juce::Result* refusal)
{
    // With create, the folder is made first, and a missing file yields a fresh root.
    if (create)
        if (auto folder = ensureConfigFolder(); folder.failed())
        {
            if (refusal != nullptr)
                *refusal = folder;
            return false;
        }

    file = configFileFor (name);
    if (auto content = SettingsFileContent::read (file); content.exists())
    {
        root = content.takeRoot();
        if (root == nullptr && refusal != nullptr)
            *refusal = content.refusal();
        // An existing file with another root returns false with root still set; an unreadable one
        // leaves root null and puts its reason in refusal.
        return root != nullptr && root->hasTagName (XML_ROOT_TAG);
    }
    if (create)
    {
        root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);
        return true;
    }
    return false;
}

juce::Result ParamManager::saveConfig (const juce::File& file, const juce::XmlElement& root)
{
    auto written = writeSettingsFile (root, file);
    // The configuration cache must parse the file again.
    UberParamManager::invalidateConfigFileStamp();
    return written;
}

bool ParamManager::setConfigValue_xml (juce::XmlElement& root, const juce::String& section, const juce::String& key,
                                       const juce::String& value)
{
    // Both names must be valid XML names. The section child is created when missing, and an
    // existing attribute is replaced.
    if (! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return false;
    auto* child = root.getChildByName (section);
    if (child == nullptr)
        child = root.createNewChildElement (section);
    child->setAttribute (key, value);
    return true;
}

bool ParamManager::getConfigValue_xml (const juce::XmlElement& root, const juce::String& section,
                                       const juce::String& key, const juce::String& fallbackKey, juce::String& value)
{
    const auto* child = root.getChildByName (section);
    if (child == nullptr)
        return false;
    // key is tried before fallbackKey, an empty one is skipped, and only the first child named
    // section is searched.
    for (const auto& k : {key, fallbackKey})
        if (k.isNotEmpty() && child->hasAttribute (k))
        {
            value = child->getStringAttribute (k);
            return true;
        }
    return false;
}

bool ParamManager::getConfigValue_xml (const juce::XmlElement& root, const juce::String& section,
                                       const juce::String& key, juce::String& value)
{
    return getConfigValue_xml (root, section, key, {}, value);
}

bool ParamManager::setConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, const juce::String& value)
{
    const SettingsFileLock lock;
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    // The lock is taken before the file is read, so no other process of the product writes between
    // the read and the replace; when mayWrite is false, the call returns false.
    if (! lock.mayWrite() || ! openConfig (fileName, file, root, true))
        return false;
    return setConfigValue_xml (*root, section, key, value) && saveConfig (file, *root);
}

bool ParamManager::getConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, const juce::String& fallbackKey, juce::String& value)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    return openConfig (fileName, file, root, false) && getConfigValue_xml (*root, section, key, fallbackKey, value);
}

bool ParamManager::getConfigValue_slow (const juce::String& fileName, const juce::String& section,
                                        const juce::String& key, juce::String& value)
{
    return getConfigValue_slow (fileName, section, key, {}, value);
}

bool ParamManager::getConfigValueByHash_xml (const juce::XmlElement& root, int sectionHash, int keyHash,
                                             juce::String& value)
{
    for (const auto* child : root.getChildIterator())
    {
        // Only the first child whose tag hash equals sectionHash is examined, and names matching
        // by hash alone count as a match.
        if (child->getTagName().hashCode() != sectionHash)
            continue;
        bool found = false;
        forEachAttribute (*child,
                          [&] (const juce::String& name, const juce::String& text)
                          {
                              found = name.hashCode() == keyHash;
                              if (found)
                                  value = text;
                              return ! found;
                          });
        return found;
    }
    return false;
}

bool ParamManager::getConfigValueByHash_slow (const juce::String& fileName, int sectionHash, int keyHash,
                                              juce::String& value)
{
    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    return openConfig (fileName, file, root, false) && getConfigValueByHash_xml (*root, sectionHash, keyHash, value);
}

//==============================================================================
bool ParamManager::hasGlobalPresets (const juce::String& file) const
{
    return readStoredPresets (file) != nullptr;
}

void ParamManager::loadGlobalPresets (const juce::String& file)
{
    const auto root = readStoredPresets (file);
    if (root == nullptr)
        return;

    // readStoredPresets only returns roots that have a presets child, so this dereference is never
    // null.
    auto& presets = *root->getChildByName (PRESETS_TAG);
    loadPresetsFromXml (presets, false);
    // Stored names are kept only for slot 0 and user slots, the ones saveCurrentPreset and
    // restoreSlot compare against.
    for (int i = 0; i < getNumPresets(); ++i)
        if (i == 0 || isUserPresetIndex (i))
            storedNames[(size_t) i] = storedNameIn (presets, i);
    // The loaded values become the saved values; then the current slot is applied and copied into
    // both A/B states, and slot 0 gives every parameter's default.
    for (auto& slot : slots)
    {
        slot.changed = false;
        slot.savedValues = slot.values;
    }
    copyParamsFromPreset (currentPreset(), false, true);
    stateA = currentPreset();
    stateB = currentPreset();
    for (int j = 0; j < numParams(); ++j)
        (*this)[j]->setDefaultValueLogical (slots[0].getSavedValue (j));
}

juce::Result ParamManager::writeSlotsToFile (const juce::String& file, std::vector<int> indices,
                                             const SlotChoice& choose)
{
    const auto f = configFileFor (file);
    const SettingsFileLock lock;
    if (! lock.mayWrite())
        return juce::Result::fail (SettingsFileLock::busyReason);
    // Made again under the lock: another process may have deleted the folder since the caller made it.
    if (auto folder = ensureConfigFolder(); folder.failed())
        return folder;
    // A missing file starts as a fresh root, while an existing one keeps everything else it holds.
    auto content = SettingsFileContent::read (f);
    auto root = content.takeRoot();
    if (content.exists() && root == nullptr)
        return content.refusal(); // never replace a file we cannot read
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (XML_ROOT_TAG);

    auto* presets = root->getChildByName (PRESETS_TAG);
    if (presets == nullptr)
        presets = root->createNewChildElement (PRESETS_TAG);
    // choose sees the file's current presets under the lock, may change indices and may veto the
    // write with a failure.
    if (choose)
        if (auto chosen = choose (*presets, indices); chosen.failed())
            return chosen;

    for (int index : indices)
    {
        const auto& slot = slots[(size_t) index];
        const int number = presetIndexToAttribute (index);
        // A deleted element carrying the number is reused and unmarked instead of another being
        // added.
        auto* element = findStoredPreset (*presets, number, false);
        if (element == nullptr)
        {
            element = presets->createNewChildElement (PRESET_TAG);
            element->setAttribute (PRESET_NUMBER_ATTRIBUTE, number);
        }
        else if (element->getBoolAttribute (PRESET_DELETED_ATTRIBUTE, false))
        {
            element->setAttribute (PRESET_DELETED_ATTRIBUTE, 0);
        }
        element->setAttribute (PRESET_NAME_ATTRIBUTE, slot.name);
        savePresetValuesToXml (slot, *element, true);
    }
    auto written = saveConfig (f, *root);
    // storedNames follows the file only after a successful write.
    if (written.wasOk())
        for (int index : indices)
            storedNames[(size_t) index] = slots[(size_t) index].name;
    return written;
}

juce::Result ParamManager::saveCurrentPreset (const juce::String& file)
{
    auto& slot = currentPreset();
    // The slot is marked occupied even if the write below fails.
    if (! slot.occupied)
    {
        slot.occupied = true;
        presetListChanged = true;
    }
    if (auto folder = ensureConfigFolder(); folder.failed())
        return folder;
    storeLiveState (false);
    const int index = getCurrentPreset();
    // Factory slots are written without checking what another instance stored.
    if (! isUserPresetIndex (index))
        return writeSlotsToFile (file, {index});
    // Only over what this instance last saw there: another may have deleted or replaced it since.
    const auto unchanged = [this, index] (juce::XmlElement& presets, std::vector<int>&)
    {
        const auto stored = storedNameIn (presets, index);
        return stored == storedNames[(size_t) index] ? juce::Result::ok() : juce::Result::fail (changedElsewhereReason);
    };
    return writeSlotsToFile (file, {index}, unchanged);
}

juce::Result ParamManager::saveCurrentPresetAs (const juce::String& file, int index, const juce::String& name)
{
    if (! isUserPresetIndex (index))
        return juce::Result::fail ("There is no user preset slot " + juce::String (index));
    return storeLiveStateAs (file, index, name);
}

juce::Result ParamManager::saveCurrentPresetAsNew (const juce::String& file, const juce::String& name)
{
    return storeLiveStateAs (file, -1, name);
}

juce::Result ParamManager::storeLiveStateAs (const juce::String& file, int index, const juce::String& name)
{
    const auto choose = [this, index, &name] (juce::XmlElement& presets, std::vector<int>& indices)
    {
        // Picked from the file just read: another process may have taken any slot since.
        const int slot = index >= 0 ? index : firstFreeUserSlot (presets);
        if (slot < 0)
            return juce::Result::fail (noFreeSlotReason);

        // The preset left keeps what is stored, not the edits saved under the new name.
        const int left = getCurrentPreset();
        if (left != slot)
            restoreSlot (left, presets);
        if (left == 0 && slots[0].occupied)
            slots[0].savedValues = slots[0].values; // a stored "Default" still gives the defaults

        auto& target = slots[(size_t) slot];
        copyStateToPreset (target);
        target.setName (name);
        target.occupied = true;
        if (left != slot)
        {
            currentSlot = slot;
            currentPresetChanged = true;
        }
        presetSelected = true;
        presetListChanged = true;
        storeLiveState (false);
        indices = {slot};
        return juce::Result::ok();
    };
    // indices start empty; choose fills in the slot it picked.
    return writeSlotsToFile (file, {}, choose);
}

juce::Result ParamManager::saveGlobalPresets (const juce::String& file)
{
    std::vector<int> occupied;
    // Only occupied user slots are written; with none, the file is not touched.
    for (int i = factorySlotCount; i < getNumPresets(); ++i)
        if (slots[(size_t) i].occupied)
            occupied.push_back (i);
    if (occupied.empty())
        return juce::Result::ok();
    if (auto folder = ensureConfigFolder(); folder.failed())
        return folder;
    return writeSlotsToFile (file, occupied);
}

void ParamManager::selectSlotZero()
{
    if (getCurrentPreset() == 0 && presetSelected)
        return;
    storeLiveState (false);
    // Unlike setCurrentPreset, slot 0 is applied from slots rather than from factoryCopy, so a
    // user Default is selected as stored.
    copyParamsFromPreset (slots[0], false, true);
    if (getCurrentPreset() != 0)
    {
        currentSlot = 0;
        currentPresetChanged = true;
    }
    presetSelected = true;
}

juce::Result ParamManager::saveCurrentPresetAsDefault (const juce::String& file)
{
    // Slot 0 takes the live state before it is selected, so the selection applies the same values
    // and the save writes them.
    copyStateToPreset (slots[0]);
    selectSlotZero();
    auto written = saveCurrentPreset (file);
    slots[0].occupied = true;
    return written;
}

bool ParamManager::revertDefaultPresetFromUI (const juce::String& file, juce::Result* written)
{
    selectSlotZero();
    // The stored Default is marked deleted and the slot returns to its factory copy. The file's
    // result goes to written, and the return value is resetCurrentPreset's.
    const auto deleted = deleteUserPreset (file, 0);
    if (written != nullptr)
        *written = deleted;
    return resetCurrentPreset();
}

juce::Result ParamManager::deleteUserPreset (const juce::String& file, int index)
{
    if (! isValidPresetIndex (index))
        return juce::Result::fail ("There is no preset slot " + juce::String (index));
    const auto f = configFileFor (file);
    const SettingsFileLock lock;
    if (! lock.mayWrite())
        return juce::Result::fail (SettingsFileLock::busyReason);
    auto content = SettingsFileContent::read (f);
    if (! content.exists())
        return juce::Result::ok(); // nothing stored, nothing to mark
    auto root = content.takeRoot();
    if (root == nullptr)
        return content.refusal();
    auto* presets = root->getChildByName (PRESETS_TAG);
    if (presets == nullptr)
        return juce::Result::ok();
    // The element is kept and marked deleted rather than removed.
    if (auto* element = findStoredPreset (*presets, presetIndexToAttribute (index), false))
        element->setAttribute (PRESET_DELETED_ATTRIBUTE, 1);
    auto written = saveConfig (f, *root);
    // Cleared so that a later save of this slot finds nothing recorded and checks against a slot
    // with nothing stored.
    if (written.wasOk())
        storedNames[(size_t) index].reset();
    return written;
}

int ParamManager::getFreeUserPreset (const juce::String& file) const
{
    auto root = SettingsFileContent::read (configFileFor (file)).takeRoot();
    auto* presets = root != nullptr ? root->getChildByName (PRESETS_TAG) : nullptr;
    juce::XmlElement none (PRESETS_TAG);
    // A missing or unreadable file counts as no stored presets, so the first user slot is
    // returned, or -1 when there are no user slots.
    return firstFreeUserSlot (presets != nullptr ? *presets : none);
}

int ParamManager::firstFreeUserSlot (juce::XmlElement& presets) const
{
    std::vector<bool> used ((size_t) getNumPresets(), false);
    // Only the file decides, not the occupied flags in memory. With factorySlotCount 5 and
    // undeleted elements 1000 and 1001, slots 5 and 6 are used and 7 is returned when it exists.
    for (const auto* e : presets.getChildWithTagNameIterator (PRESET_TAG))
    {
        const int number = e->getIntAttribute (PRESET_NUMBER_ATTRIBUTE, 0);
        const int index = presetAttributeToIndex (number);
        if (number != 0 && isValidPresetIndex (index) && ! e->getBoolAttribute (PRESET_DELETED_ATTRIBUTE, false))
            used[(size_t) index] = true;
    }

    for (int i = factorySlotCount; i < getNumPresets(); ++i)
        if (! used[(size_t) i])
            return i;
    return -1;
}

std::optional<juce::String> ParamManager::storedNameIn (juce::XmlElement& presets, int index) const
{
    return nameOf (findStoredPreset (presets, presetIndexToAttribute (index), true));
}

void ParamManager::restoreSlot (int index, juce::XmlElement& presets)
{
    auto& slot = slots[(size_t) index];
    const auto oldName = slot.name;
    // Starts from the factory copy; slot 0 and user slots then take what the file holds, or stay
    // empty when nothing undeleted is stored, and storedNames is updated to match.
    slot = factoryCopy[(size_t) index];
    if (index == 0 || isUserPresetIndex (index))
    {
        slot.changed = false;
        slot.occupied = false;
        auto* element = findStoredPreset (presets, presetIndexToAttribute (index), true);
        storedNames[(size_t) index] = nameOf (element);
        if (element != nullptr)
        {
            slot.setName (element->getStringAttribute (PRESET_NAME_ATTRIBUTE));
            loadPresetValuesFromXml (slot, *element);
            slot.changed = false;
        }
    }
    if (slot.name != oldName)
        presetListChanged = true;
}

void ParamManager::loadCurrentPreset (const juce::String& file)
{
    const auto root = readStoredPresets (file);
    juce::XmlElement none (PRESETS_TAG);
    // Without a readable presets list, restoreSlot sees an empty list, so the slot falls back to
    // its factory state.
    restoreSlot (getCurrentPreset(), root != nullptr ? *root->getChildByName (PRESETS_TAG) : none);
    copyParamsFromPreset (currentPreset(), false, true);
}
