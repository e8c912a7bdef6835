#pragma once

#include "lookandfeel/LookAndFeelOverlay.h"

/** Tick boxes drawn as a rounded button face with a check-mark glyph. Message thread. */
class LookAndFeelOverlayCheckbox : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlayCheckbox();

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
};
