#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Panel-background painters of the coloured panel family: edges with an overall alpha, edge shadows,
    a rotated edge, a coloured and a grey panel face and a display window with a graded glass ring.
    Message thread only (paint calls); keeps no state beyond the UI scale. */
class GlimraBackground
{
public:
    explicit GlimraBackground (float uiScale = 1.0f) : scale (uiScale) {}

    /** As the blue family's edges, every colour multiplied by alpha. */
    void drawEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right, float bottom,
                    float alpha) const;
    /** A shadow bulging right from r's right edge by depth; nothing when depth is 0 or less. */
    void drawRightEdgeShadow (juce::Graphics&, juce::Rectangle<float> r, float depth) const;
    /** A light and a dark bulge either side of the vertical centre line, rotated about r's centre. */
    void drawRotatedEdge (juce::Graphics&, juce::Rectangle<float> r, float degrees) const;
    /** A face in the base colour with a bevel ring, a corner glint, a sheen and a flattened glow spot. */
    void drawColouredPanel (juce::Graphics&, juce::Rectangle<float> r, float corner, juce::Colour base) const;
    /** A dark grey face with a bright top edge and a diagonal sheen. */
    void drawGreyPanel (juce::Graphics&, juce::Rectangle<float> r, float corner) const;
    /** A display window like the blue family's, with other colours and a graded glass ring. */
    void drawLargeDisplay (juce::Graphics&, juce::Rectangle<float> r) const;
    void drawDisplay (juce::Graphics& g, juce::Rectangle<float> r) const { drawLargeDisplay (g, r); }

    float scale = 1.0f;
};
