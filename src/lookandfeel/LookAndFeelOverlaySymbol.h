#pragma once

#include "lookandfeel/LookAndFeelOverlay.h"

/** Text and toggle buttons whose text is one glyph of the icon font. Message thread. */
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};
