#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip window: a tip shows only while the host is the foreground process, no
    mouse button is held and the component is not blocked by a modal one. The editor disables
    the window while another help display is shown. Message thread. */
class CustomToolTipWindow : public juce::TooltipWindow
{
public:
    static constexpr int DELAY_MS = 700;

    CustomToolTipWindow();

    juce::String getTipFor (juce::Component& component) override;

    /** Whether a tip may show at all; the product never clears it. */
    bool tipsAllowed = true;
};
