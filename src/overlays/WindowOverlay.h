#pragma once

#include "overlays/AbstractOverlay.h"

/** A framed dialog content: light background with a shaded top edge and the layout metrics the
    dialogs place their texts and buttons by. The title goes to the dialog window's title bar. */
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& title);

    /** Rescales and re-lays out when changed; the button and symbol styles always follow. */
    void setScale (float newScale) override;

    virtual void drawWindowBackground (juce::Graphics& g, const juce::String& title);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button*) override {}

    const juce::String& getTitle() const noexcept { return title; }

    int windowWidth = 0, windowHeight = 0;
    int insetX = 0, insetY = 0;
    int margin = 0;
    int contentWidth = 0;
    int contentX = 0;
    int contentY = 0;

protected:
    /** The dialog's design size before scaling; each dialog names its own. */
    virtual juce::Point<float> getDesignSize() const { return {420.5f, 200.5f}; }

    juce::String title;
};
