/*
 * Renders each GlimraBackground painter into a fresh image with renderWith and checks chosen
 * pixels. The large and small displays must match exactly, with a fixed bezel colour and a ring
 * that darkens toward the right. Edge alpha must scale with the final argument, and a half turn
 * must swap the light and dark halves of the rotated edge. The coloured panel must keep its base
 * hue, and the grey panel must stay opaque with a bright top at both tall and short heights.
 */
#include "lookandfeel/GlimraBackground.h"

#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

TEST (GlimraBackground, BothDisplaysAreIdenticalAndGraded)
{
    for (float scale : {1.0f, 1.25f})
    {
        const GlimraBackground painter (scale);
        const auto large = renderWith (160, 90, [&] (auto& g) { painter.drawLargeDisplay (g, {0, 0, 160, 90}); });
        const auto small = renderWith (160, 90, [&] (auto& g) { painter.drawDisplay (g, {0, 0, 160, 90}); });
        EXPECT_TRUE (samePixels (large, small));

        // The bezel position scales with the painter: lround(3) = 3 at scale 1 and lround(3.75) =
        // 4 at 1.25.
        const int bezel = (int) std::lround (3 * scale);
        EXPECT_EQ (large.getPixelAt (bezel, 45), juce::Colour (0xff090909));
        // The ring darkens toward the right edge.
        const int ringX = (int) std::lround (4 * scale);
        EXPECT_GT (large.getPixelAt (80, ringX).getBrightness(), large.getPixelAt (80, 45).getBrightness());
        // The right-side sample mirrors the left one, at x = 159 − ringX.
        EXPECT_GT (large.getPixelAt (ringX, 45).getBrightness(), large.getPixelAt (159 - ringX, 45).getBrightness());
    }
}

TEST (GlimraBackground, EdgesCarryTheirAlphaAndRotatedEdgeTurns)
{
    const juce::Rectangle<float> r (0, 0, 100, 100);
    const GlimraBackground painter (1.25f);
    // With an alpha of zero, even 10-pixel edges on all four sizes must leave nothing visible.
    EXPECT_TRUE (
        inkBounds (renderWith (100, 100, [&] (auto& g) { painter.drawEdges (g, r, 10, 10, 10, 10, 0.0f); }), isVisible)
            .isEmpty());
    // Only the third size is non-zero, and pixel (98, 50) falls inside it.
    const auto full = renderWith (100, 100, [&] (auto& g) { painter.drawEdges (g, r, 0, 0, 10, 0, 1.0f); });
    const auto half = renderWith (100, 100, [&] (auto& g) { painter.drawEdges (g, r, 0, 0, 10, 0, 0.5f); });
    EXPECT_EQ (full.getPixelAt (98, 50).getAlpha(), 0x36);
    // Halving the alpha argument halves the pixel alpha, from 0x36 (54) to 0x1b (27).
    EXPECT_EQ (half.getPixelAt (98, 50).getAlpha(), 0x1b);

    // Upright: light left of the centre line, dark right of it; turned half round the two swap.
    const auto upright = renderWith (100, 100, [&] (auto& g) { painter.drawRotatedEdge (g, r, 0.0f); });
    const auto turned = renderWith (100, 100, [&] (auto& g) { painter.drawRotatedEdge (g, r, 180.0f); });
    EXPECT_EQ (upright.getPixelAt (40, 50).getRed(), 255);
    EXPECT_EQ (upright.getPixelAt (60, 50).getRed(), 0);
    EXPECT_EQ (turned.getPixelAt (40, 50).getRed(), 0);
    EXPECT_EQ (turned.getPixelAt (60, 50).getRed(), 255);
    // The dark half is still painted with some opacity rather than left empty.
    EXPECT_GT (upright.getPixelAt (60, 50).getAlpha(), 0);
}

TEST (GlimraBackground, ColouredPanelKeepsTheBaseHueWithGlintAndShading)
{
    const juce::Colour base (0xff3a6e2a);
    for (float scale : {1.0f, 1.25f})
    {
        const GlimraBackground painter (scale);
        const auto image = renderWith (120, 200,
                                       [&] (auto& g) {
                                           painter.drawColouredPanel (g, {0, 0, 120, 200}, 4.0f, base);
                                       });
        const auto middle = image.getPixelAt (60, 100);
        EXPECT_EQ (middle.getAlpha(), 255);
        // The middle of the panel may drift from the base hue by at most 0.03, despite the glint
        // and shading on top.
        EXPECT_NEAR (middle.getHue(), base.getHue(), 0.03f);
        // The top of the panel is brighter than the bottom.
        EXPECT_GT (image.getPixelAt (60, 20).getBrightness(), image.getPixelAt (60, 190).getBrightness());
        // The bevel ring: lighter along the left edge than along the right one.
        EXPECT_GT (image.getPixelAt (0, 100).getBrightness(), image.getPixelAt (119, 100).getBrightness());
    }
}

TEST (GlimraBackground, GreyPanelHasABrightTopEdgeAtEveryHeight)
{
    // Heights 300 and 20 both need a brighter top row than bottom row.
    for (int h : {300, 20}) // the pixel-sized stops stay inside a short panel
    {
        const GlimraBackground painter (1.0f);
        const auto image = renderWith (60, h,
                                       [&] (auto& g) {
                                           painter.drawGreyPanel (g, {0, 0, 60, (float) h}, 0.0f);
                                       });
        EXPECT_GT (image.getPixelAt (30, 0).getBrightness(), image.getPixelAt (30, h - 1).getBrightness()) << h;
        // The middle row must be fully opaque at either height.
        EXPECT_EQ (image.getPixelAt (30, h / 2).getAlpha(), 255);
    }
}
