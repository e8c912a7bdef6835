/*
 * Implements undo and redo. Each history entry holds what a change overwrote. undo and redo peek
 * an entry, and saveStateToUndoEntry captures what that entry is about to overwrite into an
 * inverse entry. loadStateFromUndoEntry then applies the entry, and applyUndo or applyRedo files
 * the inverse on the opposite list. Band steps swap kind when inverted, so undoing an add yields a
 * remove to redo. undoEntryToText turns an entry into the text shown for it.
 */
#include "params/UberParamManager.h"

namespace
{
const juce::String QUOTE ("\"");
const juce::String MORE (" <...>");
// Merged steps list this many parameters or string values before " <...>".
constexpr int MAX_LISTED_PARAMETERS = 6;
constexpr int MAX_LISTED_STRINGS = 7;
// String values longer than this are cut to one character more and "...".
constexpr int MAX_SHOWN_STRING_LENGTH = 15;
} // namespace

void UberParamManager::setLiveValues (const std::vector<double>& values)
{
    // Stops at the shorter of the parameter count and the snapshot, so parameters beyond a shorter
    // snapshot keep their values.
    for (int i = 0; i < numParams() && i < (int) values.size(); ++i)
        (*paramManager)[i]->setLogicalValue (values[(size_t) i], true);
}

void UberParamManager::applyParameterValues (const std::map<int, float>& values)
{
    for (const auto& [index, value] : values)
        (*paramManager)[index]->setNormalizedValue (value, true, MASK_FROM_UI);
}

void UberParamManager::saveStateToUndoEntry (UndoInfo::UndoEntry& out, const UndoInfo::UndoEntry& step) const
{
    auto& pm = *paramManager;
    // reset clears every field, so the inverse carries only the fields of its kind.
    out.reset();
    out.op = step.op;
    out.timestamp = undoInfo.now();

    switch (step.op)
    {
    case UndoInfo::UNDO_PARAMETER:
        out.paramIndex = step.paramIndex;
        // The inverse holds the parameter's present value, which the step is about to replace.
        out.value = pm[step.paramIndex]->getNormalizedValue();
        break;
    case UndoInfo::UNDO_PRESET:
        out.presetIndex = pm.getCurrentPreset();
        break;
    case UndoInfo::UNDO_RESET_PRESET:
        out.values.resize ((size_t) numParams());
        for (int i = 0; i < numParams(); ++i)
            out.values[(size_t) i] = pm[i]->getLogicalValue();
        out.name = pm.getPresetName (pm.getCurrentPreset());
        out.stringValues = pm.getStringParameters();
        break;
    case UndoInfo::UNDO_SET_AB:
        out.isB = pm.isBActive();
        break;
    case UndoInfo::UNDO_COPY_AB:
    case UndoInfo::UNDO_COPY_BA:
        // A linked copy is inverted by its link flag alone. An unlinked copy A>B saves B's current
        // values, and B>A saves A's.
        out.abLinked = pm.isLinked();
        if (! out.abLinked)
        {
            const auto& state = step.op == UndoInfo::UNDO_COPY_AB ? pm.getStateB() : pm.getStateA();
            out.values.resize ((size_t) numParams());
            for (int i = 0; i < numParams(); ++i)
                out.values[(size_t) i] = state.getValue (i);
            out.stringValues = state.stringValues;
        }
        break;
    case UndoInfo::UNDO_RENAME_PRESET:
        out.name = pm.getPresetName (pm.getCurrentPreset());
        break;
    case UndoInfo::UNDO_PARAMETERS:
        // Only the parameters the step lists are captured.
        for (const auto& entry : step.paramValues)
            out.paramValues[entry.first] = pm[entry.first]->getNormalizedValue();
        break;
    case UndoInfo::UNDO_STRING_PARAMETERS:
    {
        const auto current = pm.getStringParameters();
        for (const auto& entry : step.stringValues)
        {
            const auto it = current.find (entry.first);
            // A name absent now is kept as empty, so applying the inverse removes it again.
            out.stringValues[entry.first] = it != current.end() ? it->second : juce::String();
        }
        break;
    }
    case UndoInfo::UNDO_ADD_BAND:
    case UndoInfo::UNDO_REMOVE_BAND:
        // The kinds swap: the inverse of an add is a remove of the same band, and vice versa.
        out.op = step.op == UndoInfo::UNDO_ADD_BAND ? UndoInfo::UNDO_REMOVE_BAND : UndoInfo::UNDO_ADD_BAND;
        out.presetIndex = step.presetIndex;
        out.paramValues = step.paramValues;
        break;
    default:
        break;
    }
}

void UberParamManager::loadStateFromUndoEntry (const UndoInfo::UndoEntry& step)
{
    auto& pm = *paramManager;
    // The current preset's name comes back unless the Default slot was never left.
    const auto restoreName = [&pm, &step]
    {
        const int current = pm.getCurrentPreset();
        if (current != 0 || pm.isPresetSelected())
            pm.setPresetName (current, step.name);
    };
    // A copy is undone into the live values when the overwritten side is active, else into that side.
    const auto restoreCopiedState = [this, &pm, &step] (bool sideB)
    {
        pm.setLinked (step.abLinked);
        if (step.abLinked)
            return;
        if (pm.isBActive() == sideB)
        {
            setLiveValues (step.values);
            pm.setStringParameters (step.stringValues);
            return;
        }
        auto& state = pm.getState (sideB);
        for (int i = 0; i < numParams(); ++i)
            state.setLogicalValue (i, i < (int) step.values.size() ? step.values[(size_t) i] : 0.0, true);
        state.stringValues = step.stringValues;
    };

    switch (step.op)
    {
    case UndoInfo::UNDO_PARAMETER:
        pm[step.paramIndex]->setNormalizedValue (step.value, true, MASK_FROM_UI);
        break;
    case UndoInfo::UNDO_PRESET:
        pm.setCurrentPreset (step.presetIndex, true);
        break;
    case UndoInfo::UNDO_RESET_PRESET:
        setLiveValues (step.values);
        restoreName();
        pm.setStringParameters (step.stringValues);
        break;
    case UndoInfo::UNDO_SET_AB:
        pm.setAB (step.isB);
        break;
    case UndoInfo::UNDO_COPY_AB:
        restoreCopiedState (true);
        break;
    case UndoInfo::UNDO_COPY_BA:
        restoreCopiedState (false);
        break;
    case UndoInfo::UNDO_RENAME_PRESET:
        restoreName();
        break;
    case UndoInfo::UNDO_PARAMETERS:
        applyParameterValues (step.paramValues);
        break;
    case UndoInfo::UNDO_STRING_PARAMETERS:
        pm.setStringParameters (step.stringValues);
        // An empty recorded value stands for a string value that did not exist before.
        for (const auto& [name, value] : step.stringValues)
            if (value.isEmpty())
                pm.removeStringParameter (name);
        break;
    case UndoInfo::UNDO_ADD_BAND:
        // The last band is removed; the index stored in the step is not used here.
        pm.removeLastBand();
        break;
    case UndoInfo::UNDO_REMOVE_BAND:
        // A band is re-added and its captured values are written back by parameter id.
        pm.addDynamicBand();
        applyParameterValues (step.paramValues);
        break;
    default:
        break;
    }
}

bool UberParamManager::undo()
{
    const juce::ScopedLock sl (lock);
    UndoInfo::UndoEntry step;
    // With undo disabled or an empty list, nothing changes and false is returned.
    if (! undoEnabled || ! undoInfo.peekUndoEntry (step))
        return false;

    UndoInfo::UndoEntry inverse;
    // The inverse must be captured before the step is applied, or it would hold the restored
    // values.
    saveStateToUndoEntry (inverse, step);
    loadStateFromUndoEntry (step);
    undoInfo.applyUndo (inverse);

    refreshFlags();
    undoChanged = true;
    setParamChangeFlags (UNDO_FROM_UI, -1);
    return true;
}

bool UberParamManager::redo()
{
    const juce::ScopedLock sl (lock);
    UndoInfo::UndoEntry step;
    if (! undoEnabled || ! undoInfo.peekRedoEntry (step))
        return false;

    UndoInfo::UndoEntry inverse;
    saveStateToUndoEntry (inverse, step);
    loadStateFromUndoEntry (step);
    undoInfo.applyRedo (inverse);

    refreshFlags();
    undoChanged = true;
    setParamChangeFlags (REDO_FROM_UI, -1);
    return true;
}

juce::String UberParamManager::undoEntryToText (const UndoInfo::UndoEntry& step, bool) const
{
    const auto& pm = *paramManager;
    // Formats the value as the parameter's text, followed by its unit label when it has one.
    const auto valueText = [&pm] (int index, float value)
    {
        const auto* p = pm[index];
        const auto label = p->getLabel();
        return p->normalizedToText (value) + (label.isNotEmpty() ? " " + label : juce::String());
    };
    const auto quoted = [] (const juce::String& s) { return QUOTE + s + QUOTE; };

    switch (step.op)
    {
    case UndoInfo::UNDO_PARAMETER:
        return "Change " + quoted (pm[step.paramIndex]->getName()) + " parameter value back to " +
               valueText (step.paramIndex, step.value);
    case UndoInfo::UNDO_PRESET:
        return "Change the current preset back to " + quoted (pm.getPresetName (step.presetIndex));
    case UndoInfo::UNDO_RESET_PRESET:
        return "Restore " + quoted (step.name) + " preset values";
    case UndoInfo::UNDO_SET_AB:
        return juce::String ("Restore A/B back to ") + (step.isB ? "B" : "A");
    case UndoInfo::UNDO_COPY_AB:
        return step.abLinked ? "Revert A>B to initial state" : "Restore overwritten values by copy A>B operation";
    case UndoInfo::UNDO_COPY_BA:
        return step.abLinked ? "Revert B>A to initial state" : "Restore overwritten values by copy B>A operation";
    case UndoInfo::UNDO_RENAME_PRESET:
        return "Restore the preset name back to " + quoted (step.name);
    case UndoInfo::UNDO_PARAMETERS:
    {
        juce::String text ("Change ");
        int listed = 0;
        for (const auto& [index, value] : step.paramValues)
        {
            if (listed > 0)
                text << " and ";
            text << quoted (pm[index]->getName()) << " to " << valueText (index, value);
            // Entries run in index order; with eight changed parameters the first six are listed
            // and " <...>" is appended.
            if (++listed == MAX_LISTED_PARAMETERS)
                return text + MORE;
        }
        return text;
    }
    case UndoInfo::UNDO_STRING_PARAMETERS:
    {
        juce::String text;
        int listed = 0;
        for (const auto& [name, value] : step.stringValues)
        {
            const bool first = listed == 0;
            if (value.isNotEmpty())
            {
                // A 20-character value is shown as its first 16 characters followed by "...".
                const auto shown = value.length() > MAX_SHOWN_STRING_LENGTH
                                       ? value.substring (0, MAX_SHOWN_STRING_LENGTH + 1) + "..."
                                       : value;
                text << (first ? "Set " : " and set ") << quoted (name) << " parameter value back to "
                     << quoted (shown);
            }
            else
            {
                text << (first ? "Remove " : " and remove ") << quoted (name) << " parameter value";
            }
            if (++listed == MAX_LISTED_STRINGS)
                return text + MORE;
        }
        return text;
    }
    case UndoInfo::UNDO_ADD_BAND:
        // presetIndex holds the band index, shown 1-based: band 0 reads as "band 1".
        return "Remove dynamic band " + juce::String (step.presetIndex + 1);
    case UndoInfo::UNDO_REMOVE_BAND:
        return "Restore dynamic band " + juce::String (step.presetIndex + 1);
    default:
        return {};
    }
}

juce::String UberParamManager::getUndoItemText (int i) const
{
    const juce::ScopedLock sl (lock);
    if (i < 0 || i >= undoInfo.getUndoItemsCount())
        return {};
    // The second argument is ignored by undoEntryToText, so undo and redo items read alike.
    return undoEntryToText (undoInfo.getUndoItem (i), true);
}

juce::String UberParamManager::getRedoItemText (int i) const
{
    const juce::ScopedLock sl (lock);
    if (i < 0 || i >= undoInfo.getRedoItemsCount())
        return {};
    return undoEntryToText (undoInfo.getRedoItem (i), false);
}
