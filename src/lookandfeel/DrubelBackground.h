#pragma once

#include "lookandfeel/VarnholtBackground.h"

/** Panel-background painters of the olive panel family; its edges, grey panel and display are the
    blue family's. Message thread only (paint calls); keeps no state beyond the UI scale. */
class DrubelBackground
{
public:
    explicit DrubelBackground (float uiScale = 1.0f) : scale (uiScale) {}

    void drawEdges (juce::Graphics&, juce::Rectangle<float> r, float left, float top, float right, float bottom) const;
    /** A shadow bulging right from r's left edge by depth; nothing when depth is 0 or less. */
    void drawRightEdgeShadow (juce::Graphics&, juce::Rectangle<float> r, float depth) const;
    /** An olive face with top and bottom lines, a bevel ring and an optional gloss. */
    void drawPanel (juce::Graphics&, juce::Rectangle<float> r, float corner, bool gloss) const;
    void drawGreyPanel (juce::Graphics&, juce::Rectangle<float> r, float corner) const;
    void drawVarnholtDisplay (juce::Graphics&, juce::Rectangle<float> r) const;

    float scale = 1.0f;

private:
    VarnholtBackground blue() const { return VarnholtBackground (scale); }
};
