#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A look-and-feel whose buttons have no background: asset buttons draw their whole face
    themselves. One instance is shared by every KX_Button. */
class TransparentButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};
