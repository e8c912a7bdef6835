#pragma once

#include "lookandfeel/LookAndFeelToolbar.h"

/** The state-B toggle: "B" bright, "A" dimmed. */
class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};
