/*
 * Paints the coloured panel family. It builds its shapes with VarnholtBackground helpers at the
 * same scale and borrows the right-edge shadow from the olive family. Each method lays its layers
 * back to front in a fixed order, so each later fill lies over the earlier ones. No state is kept
 * between calls beyond the scale.
 */
#include "lookandfeel/GlimraBackground.h"

#include "lookandfeel/DrubelBackground.h"
#include "lookandfeel/VarnholtBackground.h"

using juce::Colour;
using juce::ColourGradient;
using juce::Path;
using Rect = juce::Rectangle<float>;

namespace
{
/** Adds a stop proportional to a pixel height, kept inside the gradient on short panels. */
void addStop (ColourGradient& gradient, double proportion, Colour colour)
{
    // The proportions come from pixel heights, so they pass 1 on short panels. On a 2-pixel panel,
    // 0.01 × 294 / 2 = 1.47, which is clamped to 1.
    gradient.addColour (juce::jlimit (0.0, 1.0, proportion), colour);
}
} // namespace

void GlimraBackground::drawEdges (juce::Graphics& g, Rect r, float left, float top, float right, float bottom,
                                  float alpha) const
{
    // Both the light and the dark edge colour are multiplied by alpha: 0 draws nothing visible and
    // 1 gives full strength.
    VarnholtBackground::drawEdgeSet (g, r, left, top, right, bottom, Colour (0x2bffffff).withMultipliedAlpha (alpha),
                                     Colour (0x36000000).withMultipliedAlpha (alpha));
}

void GlimraBackground::drawRightEdgeShadow (juce::Graphics& g, Rect r, float depth) const
{
    // The same shadow as the olive family's, standing on the right edge instead of the left one.
    DrubelBackground (scale).drawRightEdgeShadow (g, r.withX (r.getRight()).withWidth (0.0f), depth);
}

void GlimraBackground::drawRotatedEdge (juce::Graphics& g, Rect r, float degrees) const
{
    // The top and bottom points lie on the vertical centre line. The two bulges reach half the
    // width to either side, and the transform turns them together about r's centre; at 90 degrees
    // the edge lies horizontal.
    const float cx = r.getX() + r.getWidth() / 2;
    const auto t = juce::AffineTransform::rotation (degrees * juce::MathConstants<float>::pi / 180.0f, r.getCentreX(),
                                                    r.getCentreY());
    const juce::Point<float> top (cx, r.getY()), bottom (cx, r.getBottom());
    const juce::Point<float> across (r.getWidth() / 2, 0);
    // The light bulge goes left (−across) and the dark one right.
    g.setColour (Colour (0x2bffffff).withMultipliedAlpha (0.9f));
    g.fillPath (VarnholtBackground::edgeBulge (top, bottom, -across), t);
    g.setColour (Colour (0x34000000));
    g.fillPath (VarnholtBackground::edgeBulge (top, bottom, across), t);
}

void GlimraBackground::drawColouredPanel (juce::Graphics& g, Rect r, float corner, Colour base) const
{
    const VarnholtBackground shapes (scale);
    const Colour light1 (0x18ffffff), light2 (0xe7ffffff);

    // The body grades from top to bottom: brightened and desaturated at the top, then 1.1 at the
    // middle, down to 0.4 at the bottom. The stops at 1% and 99% give a thin bright top line and a
    // dark bottom line.
    ColourGradient body (base.withMultipliedBrightness (1.5f).withMultipliedSaturation (0.8f), r.getTopLeft(),
                         base.withMultipliedBrightness (0.4f), r.getBottomLeft(), false);
    body.addColour (0.01, base.withMultipliedBrightness (1.05f).withMultipliedSaturation (0.99f));
    body.addColour (0.5, base.withMultipliedBrightness (1.1f));
    body.addColour (0.8, base.withMultipliedBrightness (0.91f));
    body.addColour (0.99, base.withMultipliedBrightness (0.8f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, corner);

    VarnholtBackground::fillBevelRing (g, r, corner, shapes.px (1.2f), shapes.px (2), Colour (0x34000000));

    // The radial gradient centres 8 scaled px inside the top-left corner, so its radius is about
    // 11.3 px at scale 1. It stays transparent out to 71% (about 8 px) and then brightens toward
    // the corner. It is filled only in a glint-sized square there.
    const float glint = shapes.px (10), glintCentre = shapes.px (8);
    ColourGradient corners (juce::Colours::transparentWhite, {r.getX() + glintCentre, r.getY() + glintCentre},
                            light2.withMultipliedAlpha (0.6f), r.getTopLeft(), true);
    corners.addColour (0.71, juce::Colours::transparentWhite);
    g.setGradientFill (corners);
    g.fillRoundedRectangle ({r.getX(), r.getY(), glint, glint}, corner);

    // The sheen is a faint white fading out by half the height.
    ColourGradient sheen (light1.withMultipliedAlpha (0.3f), r.getTopLeft(), juce::Colours::transparentWhite,
                          r.getBottomLeft(), false);
    sheen.addColour (0.5, juce::Colours::transparentWhite);
    g.setGradientFill (sheen);
    g.fillRoundedRectangle (r, corner);

    // The spot is centred 48% across and one glint below the top, with a radius equal to the
    // height. The transform spreads it four times wider and 0.8 as tall about a point halfway
    // across and 15% down, which makes a broad, flattened glow.
    const float spotX = r.getX() + 0.48f * r.getWidth();
    const ColourGradient spot (light1.withMultipliedAlpha (0.5f), {spotX, r.getY() + glint},
                               juce::Colours::transparentWhite, {spotX, r.getBottom() + glint}, true);
    g.setFillType (juce::FillType (spot).transformed (
        juce::AffineTransform::scale (4.0f, 0.8f, r.getX() + 0.5f * r.getWidth(), r.getY() + 0.15f * r.getHeight())));
    g.fillRoundedRectangle (r, corner);
}

void GlimraBackground::drawGreyPanel (juce::Graphics& g, Rect r, float corner) const
{
    const Colour grey (0xff1a1a1a);
    // The height divides the stop positions below, so an empty or negative height returns before
    // any division.
    if (r.getHeight() <= 0.0f)
        return;
    const double h = r.getHeight();
    ColourGradient face (grey.withMultipliedBrightness (1.9f), r.getTopLeft(), grey, r.getBottomLeft(), false);
    // The first two stops are fixed pixel offsets against a 294-pixel reference, about 2 and 3 px.
    // On a 294 px panel they fall at 0.7% and 1%; on a 147 px panel at 1.4% and 2%, still about 2
    // and 3 px.
    addStop (face, 0.007 * 294.0 / h, grey.withMultipliedBrightness (1.5f));
    addStop (face, 0.01 * 294.0 / h, grey.withMultipliedBrightness (1.1f));
    addStop (face, 0.07, grey.withMultipliedBrightness (1.05f));
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, corner);
    // A faint diagonal sheen, top-left to bottom-right, over the whole face.
    g.setGradientFill (ColourGradient (Colour (0x19ffffff).withMultipliedAlpha (0.2f), r.getTopLeft(),
                                       juce::Colours::transparentWhite, r.getBottomRight(), false));
    g.fillRoundedRectangle (r, corner);
}

void GlimraBackground::drawLargeDisplay (juce::Graphics& g, Rect r) const
{
    const VarnholtBackground shapes (scale);
    const Colour glass (0x29f0f0f0);
    // The shadows and bezel come first, so the glass layers lie over them.
    shapes.drawDisplayShadowsAndBezel (g, r, Colour (0xff090909));

    // The glass highlight fades out 7.5 scaled px below the top.
    g.setGradientFill (ColourGradient (glass.withMultipliedAlpha (5.0f), r.getTopLeft(), glass.withAlpha (0.0f),
                                       {r.getX(), r.getY() + shapes.px (7.5f)}, false));
    g.fillPath (shapes.displayGlass (r, false, 0, 0));

    // The same ring path takes three fills: a vertical grade, a horizontal shade and a tint
    // clipped to the glass bottom.
    const Path ring = shapes.displayGlass (r, true, shapes.px (5.2f), shapes.px (5));
    ColourGradient graded (glass.withMultipliedAlpha (0.5f), r.getTopLeft(), glass.withMultipliedAlpha (0.4f),
                           r.getBottomLeft(), false);
    // The stops between 97% and 98.2% put a bright line near the bottom of the ring, then drop
    // back.
    graded.addColour (0.97, glass.withMultipliedAlpha (1.4f));
    graded.addColour (0.98, glass.withMultipliedAlpha (0.4f));
    graded.addColour (0.982, glass);
    g.setGradientFill (graded);
    g.fillPath (ring);

    const Colour shade (0x18000000);
    // The ring darkens from left to right, reaching four times the shade at 94%.
    ColourGradient across (shade.withAlpha (0.0f), r.getTopLeft(), shade.withMultipliedAlpha (5.0f), r.getTopRight(),
                           false);
    across.addColour (0.94, shade.withMultipliedAlpha (4.0f));
    g.setGradientFill (across);
    g.fillPath (ring);

    // Saving the state restores the clip when the method returns, so clipToGlassBottom does not
    // limit the caller's later painting.
    juce::Graphics::ScopedSaveState saved (g);
    shapes.clipToGlassBottom (g, r);
    g.setColour (glass.withMultipliedAlpha (0.5f));
    g.fillPath (ring);
}
