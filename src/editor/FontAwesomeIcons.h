#pragma once

#include "FontAwesomeData.h"

#include <juce_graphics/juce_graphics.h>

/** The embedded icon font, shared by every user in the process. */
struct FontAwesomeIcons
{
    /** The icon typeface, made on the first call and kept until the process exits. Message thread. */
    static juce::Typeface::Ptr getTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            FontAwesomeData::FontAwesome_otf, (size_t) FontAwesomeData::FontAwesome_otfSize);
        return typeface;
    }

    /** Draws the glyph codePoint at the given height centred in area, in the context's current
        colour. A glyph larger than area is cut only by the context's clip, never dropped or
        replaced by an ellipsis. Message thread. */
    static void drawIcon (juce::Graphics& g, int codePoint, float height, juce::Rectangle<float> area)
    {
        const auto font = juce::Font (getTypeface()).withHeight (height);
        const auto text = juce::String::charToString ((juce::juce_wchar) codePoint);
        g.setFont (font);

        // drawText leaves out a glyph that does not fit its box, so the box grows around the same
        // centre until the glyph fits; the position is unchanged.
        const auto box =
            area.withSizeKeepingCentre (juce::jmax (area.getWidth(), font.getStringWidthFloat (text) + 2.0f),
                                        juce::jmax (area.getHeight(), font.getHeight()));
        g.drawText (text, box, juce::Justification::centred, false);
    }
};
