/*
 * Declares the delete question's overlay. Its public fields hold the preset to delete and the two
 * buttons, and its design size is 320.5 × 110.5 before scaling.
 */
#pragma once

#include "overlays/WindowOverlay.h"

/** Asks before the current user preset, named in the question, is deleted. */
class DeleteUserPresetOverlay : public WindowOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& title);
    ~DeleteUserPresetOverlay() override;

    void reset (int presetIndex, const juce::String& presetName);
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    /* Stays -1 until reset stores an index. */
    int presetIndex = -1;
    juce::String presetName;
    juce::TextButton confirmButton{"Yes, Delete"};
    juce::TextButton cancelButton{"Cancel"};

protected:
    juce::Point<float> getDesignSize() const override { return {320.5f, 110.5f}; }
};
