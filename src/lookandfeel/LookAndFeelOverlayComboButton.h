#pragma once

#include "lookandfeel/LookAndFeelOverlay.h"

/** A text button drawn like a combo box: left-aligned text and a down arrow. Message thread. */
class LookAndFeelOverlayComboButton : public LookAndFeelOverlay
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
};
