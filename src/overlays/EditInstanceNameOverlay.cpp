#include "overlays/EditInstanceNameOverlay.h"

#include "overlays/NameField.h"
#include "overlays/OverlayButtons.h"
#include "processor/QuillonAudioProcessor.h"

using namespace orvel::overlays;

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& title, QuillonAudioProcessor* p)
    : WindowOverlay (title), processor (p)
{
    restrictToNameCharacters (nameEditor);
    nameEditor.addListener (this);
    // Notified, so the button is checked once against this instance's own name.
    if (processor != nullptr)
        nameEditor.setText (processor->getInstanceName(), true);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (nameEditor);
    addDialogButtons (*this, overlayLookAndFeel, {&confirmButton, &cancelButton});
    applyDesignSize (*this, getDesignSize());
}

EditInstanceNameOverlay::~EditInstanceNameOverlay()
{
    releaseDialogButtons ({&confirmButton, &cancelButton});
    nameEditor.setLookAndFeel (nullptr);
}

void EditInstanceNameOverlay::reset()
{
    confirmButton.setEnabled (false);
    nameEditor.setText ({}, false);
}

void EditInstanceNameOverlay::textEditorTextChanged (juce::TextEditor&)
{
    // The rename takes the trimmed text, so that is what must be a new name: spaces alone would
    // give the instance no name, a trailing one another instance's name.
    const auto name = nameEditor.getText().trim();
    confirmButton.setEnabled (name.isNotEmpty() && processor != nullptr && processor->isInstanceNameUnique (name));
}

void EditInstanceNameOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (confirmButton.isEnabled())
        changeName();
}

void EditInstanceNameOverlay::changeName()
{
    if (processor != nullptr)
        processor->setInstanceName (nameEditor.getText().trim(), false);
    sendActionMessage ("editInstanceNamerOverlay_rename");
    sendChangeMessage();
}

void EditInstanceNameOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        changeName();
    else if (button == &cancelButton)
        sendChangeMessage();
}

void EditInstanceNameOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    paintNameDialog (*this, g, "Rename this specific plugin instance.", "Instance name:");
}

void EditInstanceNameOverlay::resized()
{
    WindowOverlay::resized();
    layoutNameDialog (*this, nameEditor, confirmButton, cancelButton);
    overlayLookAndFeel.scale = scale;
    setNameFont (nameEditor, scale);
}

void EditInstanceNameOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // Unlike the preset dialogs, the name already in the field takes the new size too.
    nameEditor.applyFontToAllText (FontManager::getRegularFont (14.0f * scale, false));
    applyDesignSize (*this, getDesignSize());
}
