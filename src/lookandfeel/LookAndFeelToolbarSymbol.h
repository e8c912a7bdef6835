#pragma once

#include "lookandfeel/LookAndFeelToolbar.h"

/** Toolbar buttons whose text is one glyph of the icon font. */
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};
