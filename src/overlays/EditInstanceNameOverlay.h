/*
 * Declares the instance rename dialog: a name field, confirm and cancel buttons and the processor
 * whose name they change, with confirm enabled only for a non-empty trimmed name the processor
 * reports unique.
 */
#pragma once

#include "overlays/WindowOverlay.h"
#include "panel/BetterTextEditor.h"

class QuillonAudioProcessor;

/** Renames this plug-in instance itself, then tells the editor. */
class EditInstanceNameOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    EditInstanceNameOverlay (const juce::String& title, QuillonAudioProcessor* processor);
    ~EditInstanceNameOverlay() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    void reset();
    void changeName();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    BetterTextEditor nameEditor;
    juce::TextButton confirmButton{"Rename Instance"};
    juce::TextButton cancelButton{"Cancel"};
    /* May be null; confirm then stays disabled and a rename changes nothing. */
    QuillonAudioProcessor* processor = nullptr;

protected:
    /* The dialog's unscaled size, which applyDesignSize scales at construction and on setScale. */
    juce::Point<float> getDesignSize() const override { return {360.5f, 140.5f}; }
};
