#pragma once

#include "overlays/AbstractOverlay.h"

/** A coloured one-line strip across the top of the editor. A click on the text sends the action
    string (or closes the banner when it has none); it may carry a close button and close itself
    after a time. The owner gives it bounds and scale and deletes it on the close request. */
class InfoBanner : public AbstractOverlay, public juce::Timer
{
public:
    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionString, bool closable,
                int autoHideMs);
    ~InfoBanner() override;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* b) override;
    void timerCallback() override;

    void startAnimation() {}

    juce::ToggleButton& getCloseButton() noexcept { return closeButton; }
    const juce::String& getText() const noexcept { return text; }

private:
    LookAndFeelOverlaySymbol closeLookAndFeel;
    juce::ToggleButton closeButton;
    juce::Colour colour;
    juce::String actionString;
    juce::String text;
};
