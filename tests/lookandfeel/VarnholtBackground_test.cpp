#include "lookandfeel/VarnholtBackground.h"

#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

TEST (VarnholtBackground, EdgesBulgeInwardByTheirValueAndSkipZeroEdges)
{
    const juce::Rectangle<float> r (10, 10, 100, 60);
    for (float scale : {1.0f, 1.25f})
    {
        const VarnholtBackground painter (scale);
        EXPECT_TRUE (
            inkBounds (renderWith (120, 80, [&] (auto& g) { painter.drawEdges (g, r, 0, 0, -2, 0); }), isVisible)
                .isEmpty());

        // Only the top edge: one light bulge across the width, as deep as a cubic with both control
        // points 16 px inward reaches (three quarters of it).
        const auto top = renderWith (120, 80, [&] (auto& g) { painter.drawEdges (g, r, 0, 16, 0, 0); });
        const auto ink = inkBounds (top, isVisible);
        EXPECT_EQ (ink.getY(), 10);
        EXPECT_NEAR (ink.getHeight(), 12, 1);
        EXPECT_NEAR (ink.getWidth(), 100, 2);
        EXPECT_EQ (top.getPixelAt (60, 12).getRed(), 255); // light
        EXPECT_EQ (top.getPixelAt (60, 12).getAlpha(), 0x2b);

        // Right and bottom are dark, left is light at 90 %.
        const auto all = renderWith (120, 80, [&] (auto& g) { painter.drawEdges (g, r, 10, 0, 10, 10); });
        EXPECT_NEAR (all.getPixelAt (11, 40).getAlpha(), 0x2b * 0.9f, 1.0f);
        EXPECT_EQ (all.getPixelAt (108, 40).getRed(), 0);
        EXPECT_EQ (all.getPixelAt (108, 40).getAlpha(), 0x34);
        EXPECT_EQ (all.getPixelAt (60, 68).getAlpha(), 0x34);
    }
}

TEST (VarnholtBackground, BluePanelGlossChangesOnlyTheUpperPart)
{
    const juce::Rectangle<float> r (0, 0, 100, 200);
    for (float scale : {1.0f, 1.25f})
    {
        const VarnholtBackground painter (scale);
        const auto plain = renderWith (100, 200, [&] (auto& g) { painter.drawBluePanel (g, r, 6.0f, false); });
        const auto gloss = renderWith (100, 200, [&] (auto& g) { painter.drawBluePanel (g, r, 6.0f, true); });
        // Below the gloss only the face's extra top stop reshapes the gradient, by a shade.
        EXPECT_GT (gloss.getPixelAt (50, 40).getBrightness(), plain.getPixelAt (50, 40).getBrightness() + 0.03f);
        EXPECT_NEAR (gloss.getPixelAt (50, 160).getBrightness(), plain.getPixelAt (50, 160).getBrightness(), 0.01f);
        // The face runs from the blue down to 82 % of its brightness.
        EXPECT_NEAR (plain.getPixelAt (50, 100).getBlue(), (int) (0x80 * 0.91f), 3);
        // The bevel ring: a faint light left edge, a darker right edge.
        EXPECT_GT (plain.getPixelAt (0, 100).getBrightness(), plain.getPixelAt (99, 100).getBrightness());
    }
}

TEST (VarnholtBackground, DisplayBezelAndGlassRingSnapToPixels)
{
    // At 1.5 the bezel is inset by round (4.5) = 5 with corner 5, the glass by 6, and the ring's inner
    // edge by round (7.5) = 8 horizontally and round (7.2) = 7 vertically. At 1 by 3, 4, 5 and 5.
    struct Case
    {
        float scale;
        int bezel, glass, innerX, innerY;
    };
    for (auto c : {Case{1.5f, 5, 6, 8, 7}, Case{1.0f, 3, 4, 5, 5}})
    {
        const VarnholtBackground painter (c.scale);
        const auto image = renderWith (200, 120, [&] (auto& g) { painter.drawVarnholtDisplay (g, {0, 0, 200, 120}); });
        SCOPED_TRACE (c.scale);
        const int midY = 60;
        EXPECT_LT (image.getPixelAt (c.bezel - 1, midY).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (c.bezel, midY), juce::Colour (0xff000000));
        EXPECT_GT (image.getPixelAt (c.glass, midY).getRed(), 0);
        EXPECT_GT (image.getPixelAt (c.innerX - 1, midY).getRed(), 0);
        EXPECT_EQ (image.getPixelAt (c.innerX, midY), juce::Colour (0xff000000));
        // Below the inner top edge the glow fades smoothly; the ring adds a step just above it.
        const auto red = [&] (int y) { return image.getPixelAt (100, y).getRed(); };
        EXPECT_GT (red (c.innerY - 1) - red (c.innerY), red (c.innerY) - red (c.innerY + 1) + 3);
        // The bottom strip of the ring is brighter at the left than the clip leaves at the right.
        EXPECT_GT (image.getPixelAt (20, 120 - c.glass - 1).getRed(), image.getPixelAt (100, 60).getRed());
    }
}
