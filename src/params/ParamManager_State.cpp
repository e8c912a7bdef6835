/*
 * Writes and reads the manager's whole state as XML: live parameter values on the root, a presets
 * child with the current slot and each changed slot, and A and B children for the two compare
 * states. saveState and loadState handle these in the same order: live values, then presets, then
 * A/B. Each is bracketed by storeLiveState, called with false before saving and with true after
 * loading. loadActiveValues rebuilds every parameter from a start value, lays the XML's values
 * over it and clamps each result into its parameter's range before applying it.
 */
#include "params/ParamManager.h"

#include <cmath>

namespace
{
const char* const PRESETS_TAG = "presets";
const char* const PRESET_TAG = "preset";
const char* const ACTIVE_SLOT_ATTRIBUTE = "active";
const char* const STATE_A_TAG = "A";
const char* const STATE_B_TAG = "B";
} // namespace

void ParamManager::saveState (juce::XmlElement& root)
{
    storeLiveState (false);
    // Live values go on the root itself, and loadState reads them back from that element with
    // loadActiveValues.
    saveActiveValues (root, true);

    auto* presets = root.createNewChildElement (PRESETS_TAG);
    const int current = getCurrentPreset();
    // loadState converts this back with presetAttributeToIndex and clamps it into the slot range.
    presets->setAttribute (ACTIVE_SLOT_ATTRIBUTE, presetIndexToAttribute (current));
    for (int i = 0; i < getNumPresets(); ++i)
    {
        const auto& slot = slots[(size_t) i];
        // Unchanged slots get no element at all.
        if (! slot.changed)
            continue;
        auto* e = presets->createNewChildElement (PRESET_TAG);
        e->setAttribute (PRESET_NUMBER_ATTRIBUTE, presetIndexToAttribute (i));
        e->setAttribute (PRESET_NAME_ATTRIBUTE, slot.name);
        // The current slot's values are the live values written above.
        if (i != current)
            savePresetValuesToXml (slot, *e, true);
    }

    // The active side's element holds only its flag, because its values are the live values on the
    // root. The inactive side holds either the linked flag or its own values.
    const auto writeState = [this, &root] (const char* tag, const Preset& state, bool active)
    {
        auto* e = root.createNewChildElement (tag);
        e->setAttribute (AB_ACTIVE_ATTRIBUTE, active ? "1" : "0");
        if (active)
            return;
        if (isLinked())
            e->setAttribute (AB_LINKED_ATTRIBUTE, "1");
        else
            savePresetValuesToXml (state, *e, true);
    };
    // A is active exactly when B is not, so one element is written with "1" and the other with
    // "0".
    writeState (STATE_A_TAG, stateA, ! isBActive());
    writeState (STATE_B_TAG, stateB, isBActive());
}

void ParamManager::loadState (const juce::XmlElement& root)
{
    // With respectKeep true, saved parameters that the root does not mention start from their
    // range default.
    loadActiveValues (root, true);

    if (const auto* presets = root.getChildByName (PRESETS_TAG))
    {
        loadPresetsFromXml (*presets, true);
        // A missing attribute reads as 1 before conversion, and the result is clamped, so an
        // absent or out-of-range value still names a slot.
        const int index = juce::jlimit (0, getNumPresets() - 1,
                                        presetAttributeToIndex (presets->getIntAttribute (ACTIVE_SLOT_ATTRIBUTE, 1)));
        if (index != getCurrentPreset())
        {
            currentSlot = index;
            currentPresetChanged = true;
            // The parameter defaults follow the newly current slot's saved values.
            for (int j = 0; j < numParams(); ++j)
                (*this)[j]->setDefaultValueLogical (slots[(size_t) index].getSavedValue (j));
        }
    }

    // With both children present, B's decides which state is active and the inactive one's
    // decides whether they are linked.
    const auto readState = [this, &root] (const char* tag, Preset& state, bool isB)
    {
        const auto* e = root.getChildByName (tag);
        if (e == nullptr)
            return;
        // A missing flag reads as false, so that child is treated as the inactive state.
        const bool active = e->getBoolAttribute (AB_ACTIVE_ATTRIBUTE, false);
        if (! active)
        {
            linked = e->getBoolAttribute (AB_LINKED_ATTRIBUTE, false);
            if (! isLinked())
                loadPresetValuesFromXml (state, *e);
        }
        // Example: A with active="1" sets bActive false, and B with active="0" then sets it false
        // again.
        bActive = isB ? active : ! active;
    };
    readState (STATE_A_TAG, stateA, false);
    readState (STATE_B_TAG, stateB, true);

    storeLiveState (true);
    presetSelected = true;
}

void ParamManager::saveActiveValues (juce::XmlElement& element, bool withLogical) const
{
    Preset live (numParams());
    copyStateToPreset (live);
    savePresetValuesToXml (live, element, withLogical);
}

void ParamManager::loadActiveValues (const juce::XmlElement& element, bool respectKeep)
{
    // A partial element leaves every value it does not mention at its current setting.
    const bool partial = element.getBoolAttribute (PRESET_PARTIAL_ATTRIBUTE, false);

    Preset values (numParams());
    std::vector<double> start ((size_t) numParams());
    for (int j = 0; j < numParams(); ++j)
    {
        const auto* p = (*this)[j];
        // Saved parameters restart from the range default unless the element is partial, while
        // notSaved parameters always start from their current value.
        const bool backToDefault = respectKeep && ! partial && (p->getFlags() & Parameter::notSaved) == 0;
        // start is also the fallback for any loaded value that is not finite.
        start[(size_t) j] = backToDefault ? p->rangeDefaultValue : p->getLogicalValue();
        values.setLogicalValue (j, start[(size_t) j], true);
    }

    loadPresetValuesFromXml (values, element);

    // A state or a pasted line comes from outside: nothing non-finite or out of range passes.
    for (int j = 0; j < numParams(); ++j)
    {
        const auto* p = (*this)[j];
        const double v = values.values[(size_t) j];
        // The ends are ordered so that a reversed range still clamps. Example: over 0..10, a
        // loaded 12 becomes 10, and NaN falls back to start.
        const double lo = std::min (p->getMinValue(), p->getMaxValue());
        const double hi = std::max (p->getMinValue(), p->getMaxValue());
        values.values[(size_t) j] = std::isfinite (v) ? juce::jlimit (lo, hi, v) : start[(size_t) j];
    }

    setStateFromPreset (values);
}

std::vector<int> ParamManager::getBandTemplateKeys() const
{
    std::vector<int> keys;
    // Keys follow the iteration order of templates.
    for (const auto& entry : templates)
        keys.push_back (entry.first);
    return keys;
}

bool ParamManager::isChangedAny (juce::uint32 mask) const
{
    // Fixed parameters are checked first, returning at the first hit.
    for (int j = 0; j < numParams(); ++j)
        if ((*this)[j]->isChanged (mask))
            return true;
    bool changed = false;
    // The visitor cannot stop early, but once changed is true the || skips the remaining isChanged
    // calls.
    forEachDynamicBandParameter ([&changed, mask] (const Parameter& p) { changed = changed || p.isChanged (mask); });
    return changed;
}

void ParamManager::removeStringParameter (const juce::String& name)
{
    // Registered names are never erased, and only other string values are removed.
    if (registeredNames.count (name) == 0)
        values.erase (name);
}
