/*
 * Paints the olive panel family. Edges, the grey panel and the display are passed to a
 * VarnholtBackground built at the same scale, while the right-edge shadow and the olive face are
 * drawn here. Each call only draws into the given Graphics and keeps nothing between calls.
 */
#include "lookandfeel/DrubelBackground.h"

using juce::Colour;
using juce::ColourGradient;
using Rect = juce::Rectangle<float>;

void DrubelBackground::drawEdges (juce::Graphics& g, Rect r, float left, float top, float right, float bottom) const
{
    blue().drawEdges (g, r, left, top, right, bottom);
}

void DrubelBackground::drawGreyPanel (juce::Graphics& g, Rect r, float corner) const
{
    blue().drawGreyPanel (g, r, corner);
}

void DrubelBackground::drawVarnholtDisplay (juce::Graphics& g, Rect r) const
{
    blue().drawVarnholtDisplay (g, r);
}

void DrubelBackground::drawRightEdgeShadow (juce::Graphics& g, Rect r, float depth) const
{
    // With depth 0 the curve would lie on the left edge and enclose nothing, and a negative depth
    // would bulge left, so both are skipped.
    if (depth <= 0.0f)
        return;
    juce::Path shadow;
    shadow.startNewSubPath (r.getTopLeft());
    // Both control points sit depth to the right, at 40% and 80% of the height, so the closed path
    // is a crescent that bulges right from the left edge and meets it again at the bottom-left
    // corner.
    shadow.cubicTo (r.getX() + depth, r.getY() + 0.4f * r.getHeight(), r.getX() + depth,
                    r.getY() + 0.8f * r.getHeight(), r.getX(), r.getBottom());
    shadow.closeSubPath();
    const Colour colour (0x34000000);
    g.setColour (colour);
    g.fillPath (shadow);
    // The second pass uses 0.4 of the alpha and stretches the same crescent to twice its width
    // about r's top-left, so the shadow fades out beyond the first bulge.
    g.setColour (colour.withMultipliedAlpha (0.4f));
    g.fillPath (shadow, juce::AffineTransform::scale (2.0f, 1.0f, r.getX(), r.getY()));
}

void DrubelBackground::drawPanel (juce::Graphics& g, Rect r, float corner, bool gloss) const
{
    // The gradient runs diagonally from the top-left to the bottom-right. The stop at 0.55 already
    // reaches the end colour, so the lower half stays flat and dark.
    ColourGradient face (Colour (0xff42491c).withMultipliedBrightness (0.95f), r.getTopLeft(),
                         Colour (0xff292d12).withMultipliedBrightness (0.95f), r.getBottomRight(), false);
    face.addColour (0.1, Colour (0xff393e18));
    face.addColour (0.55, Colour (0xff292d12));
    g.setGradientFill (face);
    g.fillRoundedRectangle (r, corner);

    // The white is at 10% alpha and is gone by 1.2% of the height, which leaves a thin highlight
    // along the top; the bottom line mirrors this from 98.8% down.
    ColourGradient topLine (juce::Colours::white.withAlpha (0.1f), r.getTopLeft(), juce::Colours::transparentWhite,
                            r.getBottomLeft(), false);
    topLine.addColour (0.012, juce::Colours::transparentWhite);
    g.setGradientFill (topLine);
    g.fillRoundedRectangle (r, corner);

    ColourGradient bottomLine (juce::Colours::transparentBlack, r.getTopLeft(), juce::Colours::black.withAlpha (0.4f),
                               r.getBottomLeft(), false);
    bottomLine.addColour (0.988, juce::Colours::transparentBlack);
    g.setGradientFill (bottomLine);
    g.fillRoundedRectangle (r, corner);

    const auto& b = blue();
    // The bevel widths come from the blue family's px at this scale, so they grow with the UI.
    VarnholtBackground::fillBevelRing (g, r, corner, b.px (1.5f), b.px (2), Colour (0x35000000));
    if (gloss)
        VarnholtBackground::fillGloss (g, r, corner);
}
