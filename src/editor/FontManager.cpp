/*
 * Builds and hands out the embedded Open Sans fonts through a singleton that can be created again.
 * The first request creates the store, whose constructor loads all ten typefaces from the binary
 * resources and registers deleteInstance with the last-instance clean-up. Every static getter
 * reaches the store through store() and sizes a font from one of its typefaces. The icon font
 * bypasses the store and uses the icon typeface that FontAwesomeIcons keeps for the life of the
 * process.
 */
#include "editor/FontManager.h"

#include "BinaryData.h"
#include "editor/FontAwesomeIcons.h"
#include "processor/LastInstanceCleanup.h"

JUCE_IMPLEMENT_SINGLETON (FontManager)

namespace
{
FontManager::TypefacePtr makeTypeface (const char* data, int size)
{
    // The int size is cast to the size_t that the typeface loader takes.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// The one place that turns a typeface into a sized font; JUCE 8 spells this with FontOptions.
juce::Font makeFont (const FontManager::TypefacePtr& typeface, float height)
{
    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}

FontManager& store()
{
    // getInstance creates the store on first use, and creates it again after deleteInstance has
    // run.
    return *FontManager::getInstance();
}
} // namespace

FontManager::FontManager()
{
    // The holder's lock is held here; the clean-up list has its own lock and never calls back.
    LastInstanceCleanup::add (&FontManager::deleteInstance);

    using namespace BinaryData;
    extraBold = makeTypeface (opensansextraboldwebfont_ttf, opensansextraboldwebfont_ttfSize);
    extraBoldItalic = makeTypeface (opensansextrabolditalicwebfont_ttf, opensansextrabolditalicwebfont_ttfSize);
    bold = makeTypeface (opensansboldwebfont_ttf, opensansboldwebfont_ttfSize);
    boldItalic = makeTypeface (opensansbolditalicwebfont_ttf, opensansbolditalicwebfont_ttfSize);
    semiBold = makeTypeface (opensanssemiboldwebfont_ttf, opensanssemiboldwebfont_ttfSize);
    semiBoldItalic = makeTypeface (opensanssemibolditalicwebfont_ttf, opensanssemibolditalicwebfont_ttfSize);
    regular = makeTypeface (opensansregularwebfont_ttf, opensansregularwebfont_ttfSize);
    regularItalic = makeTypeface (opensansitalicwebfont_ttf, opensansitalicwebfont_ttfSize);
    light = makeTypeface (opensanslightwebfont_ttf, opensanslightwebfont_ttfSize);
    lightItalic = makeTypeface (opensanslightitalicwebfont_ttf, opensanslightitalicwebfont_ttfSize);
}

FontManager::~FontManager()
{
    // Resets the holder's pointer, so a later getInstance builds a new store instead of returning
    // this deleted one.
    clearSingletonInstance();
}

juce::Font FontManager::getLightFont (float height, bool italic)
{
    // italic picks the italic twin of the weight; each call returns a new Font built on the
    // store's typeface.
    return makeFont (store().getLightTypeFace (italic), height);
}

juce::Font FontManager::getRegularFont (float height, bool italic)
{
    return makeFont (store().getRegularTypeFace (italic), height);
}

juce::Font FontManager::getSemiBoldFont (float height, bool italic)
{
    return makeFont (store().getSemiBoldTypeFace (italic), height);
}

juce::Font FontManager::getBoldFont (float height, bool italic)
{
    return makeFont (store().getBoldTypeFace (italic), height);
}

juce::Font FontManager::getExtraBoldFont (float height, bool italic)
{
    return makeFont (store().getExtraBoldTypeFace (italic), height);
}

juce::Font FontManager::getIconFont (float height)
{
    return makeFont (FontAwesomeIcons::getTypeface(), height);
}
