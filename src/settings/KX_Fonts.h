#pragma once

#include <juce_graphics/juce_graphics.h>

/** The Open Sans faces of the settings dialog and the help mode, each parsed once from the
    embedded font file on its first use and kept until the module is unloaded. Any thread (the
    first call is guarded by the static's own initialisation); asking for a font only shares the
    typeface and sets the height. */
struct KX_Fonts
{
    static juce::Font getRegular (float height);
    /** The semibold face; there is no heavier one here. */
    static juce::Font getBold (float height);
    static juce::Font getItalic (float height);
};
