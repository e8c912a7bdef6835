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
};
