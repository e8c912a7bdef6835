/*
 * Declares the revert-default-preset question: public confirm and cancel buttons, a reset with
 * nothing to clear, and a fixed design size that is scaled on construction and on every scale
 * change.
 */
#pragma once

#include "overlays/WindowOverlay.h"

/** Asks before the stored default preset goes back to the factory values. */
class RevertDefaultPresetOverlay : public WindowOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& title);
    ~RevertDefaultPresetOverlay() override;

    void reset() {}
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    juce::TextButton confirmButton{"Yes, Delete"};
    juce::TextButton cancelButton{"Cancel"};

protected:
    /* Unscaled size; applyDesignSize multiplies it by the current scale. */
    juce::Point<float> getDesignSize() const override { return {360.5f, 140.5f}; }
};
