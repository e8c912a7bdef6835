/*
 * Declares the default-preset overwrite question: a window overlay with public confirm and cancel
 * buttons, a reset that disables confirm, and a fixed design size.
 */
#pragma once

#include "overlays/WindowOverlay.h"

/** Asks before the current state replaces the stored default preset. */
class OverwriteDefaultPresetOverlay : public WindowOverlay, public juce::ChangeListener
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& title);
    ~OverwriteDefaultPresetOverlay() override;

    /* Change notifications are received and ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    void reset();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    juce::TextButton confirmButton{"Yes, overwrite"};
    juce::TextButton cancelButton{"Cancel"};

protected:
    /* Unscaled size; applyDesignSize multiplies it by the current scale. */
    juce::Point<float> getDesignSize() const override { return {330.5f, 140.5f}; }
};
