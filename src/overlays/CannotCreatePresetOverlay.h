#pragma once

#include "overlays/WindowOverlay.h"

/** Tells the user that every user-preset slot is taken; "Ok" only closes. */
class CannotCreatePresetOverlay : public WindowOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& title);
    ~CannotCreatePresetOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    juce::TextButton okButton{"Ok"};

protected:
    juce::Point<float> getDesignSize() const override { return {320.5f, 110.5f}; }
};
