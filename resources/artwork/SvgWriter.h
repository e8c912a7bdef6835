#pragma once

#include <juce_graphics/juce_graphics.h>

/** Builds the text of one SVG picture: gradients in a defs block, an invisible frame of the
    picture's full size, then shapes in drawing order.
    Every colour is written as lower-case "#rrggbb" plus a separate opacity, the form that the
    theme recolouring matches. Paths are written with absolute commands and two decimals. */
class SvgWriter
{
public:
    SvgWriter (int width, int height);

    /** "#rrggbb" in lower case; the colour's alpha is not part of it. */
    static juce::String colour (juce::Colour c);
    /** A number with at most two decimals and no trailing zeros. */
    static juce::String number (float value);
    /** SVG path data of a JUCE path, optionally transformed. */
    static juce::String pathData (const juce::Path& path);

    struct Stop
    {
        float offset;
        juce::Colour colour;
        float opacity = 1.0f;
    };
    /** Defines a gradient in user space; returns the url(#id) to fill or stroke with. */
    juce::String linearGradient (juce::Point<float> from, juce::Point<float> to, const std::vector<Stop>& stops);
    juce::String radialGradient (juce::Point<float> centre, float radius, const std::vector<Stop>& stops);

    /** A paint: a colour and opacity, or a gradient url. */
    struct Paint
    {
        Paint() = default;
        Paint (juce::Colour c, float o = 1.0f) : value (colour (c)), opacity (o) {}
        Paint (const juce::String& url) : value (url) {}
        juce::String value{"none"};
        float opacity = 1.0f;
    };

    void fill (const juce::Path& path, const Paint& paint);
    void stroke (const juce::Path& path, const Paint& paint, float width,
                 juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved,
                 juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded);
    void fillAndStroke (const juce::Path& path, const Paint& fillPaint, const Paint& strokePaint, float width);
    /** Any element written as is. */
    void raw (const juce::String& element);
    /** A comment line inside the picture, for whoever reads the file. */
    void comment (const juce::String& text);

    juce::String toString() const;

private:
    int width, height;
    juce::StringArray defs, body;
    int nextId = 0;
};
