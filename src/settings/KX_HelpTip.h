#pragma once

#include "editor/TipWindow.h"

#include <vector>

/** The help mode's tip: a dark rounded bubble in its own desktop window beside its target,
    with a white pointer toward the target, a bold title and a body in a small markup: a line
    starting with "- " is a bullet, a line starting with "Note:" is italic, spans between "**"
    are bold and between "*" italic; an unmatched marker stays as plain text. The overlay
    writes the public fields and places the window with calcBounds. Message thread only. */
class KX_HelpTip : public TipWindow
{
public:
    enum class Style
    {
        plain,
        bold,
        italic
    };

    /** One span of a body line in one style. */
    struct Run
    {
        juce::String text;
        Style style = Style::plain;
    };

    /** One line of the body after the markup is read. */
    struct Line
    {
        /** An empty line, which only adds half a line of space. */
        bool gap = false;
        bool bullet = false;
        std::vector<Run> runs;
    };

    KX_HelpTip() = default;

    /** The body's lines with their runs; the one reading of the markup that both measuring and
        drawing use. Allocates. */
    static std::vector<Line> parseMarkup (const juce::String& text);

    /** Lays the body out from (x, y) at the given wrap width and returns the height it takes;
        draws it only when g is given and draw is set. */
    float layoutBody (juce::Graphics* g, const juce::String& body, float x, float y, float width, bool draw) const;

    /** The tip window's screen rectangle: the bubble beside the target on `side`, moved into
        the display it overlaps, plus the margin that holds the pointer when the window is
        see-through. */
    juce::Rectangle<int> calcBounds() const;

    void paint (juce::Graphics& g) override;

    /** In screen coordinates. */
    juce::Rectangle<int> targetBounds;
    juce::String title;
    juce::String text;
    /** The overlay's UI scale times its host scale factor. */
    float scale = 1.0f;
    /** -1 automatic, 0 below, 1 left, 2 above, 3 right. */
    int side = -1;
    juce::Colour background{0xff2a2a2a};

private:
    int px (float v) const noexcept { return (int) (v * scale + 0.5f); }
    /** The window's margin around the bubble. */
    int margin() const noexcept { return isSeeThrough() ? px (12.0f) : 0; }
    /** The bubble with its shadow and the pointer toward the target in the margin. */
    void paintBubbleWithPointer (juce::Graphics& g, const juce::Path& body, juce::Rectangle<float> bubble) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KX_HelpTip)
};
