/*
 * Runs the new-preset name dialog. Each edit of the field checks the trimmed name against the
 * parameter manager, and confirm is enabled only for a non-empty name that is not taken.
 * Confirming, by the button or by Return, stores the trimmed name in presetName, then sends the
 * add action followed by the close request. Cancel sends only the close request. Layout, painting
 * and the field's font come from the shared name-dialog helpers at the current scale.
 */
#include "overlays/AddUserPresetOverlay.h"

#include "overlays/NameField.h"
#include "overlays/OverlayButtons.h"
#include "params/UberParamManager.h"

using namespace orvel::overlays;

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& title, UberParamManager* manager)
    : WindowOverlay (title), paramManager (manager)
{
    // Typing is limited to name characters before the listener is attached.
    restrictToNameCharacters (nameEditor);
    nameEditor.addListener (this);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (nameEditor);
    addDialogButtons (*this, overlayLookAndFeel, {&confirmButton, &cancelButton});
    // Confirm stays disabled until a text change finds an acceptable name.
    confirmButton.setEnabled (false);
    applyDesignSize (*this, getDesignSize());
}

AddUserPresetOverlay::~AddUserPresetOverlay()
{
    releaseDialogButtons ({&confirmButton, &cancelButton});
    nameEditor.setLookAndFeel (nullptr);
}

void AddUserPresetOverlay::reset()
{
    confirmButton.setEnabled (false);
    presetName.clear();
    nameEditor.setText ({}, false);
}

void AddUserPresetOverlay::setSuggestedPresetName (const juce::String& name)
{
    // Passing false sends no change message, so textEditorTextChanged does not run. After a reset,
    // confirm therefore stays disabled until the user edits the name.
    nameEditor.setText (name, false);
}

void AddUserPresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    const auto name = nameEditor.getText().trim();
    // Trimming means "  Bass " is checked as "Bass". Without a paramManager, confirm stays
    // disabled whatever is typed.
    confirmButton.setEnabled (name.isNotEmpty() && paramManager != nullptr &&
                              ! paramManager->isPresetNameTaken (name, true));
}

void AddUserPresetOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return only confirms what the button would accept, so it cannot create a preset with an
    // empty or taken name.
    if (confirmButton.isEnabled())
        confirm();
}

void AddUserPresetOverlay::confirm()
{
    presetName = nameEditor.getText().trim();
    // The owner reads presetName while it handles this action, which arrives before the close
    // request.
    sendActionMessage (actionPrefix + "add");
    sendChangeMessage();
}

void AddUserPresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        confirm();
    else if (button == &cancelButton)
        sendChangeMessage();
}

void AddUserPresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    paintNameDialog (*this, g, "You are about to create a new global user preset.", "New preset name:");
}

void AddUserPresetOverlay::resized()
{
    WindowOverlay::resized();
    layoutNameDialog (*this, nameEditor, confirmButton, cancelButton);
    // The look-and-feel's scale is set after the layout, so the buttons' next paint uses the new
    // scale.
    overlayLookAndFeel.scale = scale;
    setNameFont (nameEditor, scale);
}

void AddUserPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // The base setScale has already re-laid out and repainted; the design size is then applied
    // again at the new scale.
    applyDesignSize (*this, getDesignSize());
}
