#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Panel-background painters of the blue panel family: edge bulges, a blue and a grey panel face and
    a display window. The shared shapes (edge bulge, bevel ring, gloss) are public for the other
    panel families. Message thread only (paint calls); keeps no state beyond the UI scale. */
class VarnholtBackground
{
public:
    explicit VarnholtBackground (float uiScale = 1.0f) : scale (uiScale) {}

    /** Light bulges on the left and top edges, dark ones on the right and bottom; an edge whose value
        is 0 or less is not drawn. A value is how far the bulge's control points lie inward. */
    void drawEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right, float bottom) const;
    /** A blue face with a bevel ring; with gloss an extra top stop and a gloss layer. */
    void drawBluePanel (juce::Graphics&, juce::Rectangle<float> r, float corner, bool gloss) const;
    /** A grey face with a diagonal sheen. */
    void drawGreyPanel (juce::Graphics&, juce::Rectangle<float> r, float corner) const;
    /** A display window: two soft shadows, a black bezel, a glow and a glass ring, all pixel-snapped. */
    void drawVarnholtDisplay (juce::Graphics&, juce::Rectangle<float> r) const;

    /** The four edge bulges in the given light (left at 90 % alpha, top) and dark (right, bottom). */
    static void drawEdgeSet (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right,
                             float bottom, juce::Colour light, juce::Colour dark);
    /** The display's two soft shadows and its bezel in the given colour. */
    void drawDisplayShadowsAndBezel (juce::Graphics&, juce::Rectangle<float> r, juce::Colour bezel) const;
    /** The display's glass: rr (r reduced by round (4s), round (2s)); with the ring flag, its ring
        around the inner rounded rectangle inset by the given pixel insets (even-odd). */
    juce::Path displayGlass (juce::Rectangle<float> r, bool ring, float insetX, float insetY) const;

    /** Clips to the strip along the glass's bottom edge, higher at the right. */
    void clipToGlassBottom (juce::Graphics&, juce::Rectangle<float> r) const;

    /** round (k × scale), halves away from zero. */
    float px (float k) const;

    /** A closed cubic bulge from a to b whose control points lie at 30 % and 70 % of the way, moved by
        inward (a vector across the edge). */
    static juce::Path edgeBulge (juce::Point<float> a, juce::Point<float> b, juce::Point<float> inward);
    /** Fills the bevel ring between rr (r, corner) and r inset by a horizontally and b vertically: all
        of it in a faint white, its lower-right half again in dark. */
    static void fillBevelRing (juce::Graphics&, juce::Rectangle<float> r, float corner, float a, float b,
                               juce::Colour dark);
    /** The top gloss over rr (r, corner). */
    static void fillGloss (juce::Graphics&, juce::Rectangle<float> r, float corner);

    float scale = 1.0f;
};
