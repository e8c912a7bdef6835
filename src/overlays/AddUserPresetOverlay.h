#pragma once

#include "overlays/WindowOverlay.h"
#include "panel/BetterTextEditor.h"

class UberParamManager;

/** Asks for the name of a new global user preset. It only checks and keeps the name: the editor
    reads `presetName` while it handles the action and stores the preset itself. */
class AddUserPresetOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    AddUserPresetOverlay (const juce::String& title, UberParamManager* paramManager);
    ~AddUserPresetOverlay() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Back to the opening state: empty field and name, confirm disabled. */
    void reset();
    /** Puts a name into the field without re-checking it. */
    void setSuggestedPresetName (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    BetterTextEditor nameEditor{"presetNameEditor"};
    juce::TextButton confirmButton{"Create preset"};
    juce::TextButton cancelButton{"Cancel"};
    juce::String presetName;
    juce::String actionPrefix{"addUserPresetOverlay_"};
    UberParamManager* paramManager = nullptr;

protected:
    juce::Point<float> getDesignSize() const override { return {360.5f, 140.5f}; }
    void confirm();
};
