/*
 * Renders into blank images to check how the Drubel and Glimra backgrounds draw. Their right-edge
 * shadows draw nothing at zero or negative depth, and otherwise start at a painter-specific edge
 * and fade rightward. The olive panel gets an opaque face, a light top line, a dark bottom line
 * and an added gloss.
 */
#include "lookandfeel/DrubelBackground.h"
#include "lookandfeel/GlimraBackground.h"

#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

TEST (DrubelBackground, EdgeShadowsBulgeRightFromTheirEdgeOnlyWithDepth)
{
    const juce::Rectangle<float> r (20, 0, 60, 100);
    struct Case
    {
        const char* name;
        std::function<void (juce::Graphics&, float depth)> paint;
        int edgeX;
    };
    // The olive shadow starts at r's left x (20) and the coloured one at its right x (20 + 60 =
    // 80).
    const Case cases[] = {
        {"olive", [&] (auto& g, float d) { DrubelBackground (1.25f).drawRightEdgeShadow (g, r, d); }, 20},
        {"coloured", [&] (auto& g, float d) { GlimraBackground (1.25f).drawRightEdgeShadow (g, r, d); }, 80},
    };
    for (const auto& c : cases)
    {
        // A depth of zero or below must leave every pixel invisible, for both painters.
        for (float depth : {0.0f, -5.0f})
        {
            auto image = blankImage (140, 100);
            {
                juce::Graphics g (image);
                c.paint (g, depth);
            }
            EXPECT_TRUE (inkBounds (image, isVisible).isEmpty()) << c.name << " " << depth;
        }
        auto image = blankImage (140, 100);
        {
            juce::Graphics g (image);
            c.paint (g, 20.0f);
        }
        // The shadow starts at the edge; its doubled copy reaches twice as far (0.75 × 20 × 2).
        const auto ink = inkBounds (image, isVisible);
        EXPECT_EQ (ink.getX(), c.edgeX) << c.name;
        // This allows two pixels of slack either side of the expected 30-pixel reach.
        EXPECT_NEAR (ink.getRight() - c.edgeX, 30, 2) << c.name;
        // At the same row, the pixel 2 px from the edge must be more opaque than the one 20 px
        // out, so the shadow fades away from the edge.
        EXPECT_GT (image.getPixelAt (c.edgeX + 2, 55).getAlpha(), image.getPixelAt (c.edgeX + 20, 55).getAlpha());
    }
}

TEST (DrubelBackground, OlivePanelHasLinesBevelAndGloss)
{
    // Each check runs at two scales, so the drawing must hold up at 1.25 as well as at 1.
    for (float scale : {1.0f, 1.25f})
    {
        const DrubelBackground painter (scale);
        auto render = [&] (bool gloss)
        {
            auto image = blankImage (100, 200);
            juce::Graphics g (image);
            painter.drawPanel (g, {0, 0, 100, 200}, 0.0f, gloss);
            return image;
        };
        const auto plain = render (false), gloss = render (true);
        const auto face = plain.getPixelAt (50, 100);
        EXPECT_EQ (face.getAlpha(), 255);
        EXPECT_GT (face.getGreen(), face.getBlue()); // olive
        // A light line along the top, a dark one along the bottom.
        EXPECT_GT (plain.getPixelAt (50, 0).getBrightness(), plain.getPixelAt (50, 10).getBrightness());
        EXPECT_LT (plain.getPixelAt (50, 199).getBrightness(), plain.getPixelAt (50, 190).getBrightness());
        EXPECT_GT (gloss.getPixelAt (50, 40).getBrightness(), plain.getPixelAt (50, 40).getBrightness());
        // Row 150 is identical with and without gloss, so the gloss stops short of the lower part.
        EXPECT_EQ (gloss.getPixelAt (50, 150), plain.getPixelAt (50, 150));
    }
}
