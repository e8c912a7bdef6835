#pragma once

#include "lookandfeel/LookAndFeelToolbar.h"

/** The state-A toggle: "A" bright, "B" dimmed. */
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};
