#pragma once

#include "lookandfeel/LookAndFeelOverlay.h"

/** A button that shows a rounded colour swatch in its on-text colour instead of text. Message thread. */
class LfColourComboButton : public LookAndFeelOverlay
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
