/*
 * Saves and restores the full state, including the undo history, to XML under the STATE_ROOT_TAG
 * root. It also copies and pastes the active values. Loading and pasting reject elements with
 * another tag before taking the lock. A paste records a reset step first, so it can be undone.
 */
#include "params/UberParamManager.h"

namespace
{
const char* const UNDO_TAG = "undo";
}

const char* const UberParamManager::STATE_ROOT_TAG = "Orvel";

void UberParamManager::saveState (juce::XmlElement& root)
{
    const juce::ScopedLock sl (lock);
    paramManager->saveState (root);
    // The history is written into the same root element after the parameter state.
    undoInfo.saveToXml (root);
}

bool UberParamManager::loadState (const juce::XmlElement& root)
{
    if (! root.hasTagName (STATE_ROOT_TAG))
        return false;

    const juce::ScopedLock sl (lock);
    paramManager->loadState (root);
    if (undoEnabled)
    {
        // A restored history takes the place of the present one, so restoring the same state
        // twice does not list its steps twice.
        if (root.getChildByName (UNDO_TAG) != nullptr)
            clearHistory();
        undoInfo.loadFromXml (root, paramManager->getNumPresets());
        undoChanged = true;
    }
    refreshFlags();
    setParamChangeFlags (LOAD_STATE, -1);
    return true;
}

void UberParamManager::getStateForCopy (juce::XmlElement& element) const
{
    const juce::ScopedLock sl (lock);
    paramManager->saveActiveValues (element, false);
}

bool UberParamManager::setStateFromPaste (const juce::XmlElement& element, bool respectKeep)
{
    if (! element.hasTagName (STATE_ROOT_TAG))
        return false;

    const juce::ScopedLock sl (lock);
    recordResetPreset();
    paramManager->loadActiveValues (element, respectKeep);
    refreshFlags();
    setParamChangeFlags (PASTE_STATE, -1);
    return true;
}

void UberParamManager::clearHistory()
{
    // Pops as many entries as there are undo and redo items together; loadState calls it under the
    // lock.
    for (int n = undoInfo.getUndoItemsCount() + undoInfo.getRedoItemsCount(); n > 0; --n)
        undoInfo.popUndoEntry();
}
