/*
 * Checks the icon drawer: a glyph larger than its target area is still drawn, centred, the
 * graphics context's clip cuts the glyph, and one typeface is shared by all callers. Drawings are
 * compared pixel by pixel on 40x40 images.
 */
#include "editor/FontAwesomeIcons.h"

#include <gtest/gtest.h>

namespace
{
juce::Image drawCog (juce::Rectangle<float> area)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    // Glyph 0xf013 is drawn at height 24, which is larger than the 10x10 area used by the tests.
    FontAwesomeIcons::drawIcon (g, 0xf013, 24.0f, area);
    return image;
}

int inkPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (FontAwesomeIcons, GlyphLargerThanItsAreaIsDrawnCentredNotDropped)
{
    const auto roomy = drawCog ({0.0f, 0.0f, 40.0f, 40.0f});
    // Both areas are centred on (20, 20), so centring the oversized glyph must give exactly the
    // same pixels as the roomy area.
    const auto tight = drawCog ({15.0f, 15.0f, 10.0f, 10.0f});
    // The ink count guards against two empty images comparing equal.
    ASSERT_GT (inkPixels (roomy), 50);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (roomy.getPixelAt (x, y), tight.getPixelAt (x, y)) << x << "," << y;
}

TEST (FontAwesomeIcons, GlyphIsCutByTheContextsClip)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // The clip keeps only the left half, columns 0 to 19.
        g.reduceClipRegion (0, 0, 20, 40);
        g.setColour (juce::Colours::black);
        FontAwesomeIcons::drawIcon (g, 0xf013, 24.0f, {15.0f, 15.0f, 10.0f, 10.0f});
    }
    const auto full = drawCog ({15.0f, 15.0f, 10.0f, 10.0f});
    int leftHalf = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            // Right of the clip nothing may be drawn, and left of it every pixel must match the
            // unclipped drawing.
            if (x >= 20)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
            else
                leftHalf += full.getPixelAt (x, y) == image.getPixelAt (x, y) ? 0 : 1;
        }
    EXPECT_EQ (leftHalf, 0);
}

TEST (FontAwesomeIcons, EveryCallerSharesOneTypeface)
{
    EXPECT_EQ (FontAwesomeIcons::getTypeface().get(), FontAwesomeIcons::getTypeface().get());
}
