#pragma once

#include "overlays/AddUserPresetOverlay.h"

/** Asks before the current user preset is overwritten, optionally under a new name. */
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& title, UberParamManager* paramManager);

    /** Opens with the current preset's name, which may be confirmed unchanged. */
    void reset (const juce::String& currentName);

    void textEditorTextChanged (juce::TextEditor&) override;
    void paint (juce::Graphics& g) override;
};
