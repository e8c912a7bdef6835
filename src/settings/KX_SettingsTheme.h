#pragma once

#include "editor/KX_Palette.h"

#include <juce_graphics/juce_graphics.h>

/** The six colours of the settings dialog. A plain value; the dialog makes one from the current
    colour theme each time it is built. */
struct KX_SettingsTheme
{
    juce::Colour background = KX::BG;
    juce::Colour panel = background.brighter (0.08f);
    juce::Colour text = juce::Colours::white;
    juce::Colour label{0xffbbbabbu};
    juce::Colour accent{0xffffcc00u};
    juce::Colour outline{0xff404040u};
};
