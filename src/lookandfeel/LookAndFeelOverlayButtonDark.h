#pragma once

#include "lookandfeel/ScalableLookAndFeel.h"

/** Faceless text buttons with bold text in the button's own on and off colours. Message thread. */
class LookAndFeelOverlayButtonDark : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButtonDark();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    using juce::LookAndFeel_V4::getTextButtonFont;
    /** The bold typeface at 14 × scale. */
    virtual juce::Font getTextButtonFont (juce::TextButton&);

private:
    // Held for an image the style may show; nothing assigns it.
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> image;
};
