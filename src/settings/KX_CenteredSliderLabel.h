#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value box of the settings dialog's sliders: a typed value stays centred like the value
    shown. Message thread only. */
class KX_CenteredSliderLabel : public juce::Label
{
public:
    void editorShown (juce::TextEditor* editor) override;
};
