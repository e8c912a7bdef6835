#pragma once

#include "editor/KX_Palette.h"
#include "editor/KX_Theme.h"
#include "editor/OrvelColor.h"

/** The factory of the product's ten colour themes, each a pure function of the palette. */
class Themes
{
public:
    static KX_Theme<OrvelColor> createClassic();
    static KX_Theme<OrvelColor> createFireAndIce();
    static KX_Theme<OrvelColor> createClean();
    static KX_Theme<OrvelColor> createNordic();
    static KX_Theme<OrvelColor> createKelvic();
    static KX_Theme<OrvelColor> createMetal();
    static KX_Theme<OrvelColor> createRetro();
    static KX_Theme<OrvelColor> createMidnight();
    static KX_Theme<OrvelColor> createForest();
    static KX_Theme<OrvelColor> createCopper();

    /** The theme whose name equals themeName exactly; any other name, the empty one included,
        gives Classic. */
    static KX_Theme<OrvelColor> createByName (const juce::String& themeName);
};

/** The process-wide current theme: Classic from the module's load on, then overwritten in place
    (never reallocated) on the message thread whenever an editor applies a theme. */
extern KX_Theme<OrvelColor> COLORS;
