/*
 * Paints the blue-family panel backgrounds out of a few shared shapes. drawEdges passes the light
 * and dark edge colours to drawEdgeSet, which fills one edgeBulge for each positive edge value.
 * drawBluePanel layers a gradient face, then fillBevelRing, then optionally fillGloss.
 * drawVarnholtDisplay draws the shadows and bezel, then a glow and a glass ring from displayGlass,
 * and fills the ring again under clipToGlassBottom. Sizes that depend on the UI scale go through
 * px so they land on whole pixels; the static helpers take sizes already computed.
 */
#include "lookandfeel/VarnholtBackground.h"

#include <cmath>

using juce::Colour;
using juce::ColourGradient;
using juce::Path;
using juce::Point;
using Rect = juce::Rectangle<float>;

float VarnholtBackground::px (float k) const
{
    // Rounding keeps scaled sizes on whole pixels: at scale 1.5, px (1.2f) is lround (1.8) = 2 and
    // px (4.8f) is lround (7.2) = 7; at scale 2.5, px (1) is lround (2.5) = 3.
    return (float) std::lround (k * scale);
}

Path VarnholtBackground::edgeBulge (Point<float> a, Point<float> b, Point<float> inward)
{
    Path p;
    p.startNewSubPath (a);
    // The curve runs from a to b and the close adds the straight line back to a, so the fill is a
    // lens between the edge and the curve. For a = (0,0), b = (0,100) and inward = (6,0), the
    // control points are (6,30) and (6,70), and the curve's middle lies 0.75 × 6 = 4.5 inward.
    p.cubicTo (a + (b - a) * 0.3f + inward, a + (b - a) * 0.7f + inward, b);
    p.closeSubPath();
    return p;
}

void VarnholtBackground::drawEdgeSet (juce::Graphics& g, Rect r, float left, float top, float right, float bottom,
                                      Colour light, Colour dark)
{
    auto edge = [&g] (float value, Point<float> a, Point<float> b, Point<float> inwardUnit, Colour colour)
    {
        // An edge value of zero or less skips that edge, so callers switch an edge off with 0.
        if (value <= 0.0f)
            return;
        g.setColour (colour);
        g.fillPath (edgeBulge (a, b, inwardUnit * value));
    };
    // Each unit vector points into r, so positive values always bulge inward. The dark edges are
    // drawn last, so at the top-right and bottom-left corners they lie over the light ones.
    edge (left, r.getTopLeft(), r.getBottomLeft(), {1, 0}, light.withMultipliedAlpha (0.9f));
    edge (top, r.getTopLeft(), r.getTopRight(), {0, 1}, light);
    edge (right, r.getTopRight(), r.getBottomRight(), {-1, 0}, dark);
    edge (bottom, r.getBottomLeft(), r.getBottomRight(), {0, -1}, dark);
}

void VarnholtBackground::fillBevelRing (juce::Graphics& g, Rect r, float corner, float a, float b, Colour dark)
{
    Path ring;
    ring.addRoundedRectangle (r, corner);
    // The inner width and height are clamped at zero, so an inset larger than half of r gives no
    // negative size.
    ring.addRoundedRectangle (Rect (r.getX() + a, r.getY() + b, juce::jmax (0.0f, r.getWidth() - 2 * a),
                                    juce::jmax (0.0f, r.getHeight() - 2 * b)),
                              corner);
    // Even-odd filling leaves the inner rectangle empty, so only the band between the two outlines
    // is painted.
    ring.setUsingNonZeroWinding (false);
    g.setColour (Colour (0x18ffffff).withMultipliedAlpha (0.6f));
    g.fillPath (ring);

    // The saved state restores the clip when the function returns, so the triangle clip does not
    // carry over into the caller's later drawing.
    juce::Graphics::ScopedSaveState saved (g);
    Path lowerRight;
    // The triangle through bottom-left, top-right and bottom-right covers the half of r below its
    // rising diagonal. The dark second pass therefore darkens only the right and bottom sides of
    // the ring.
    lowerRight.addTriangle (r.getBottomLeft(), r.getTopRight(), r.getBottomRight());
    g.reduceClipRegion (lowerRight);
    g.setColour (dark);
    g.fillPath (ring);
}

void VarnholtBackground::fillGloss (juce::Graphics& g, Rect r, float corner)
{
    ColourGradient gloss (Colour (0x18ffffff), r.getTopLeft(), juce::Colours::transparentWhite, r.getBottomLeft(),
                          false);
    // The gloss is fully transparent from 60 % of the height down, so only the upper part of the
    // face is lit.
    gloss.addColour (0.6, juce::Colours::transparentWhite);
    g.setGradientFill (gloss);
    g.fillRoundedRectangle (r, corner);
}

void VarnholtBackground::drawEdges (juce::Graphics& g, Rect r, float left, float top, float right, float bottom) const
{
    drawEdgeSet (g, r, left, top, right, bottom, Colour (0x2bffffff), Colour (0x34000000));
}

void VarnholtBackground::drawBluePanel (juce::Graphics& g, Rect r, float corner, bool gloss) const
{
    const Colour blue (0xff264980);
    // The face darkens from full blue at the top to 82 % brightness at the bottom. With gloss, the
    // stop at 10 % holds the top tenth at full blue before the darkening starts.
    ColourGradient face (blue, r.getTopLeft(), blue.withMultipliedBrightness (0.82f), r.getBottomLeft(), false);
    if (gloss)
        face.addColour (0.1, blue);
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, corner);
    // The insets go through px so the bevel is a whole number of pixels wide: 1 horizontally and 2
    // vertically at scale 1. The gloss comes after it and lies over the ring.
    fillBevelRing (g, r, corner, px (1.2f), px (1.8f), Colour (0x34000000));
    if (gloss)
        fillGloss (g, r, corner);
}

void VarnholtBackground::drawGreyPanel (juce::Graphics& g, Rect r, float corner) const
{
    const Colour grey (0xff1f1f1f);
    // The face is brightest at the top edge and falls to 105 % of the base by 7 % of the height,
    // leaving a narrow light lip, then reaches the base grey at the bottom.
    ColourGradient face (grey.withMultipliedBrightness (1.5f), r.getTopLeft(), grey, r.getBottomLeft(), false);
    face.addColour (0.07, grey.withMultipliedBrightness (1.05f));
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, corner);
    // A second, diagonal gradient that fades to transparent at the bottom-right is laid over the
    // face as a sheen.
    g.setGradientFill (ColourGradient (Colour (0x19ffffff).withMultipliedAlpha (0.4f), r.getTopLeft(),
                                       juce::Colours::transparentWhite, r.getBottomRight(), false));
    g.fillRoundedRectangle (r, corner);
}

void VarnholtBackground::drawDisplayShadowsAndBezel (juce::Graphics& g, Rect r, Colour bezel) const
{
    const float w = r.getWidth(), h = r.getHeight();
    // At scale 1, a, b and c are 2, 1 and 3 pixels.
    const float a = px (2), b = px (1), c = px (3);
    g.setColour (Colour (0x18000000));
    // Both shadows use the same colour, so they darken more where they overlap. The first is inset
    // by a and moved a further px (0.5) right and px (1) down; px (0.5) is already 1 at scale 1.
    // Sizes clamp at zero for a tiny r.
    g.fillRoundedRectangle (
        {r.getX() + a + px (0.5f), r.getY() + a + px (1), juce::jmax (0.0f, w - 2 * a), juce::jmax (0.0f, h - 2 * a)},
        px (5));
    g.fillRoundedRectangle (
        {r.getX() + b + px (0.5f), r.getY() + 2 * b, juce::jmax (0.0f, w - 2 * b), juce::jmax (0.0f, h - 2 * b)},
        px (4));
    g.setColour (bezel);
    // The bezel is r reduced by c with corner radius c, so the shadow edges stay visible just
    // outside it.
    g.fillRoundedRectangle (r.reduced (c), c);
}

Path VarnholtBackground::displayGlass (Rect r, bool ring, float insetX, float insetY) const
{
    Path glass;
    // With ring set, the inner rectangle is subtracted from this body by even-odd filling, which
    // leaves a frame.
    glass.addRoundedRectangle (r.reduced (px (4)), px (2));
    if (ring)
    {
        glass.addRoundedRectangle (Rect (r.getX() + insetX, r.getY() + insetY,
                                         juce::jmax (0.0f, r.getWidth() - 2 * insetX),
                                         juce::jmax (0.0f, r.getHeight() - 2 * insetY)),
                                   px (1));
        glass.setUsingNonZeroWinding (false);
    }
    return glass;
}

void VarnholtBackground::drawVarnholtDisplay (juce::Graphics& g, Rect r) const
{
    const Colour glassColour (0x1df0f0f0);
    drawDisplayShadowsAndBezel (g, r, Colour (0xff000000));

    // The glow starts at 3.5 times the glass colour's alpha at r's top and is fully transparent px
    // (10) below it.
    g.setGradientFill (ColourGradient (glassColour.withMultipliedAlpha (3.5f), r.getTopLeft(),
                                       glassColour.withAlpha (0.0f), {r.getX(), r.getY() + px (10)}, false));
    g.fillPath (displayGlass (r, false, 0, 0));

    const Path ring = displayGlass (r, true, px (5), px (4.8f));
    g.setColour (glassColour);
    g.fillPath (ring);

    // The saved state undoes the clip set by clipToGlassBottom when the function returns.
    juce::Graphics::ScopedSaveState saved (g);
    clipToGlassBottom (g, r);
    // Filling the ring a second time inside that clip gives the bottom edge a brighter band.
    g.setColour (glassColour.withMultipliedAlpha (1.5f));
    g.fillPath (ring);
}

void VarnholtBackground::clipToGlassBottom (juce::Graphics& g, Rect r) const
{
    Path bottom;
    // px (-4.5f) rounds away from zero to -5. At scale 1 the strip's top edge therefore runs from
    // 5 pixels above the bottom on the left to 7 pixels above it on the right. The clip is not
    // saved here, so callers wrap this call in a ScopedSaveState.
    bottom.startNewSubPath (r.getX(), r.getBottom() + px (-4.5f));
    bottom.lineTo (r.getRight(), r.getBottom() + px (-7));
    bottom.lineTo (r.getBottomRight());
    bottom.lineTo (r.getBottomLeft());
    bottom.closeSubPath();
    g.reduceClipRegion (bottom);
}
