#pragma once

#include <juce_graphics/juce_graphics.h>

/** Renders the product's assets to PNG files for review by eye: every asset in every stack,
    normal and bypassed, knobs at several values, in one theme and UI scale; plus a contact
    sheet of all of them and a preview of the panel (background with the panel assets at their
    layout rectangles). Message thread only; allocates freely. */
class AssetRenderer
{
public:
    struct Options
    {
        juce::String theme{"Classic"};
        float scale = 1.0f;
        juce::File outputDir;
    };

    /** Writes the PNG files into options.outputDir (created if needed) and lists their names in
        written. Fails for an unknown theme, a scale outside (0, 4] or a file that cannot be
        written. */
    static juce::Result renderAll (const Options& options, juce::StringArray& written);

    /** The knob values rendered, as proportions of the rotary range. */
    static constexpr float knobValues[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
};
