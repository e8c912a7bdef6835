/*
 * Implements the manager's mutating and query operations. These cover parameter edits from the UI,
 * host and DSP, and preset selection, renaming, saving, resetting and deletion. They also cover
 * A/B switching and copying, and translation between host and internal parameter indices. Most
 * entry points take the instance lock, record an undo step and apply the change to the wrapped
 * manager. They then update abEqual and changedByUser and raise a change flag naming the source. A
 * UI drag is bracketed by touch and release: touch pushes the start value, edits during the
 * gesture add no step, and release lets UndoInfo drop the step if the value ended where it began.
 * Operations that write the settings file take the settings lock, then the instance lock, then
 * file_guard.
 */
#include "params/UberParamManager.h"

#include "params/SettingsFileLock.h"

#include <cmath>

namespace
{
// Shown by getPresetName for a slot whose name is empty.
const juce::String NO_PRESET_NAME ("N/A");
}

//==============================================================================
// Helpers shared by the operations; all called under the instance lock.

UndoInfo::UndoEntry UberParamManager::newStep (int kind) const
{
    // Only the kind and time are filled; callers add the fields their kind needs before passing it
    // to recordStep.
    UndoInfo::UndoEntry e;
    e.op = kind;
    e.timestamp = undoInfo.now();
    return e;
}

void UberParamManager::recordStep (const UndoInfo::UndoEntry& step)
{
    // With undo disabled a step is dropped here, so callers can build steps without checking the
    // setting.
    if (! undoEnabled)
        return;
    undoInfo.pushUndoEntry (step);
    undoChanged = true;
}

void UberParamManager::recordResetPreset()
{
    if (! undoEnabled)
        return;
    // Snapshots the logical value of every parameter, plus the current preset's name and string
    // values, so a reset, paste or load can be undone as one step.
    std::vector<double> values ((size_t) numParams());
    for (int i = 0; i < numParams(); ++i)
        values[(size_t) i] = (*paramManager)[i]->getLogicalValue();
    undoInfo.pushResetPreset (paramManager->getPresetName (paramManager->getCurrentPreset()), values.data(),
                              paramManager->getStringParameters());
    undoChanged = true;
}

void UberParamManager::refreshFlags()
{
    abEqual = paramManager->isABEqual();
    // Both flags are taken from the manager rather than set directly, because the new state may
    // equal A/B or the stored preset.
    changedByUser = paramManager->isChangedByUser();
}

bool UberParamManager::isTouched (int index) const
{
    const auto it = touched.find (index);
    // An index never touched, or already released, reads as not touched.
    return it != touched.end() && it->second;
}

//==============================================================================
bool UberParamManager::changeParameterFromUI (int index, float value)
{
    const juce::ScopedLock sl (lock);
    // A non-finite value is ignored; the caller still gets the current touch state.
    if (! std::isfinite (value))
        return isTouched (index);
    value = juce::jlimit (0.0f, 1.0f, value);

    auto* p = (*paramManager)[index];
    const float before = p->getNormalizedValue();
    // A step is recorded only outside a gesture (touch already holds the start value), only for
    // undoable parameters, and only when the value moves.
    if (undoEnabled && ! isTouched (index) && (p->getFlags() & Parameter::notUndoable) == 0 && value != before)
    {
        // A push moves the newest step into another slot; a merge or touch keeps it in place.
        const auto* newestBefore = &undoInfo.getUndoItem (0);
        undoInfo.recordParameterChange (index, before, value);
        if (&undoInfo.getUndoItem (0) != newestBefore)
            undoChanged = true;
    }

    p->setNormalizedValue (value, true, MASK_FROM_UI);
    abEqual = false;
    changedByUser = true;
    setParamChangeFlags (FROM_UI, index);
    // Tells the caller whether a gesture is still open on this parameter.
    return isTouched (index);
}

void UberParamManager::touchParameterFromUI (int index)
{
    const juce::ScopedLock sl (lock);
    const auto* p = (*paramManager)[index];
    if (undoEnabled && (p->getFlags() & Parameter::notUndoable) == 0)
    {
        // The value at gesture start is pushed as a new step, so the undo list always changes
        // here.
        undoInfo.pushChangeParameter (index, p->getNormalizedValue());
        undoChanged = true;
    }
    touched[index] = true;
}

void UberParamManager::releaseParameterFromUI (int index)
{
    const juce::ScopedLock sl (lock);
    const auto* p = (*paramManager)[index];
    // The flags are refreshed only when dropUnchangedGesture returns true; the touch state is
    // cleared in either case.
    if (undoEnabled && (p->getFlags() & Parameter::notUndoable) == 0 &&
        undoInfo.dropUnchangedGesture (index, p->getNormalizedValue()))
    {
        abEqual = paramManager->isABEqual();
        undoChanged = true;
    }
    // With the touch cleared, the next UI change to this parameter is recorded again.
    touched[index] = false;
}

void UberParamManager::setFromOutside (int index, float value, juce::uint32 mask, juce::uint32 source)
{
    // Automation may carry anything: nothing non-finite or outside 0..1 reaches a parameter.
    if (! std::isfinite (value))
        return;
    value = juce::jlimit (0.0f, 1.0f, value);

    const juce::ScopedLock sl (lock);
    auto* p = (*paramManager)[index];
    // An unchanged value raises no change flag, so repeated automation of the same value is
    // silent.
    if (value == p->getNormalizedValue())
        return;
    // Host and DSP changes are applied with their own mask and are never recorded for undo.
    p->setNormalizedValue (value, false, mask);
    abEqual = false;
    changedByUser = true;
    setParamChangeFlags (source, index);
}

void UberParamManager::setParameterFromHost (int index, float value)
{
    setFromOutside (index, value, MASK_FROM_HOST, FROM_HOST);
}

void UberParamManager::setParameterFromDSP (int index, float value)
{
    setFromOutside (index, value, MASK_FROM_DSP, FROM_DSP);
}

void UberParamManager::bulkParameterChange (const std::vector<std::pair<int, float>>& changes, bool fromUI)
{
    // juce::ScopedLock locks a re-entrant critical section, so the per-change calls below can lock
    // again on the same thread.
    const juce::ScopedLock sl (lock);
    for (const auto& [index, value] : changes)
    {
        if (fromUI)
            changeParameterFromUI (index, value);
        else
            setParameterFromDSP (index, value);
    }
}

void UberParamManager::setFlatGain()
{
    // Each gain parameter goes back to its default through the UI path, so every reset is recorded
    // like a user edit; the lock is taken per change.
    for (int i = 0; i < numParams(); ++i)
    {
        const auto* p = (*paramManager)[i];
        if ((p->getFlags() & Parameter::gainParameter) != 0)
            changeParameterFromUI (i, p->logicalToNormalized (p->getDefaultValue()));
    }
}

//==============================================================================
void UberParamManager::setDAWTranslationTable (const std::vector<int>& table)
{
    // table[j] names the internal parameter at host position j. For example, with three
    // parameters, {2, 0, 1} gives dawToInternal {2, 0, 1} and internalToDaw {1, 2, 0}. When an
    // index appears twice, std::find uses its first position.
    const auto n = (size_t) numParams();
    dawToInternal.resize (n);
    internalToDaw.resize (n);
    for (size_t j = 0; j < n; ++j)
    {
        // A short table leaves the missing host positions on their own parameter.
        dawToInternal[j] = j < table.size() ? table[j] : (int) j;
        const auto it = std::find (table.begin(), table.end(), (int) j);
        if (it != table.end())
            internalToDaw[j] = (int) std::distance (table.begin(), it);
    }
    // Until a table is set, both index getters return their input unchanged.
    dawTableSet = true;
}

float UberParamManager::translateNormalizedValueFromDAW (int index, float value) const
{
    const auto it = dawFactors.find (index);
    // A factor scales the host value into the internal one: with factor 0.5, host 0.8 becomes 0.4,
    // and 0.4 goes back as 0.8. The result sent back is clamped to 0..1.
    return it != dawFactors.end() ? value * it->second : value;
}

float UberParamManager::translateNormalizedValueToDAW (int index, float value) const
{
    const auto it = dawFactors.find (index);
    return it != dawFactors.end() ? juce::jlimit (0.0f, 1.0f, value / it->second) : value;
}

int UberParamManager::getInternalIndexForDAW (int dawIndex) const
{
    // Indices outside the table pass through unchanged.
    return dawTableSet && dawIndex >= 0 && dawIndex < (int) dawToInternal.size() ? dawToInternal[(size_t) dawIndex]
                                                                                 : dawIndex;
}

int UberParamManager::getDAWIndexForInternal (int index) const
{
    return dawTableSet && index >= 0 && index < (int) internalToDaw.size() ? internalToDaw[(size_t) index] : index;
}

//==============================================================================
void UberParamManager::selectPresetFromUI (int slot)
{
    const juce::ScopedLock sl (lock);
    // The preset being left is recorded, so undo returns to it.
    auto step = newStep (UndoInfo::UNDO_PRESET);
    step.presetIndex = paramManager->getCurrentPreset();
    recordStep (step);
    paramManager->setCurrentPreset (slot, true);
    refreshFlags();
    setParamChangeFlags (SELECT_PRESET, -1);
}

void UberParamManager::selectPresetFromHost (int slot)
{
    const juce::ScopedLock sl (lock);
    // The host cannot select an invalid slot or an empty user slot; valid selections take the UI
    // path, including its undo step.
    if (! paramManager->isValidPresetIndex (slot) || paramManager->isEmptyUserPreset (slot))
        return;
    selectPresetFromUI (slot);
}

bool UberParamManager::stepPreset (int slot)
{
    // The step is recorded only when there is a slot to go to: a push that is popped again
    // would still have dropped the redo steps (and, in a full history, the oldest step).
    if (slot >= 0)
    {
        auto step = newStep (UndoInfo::UNDO_PRESET);
        step.presetIndex = paramManager->getCurrentPreset();
        recordStep (step);
        paramManager->setCurrentPreset (slot, true);
    }
    // The flags are refreshed and SELECT_PRESET raised even when there is no slot to step to; the
    // result tells the caller whether the preset moved.
    refreshFlags();
    setParamChangeFlags (SELECT_PRESET, -1);
    return slot >= 0;
}

bool UberParamManager::prevPresetFromUI()
{
    const juce::ScopedLock sl (lock);
    return stepPreset (paramManager->getPrevPreset());
}

bool UberParamManager::nextPresetFromUI()
{
    const juce::ScopedLock sl (lock);
    return stepPreset (paramManager->getNextPreset());
}

void UberParamManager::renamePreset (int slot, const juce::String& name)
{
    // renamePreset takes no lock; its two callers hold it. Invalid slots and renames to the same
    // name are ignored, as is slot 0 while no preset is selected.
    if (! paramManager->isValidPresetIndex (slot) || paramManager->getPresetName (slot) == name ||
        (slot == 0 && ! paramManager->isPresetSelected()))
        return;

    // Recorded only for a rename that happens, for the same reason as in stepPreset.
    if (slot == paramManager->getCurrentPreset())
    {
        auto step = newStep (UndoInfo::UNDO_RENAME_PRESET);
        step.name = paramManager->getPresetName (slot);
        recordStep (step);
    }
    paramManager->setPresetName (slot, name);
    changedByUser = true;
}

void UberParamManager::renameCurrentPresetFromUI (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    renamePreset (paramManager->getCurrentPreset(), name);
}

void UberParamManager::renamePresetFromHost (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    renamePreset (slot, name);
}

// The preset saves take the settings lock before the others, so that no reader waits behind one
// that waits for it; the writer under them shares its outcome.
juce::Result UberParamManager::saveCurrentUserPresetFromUI()
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock files (file_guard);
    auto written = paramManager->saveCurrentPreset (configFileName);
    changedByUser = false;
    // The Result from the manager is passed back for the caller to report.
    return written;
}

juce::Result UberParamManager::saveCurrentFactoryPresetAsUserFromUI (int slot, const juce::String& name)
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock files (file_guard);
    return paramManager->saveCurrentPresetAs (configFileName, slot, name);
}

juce::Result UberParamManager::createUserPresetFromUI (const juce::String& name)
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock files (file_guard);
    return paramManager->saveCurrentPresetAsNew (configFileName, name);
}

juce::Result UberParamManager::saveCurrentPresetAsDefaultFromUI()
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock files (file_guard);
    return paramManager->saveCurrentPresetAsDefault (configFileName);
}

juce::Result UberParamManager::revertDefaultPresetFromUI()
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    // The live values are recorded first. Then slot 0 is selected, its stored copy deleted and its
    // values reset, all under file_guard.
    recordResetPreset();
    auto written = juce::Result::ok();
    {
        const juce::ScopedLock files (file_guard);
        paramManager->setCurrentPreset (0, false);
        written = paramManager->deleteUserPreset (configFileName, 0);
        paramManager->resetCurrentPreset();
    }
    abEqual = paramManager->isABEqual();
    changedByUser = false;
    setParamChangeFlags (SELECT_PRESET, -1);
    return written;
}

void UberParamManager::resetCurrentPresetFromUI()
{
    const juce::ScopedLock sl (lock);
    recordResetPreset();
    const int slot = paramManager->getCurrentPreset();
    // User slots, and slot 0 when it holds stored values, are reloaded from the config file; any
    // other slot is reset in memory.
    if (paramManager->isUserPresetIndex (slot) || (slot == 0 && paramManager->getPreset (0).occupied))
    {
        const juce::ScopedLock files (file_guard);
        paramManager->loadCurrentPreset (configFileName);
    }
    else
    {
        paramManager->resetCurrentPreset();
    }
    abEqual = paramManager->isABEqual();
    changedByUser = false;
    setParamChangeFlags (SELECT_PRESET, -1);
}

void UberParamManager::resetCurrentPresetFromUIPartially (int first, int last)
{
    const juce::ScopedLock sl (lock);
    auto step = newStep (UndoInfo::UNDO_PARAMETERS);
    // The snapshot range is clamped to existing parameters: first -2 and last 3 with ten
    // parameters records 0 to 3.
    for (int i = std::max (first, 0); i <= std::min (last, numParams() - 1); ++i)
        step.paramValues[i] = (*paramManager)[i]->getNormalizedValue();
    // An empty range leaves the history untouched.
    if (! step.paramValues.empty())
        recordStep (step);

    paramManager->resetCurrentPresetPartially (first, last);
    abEqual = paramManager->isABEqual();
    changedByUser = true;
    for (int i = first; i <= last; ++i)
        setParamChangeFlags (RESET_PRESET_FROM_UI, i);
}

juce::Result UberParamManager::deleteCurrentUserPreset()
{
    const SettingsFileLock settingsLock;
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock files (file_guard);
    const int slot = paramManager->getCurrentPreset();
    // A slot that is not a user preset is left alone and reported as ok.
    if (! paramManager->isUserPresetIndex (slot))
        return juce::Result::ok();
    auto written = paramManager->deleteUserPreset (configFileName, slot);
    // The file entry is gone first; this nested call records a reset step and resets the live
    // values under the re-entrant lock.
    resetCurrentPresetFromUI();
    // History entries for the deleted slot are purged; the slot this returns becomes current.
    const int previous = undoInfo.erradicatePresetFromHistory (slot);
    undoChanged = true;
    paramManager->setCurrentPreset (previous, true);
    return written;
}

void UberParamManager::setStateFromPreset (const ParamManager::Preset& preset)
{
    const juce::ScopedLock sl (lock);
    recordResetPreset();
    // The live state is recorded as a reset step so the whole overwrite can be undone.
    paramManager->setStateFromPreset (preset);
    refreshFlags();
    setParamChangeFlags (INTERNAL_COPY, -1);
}

void UberParamManager::copyStateToPreset (ParamManager::Preset& preset)
{
    const juce::ScopedLock sl (lock);
    paramManager->copyStateToPreset (preset);
}

void UberParamManager::orderGroup (const std::vector<int>& group, int first, int last)
{
    const juce::ScopedLock sl (lock);
    // The helper's index/value pairs each go through the UI path and its undo recording.
    for (const auto& [index, value] : paramManager->orderGroupHelper (group, first, last))
        changeParameterFromUI (index, value);
}

//==============================================================================
void UberParamManager::switchAB (bool toB)
{
    const juce::ScopedLock sl (lock);
    auto step = newStep (UndoInfo::UNDO_SET_AB);
    // The side active before the switch is recorded; abEqual is not touched, because switching
    // changes neither side.
    step.isB = paramManager->isBActive();
    recordStep (step);
    paramManager->setAB (toB);
    changedByUser = paramManager->isChangedByUser();
    setParamChangeFlags (SET_AB_FROM_UI, -1);
}

void UberParamManager::setAFromUI()
{
    switchAB (false);
}

void UberParamManager::setBFromUI()
{
    switchAB (true);
}

void UberParamManager::copyStates (bool aToB)
{
    const juce::ScopedLock sl (lock);
    // Copies keep the overwritten side and the link state in a dedicated push, not a plain step.
    if (undoEnabled)
    {
        // The side about to be overwritten, as it is before the live state is stored into it.
        const auto& target = paramManager->getState (aToB);
        const bool linked = paramManager->isLinked();
        if (aToB)
            undoInfo.pushCopyAB (target.values.data(), target.stringValues, linked);
        else
            undoInfo.pushCopyBA (target.values.data(), target.stringValues, linked);
        undoChanged = true;
    }
    if (aToB)
        paramManager->copyAB();
    else
        paramManager->copyBA();
    // After a copy both sides hold the same values.
    abEqual = true;
}

void UberParamManager::copyABFromUI()
{
    copyStates (true);
}

void UberParamManager::copyBAFromUI()
{
    copyStates (false);
}

//==============================================================================
bool UberParamManager::isUndoRedoChanged (bool reset)
{
    // exchange reads and clears in one atomic step, so a change set between a read and a clear is
    // not lost.
    return reset ? undoChanged.exchange (false) : undoChanged.load();
}

bool UberParamManager::isChangedAny (juce::uint32 mask) const
{
    // Reads through to the manager without taking the instance lock.
    return paramManager->isChangedAny (mask);
}

juce::String UberParamManager::getPresetName (int slot) const
{
    const juce::ScopedLock sl (lock);
    const auto name = paramManager->getPresetName (slot);
    // An empty name reads as "N/A"; getCurrentPresetName returns the raw name.
    return name.isEmpty() ? NO_PRESET_NAME : name;
}

juce::String UberParamManager::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    return paramManager->getPresetName (paramManager->getCurrentPreset());
}

bool UberParamManager::isPresetNameTaken (const juce::String& name, bool ignoreCase) const
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < paramManager->getNumPresets(); ++i)
    {
        const auto& slotName = paramManager->getPresetName (i);
        // With ignoreCase both names are lowercased before the compare.
        if (ignoreCase ? slotName.toLowerCase() == name.toLowerCase() : slotName == name)
            return true;
    }
    return false;
}

double UberParamManager::getValue (int index) const
{
    return (*paramManager)[index]->getValue();
}

int UberParamManager::indexByName (const juce::String& internalName) const
{
    const auto it = nameToIndex.find (internalName);
    // An unknown name yields 0, the same as the first parameter.
    return it != nameToIndex.end() ? it->second : 0;
}

void UberParamManager::setSampleRate (double rate)
{
    // The exact-equality check skips resetting the manager and smoother when the rate is
    // unchanged.
    if (rate == sampleRate)
        return;
    paramManager->setSampleRate (rate);
    smoother.setSampleRate (rate);
    sampleRate = rate;
}

void UberParamManager::setNewVisualRange (int index, double min, double max, double def, int precision)
{
    (*paramManager)[index]->setNewVisualRange (min, max, def, precision);
    // A band-0 parameter carries its template's base along, so bands added later follow.
    int band = 0, key = 0;
    if (paramManager->decodeBandParameter (index, band, key) && band == 0)
        paramManager->setBaseBandParamNewVisualRange (key, min, max, def, precision);
}
