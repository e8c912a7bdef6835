/*
 * Hands out sized Open Sans fonts. Each typeface is created once, from font data embedded in the
 * binary, on the first call to its getter, and every later call shares it.
 */
#include "settings/KX_Fonts.h"

#include "BinaryData.h"

namespace
{
// The one place that turns a typeface into a sized font; JUCE 8 spells this with FontOptions.
juce::Font sized (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (typeface).withHeight (height);
}
} // namespace

juce::Font KX_Fonts::getRegular (float height)
{
    // A function-local static, so its initialisation runs exactly once, even when first calls
    // arrive on several threads at the same time.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::opensansregularwebfont_ttf, (size_t) BinaryData::opensansregularwebfont_ttfSize);
    return sized (face, height);
}

juce::Font KX_Fonts::getBold (float height)
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::opensanssemiboldwebfont_ttf, (size_t) BinaryData::opensanssemiboldwebfont_ttfSize);
    return sized (face, height);
}

juce::Font KX_Fonts::getItalic (float height)
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        BinaryData::opensansitalicwebfont_ttf, (size_t) BinaryData::opensansitalicwebfont_ttfSize);
    return sized (face, height);
}
