/*
 * Adds and removes dynamic bands and sets string parameter values on the wrapped parameter
 * manager, all under the instance lock. Each change is recorded as an undo step before or after it
 * is applied. The code then refreshes the A/B-equality and user-changed flags and raises a change
 * flag for listeners. A string edit from the UI that follows a string-edit step within the glue
 * time is merged into that step instead of pushing a new one.
 */
#include "params/UberParamManager.h"

bool UberParamManager::addNewDynamicBand (int& band)
{
    const juce::ScopedLock sl (lock);
    const int count = paramManager->getNumBands();
    // One band below maxBands is kept free: with maxBands 16, a count of 15 already refuses.
    if (count >= BandsParamList::maxBands - 1)
        return false;
    paramManager->addDynamicBand();
    // Without a band template nothing was added, and there is nothing to report as done.
    if (paramManager->getNumBands() == count)
        return false;

    // Bands are appended, so the new band's index is the old count; the step keeps it in
    // presetIndex for the undo text and the inverse step.
    band = count;
    auto step = newStep (UndoInfo::UNDO_ADD_BAND);
    step.presetIndex = band;
    recordStep (step);
    abEqual = paramManager->isABEqual();
    changedByUser = true;
    setParamChangeFlags (ADD_DYNAMIC_BAND, -1);
    return true;
}

bool UberParamManager::removeLastDynamicBand()
{
    const juce::ScopedLock sl (lock);
    const int count = paramManager->getNumBands();
    // Only bands above the static ones can go; count - 1 is the index of the last band, which must
    // not be a static one.
    if (count == 0 || count - 1 < paramManager->getNumStaticBands())
        return false;

    const int band = count - 1;
    auto step = newStep (UndoInfo::UNDO_REMOVE_BAND);
    step.presetIndex = band;
    for (int key : paramManager->getBandTemplateKeys())
    {
        // Band parameter ids are laid out per band: band 2 with template key 3 is firstBandId + 2
        // * bandIdStride + 3.
        const int id = BandsParamList::firstBandId + band * BandsParamList::bandIdStride + key;
        step.paramValues[id] = (*paramManager)[id]->getNormalizedValue();
    }
    // The values are read while the band still exists, so undo can re-add the band and put them
    // back.
    recordStep (step);

    paramManager->removeLastBand();
    abEqual = paramManager->isABEqual();
    changedByUser = true;
    setParamChangeFlags (DEL_DYNAMIC_BAND, -1);
    return true;
}

void UberParamManager::setStringValuesList (const std::map<juce::String, juce::String>& texts, bool fromUI)
{
    const juce::ScopedLock sl (lock);
    const auto current = paramManager->getStringParameters();
    // Only names whose text changes are kept, each with its old text; a name that did not exist is
    // kept as an empty string, which undo turns back into a removal.
    std::map<juce::String, juce::String> previous;
    for (const auto& [name, text] : texts)
    {
        const auto it = current.find (name);
        const auto before = it != current.end() ? it->second : juce::String();
        if (before != text)
            previous[name] = before;
    }
    // A call that changes nothing records no step and raises no flag.
    if (previous.empty())
        return;

    paramManager->setStringParameters (texts);
    if (fromUI)
    {
        if (undoEnabled)
        {
            // Glue applies only when the newest undo step is a string edit made within
            // GLUE_TIME_MS of now.
            const bool glue = undoInfo.canUndo() && undoInfo.getUndoItem (0).op == UndoInfo::UNDO_STRING_PARAMETERS &&
                              undoInfo.now() - undoInfo.getUndoItem (0).timestamp <= UndoInfo::GLUE_TIME_MS;
            if (glue)
            {
                // The history gains no new step here, so undoChanged is left as it is.
                undoInfo.glueChangeStringParameters (previous);
            }
            else
            {
                undoInfo.pushChangeStringParameters (previous);
                undoChanged = true;
            }
        }
        setParamChangeFlags (FROM_UI, -1);
    }
    else
    {
        // Host string edits are applied but never recorded for undo.
        setParamChangeFlags (FROM_HOST, -1);
    }
    abEqual = false;
    changedByUser = true;
}

void UberParamManager::setStringValue (const juce::String& name, const juce::String& text, bool fromUI)
{
    // A single value goes through the list path as a one-entry map, so it gets the same undo and
    // glue handling.
    setStringValuesList ({{name, text}}, fromUI);
}
