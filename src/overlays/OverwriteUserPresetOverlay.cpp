/*
 * Reuses the add-user-preset dialog to overwrite the current user preset, optionally under a new
 * name. It swaps in its own action prefix and button text, fills the name field with the current
 * name, and checks the typed name on each edit. Confirm is enabled only for a non-empty name that
 * is either free or the current preset's own name.
 */
#include "overlays/OverwriteUserPresetOverlay.h"

#include "overlays/NameField.h"
#include "overlays/OverlayButtons.h"
#include "params/UberParamManager.h"

using namespace orvel::overlays;

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& title, UberParamManager* manager)
    : AddUserPresetOverlay (title, manager)
{
    actionPrefix = "overwriteUserPresetOverlay_";
    confirmButton.setButtonText ("Overwrite preset");
    applyDesignSize (*this, getDesignSize());
}

void OverwriteUserPresetOverlay::reset (const juce::String& currentName)
{
    confirmButton.setEnabled (false);
    presetName = currentName;
    // Passing false sends no change notification, so the edit check does not run here; confirm is
    // enabled explicitly on the next line.
    nameEditor.setText (currentName, false);
    confirmButton.setEnabled (true);
}

void OverwriteUserPresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    // Surrounding spaces are ignored, so "  Bass " is checked as "Bass".
    const auto name = nameEditor.getText().trim();
    const bool free = paramManager != nullptr && ! paramManager->isPresetNameTaken (name, true);
    const bool current = paramManager != nullptr && name == paramManager->getCurrentPresetName();
    // For example, the name of another stored preset leaves confirm disabled, while the current
    // preset's own name passes even though it is taken. Without a manager, no name passes.
    confirmButton.setEnabled (name.isNotEmpty() && (free || current));
}

void OverwriteUserPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    paintNameDialog (*this, g, "You are about to overwrite the user preset.", "New preset name:");
}
