#pragma once

#include "lookandfeel/ScalableLookAndFeel.h"

/** Faceless text buttons, navigation toggles and captions in bold embossed text on the light overlay
    background. Message thread. */
class LookAndFeelOverlayButton : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButton();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    using juce::LookAndFeel_V4::getTextButtonFont;
    /** The bold typeface at 14 × scale. */
    virtual juce::Font getTextButtonFont (juce::TextButton&);

    /** A label's embossed text in its border box, one line, never squeezed; nothing but the background
        while it is being edited. Shared with the title style. */
    static void drawEmbossedLabel (juce::Graphics&, juce::Label&, const juce::Font&, juce::Colour textColour);
};
