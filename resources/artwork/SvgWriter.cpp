/*
 * Collects one SVG picture as two string lists: gradients go to defs and return a url that a Paint
 * can carry, while fill, stroke, fillAndStroke, raw and comment append to body in call order.
 * toString then joins them behind an XML header and an invisible full-size frame. Coordinates pass
 * through number and colours through colour, so equal geometry and colours always produce the same
 * text. Gradient ids come from a per-writer counter, so ids are unique only within one picture.
 */
#include "SvgWriter.h"

SvgWriter::SvgWriter (int w, int h) : width (w), height (h) {}

juce::String SvgWriter::colour (juce::Colour c)
{
    // toDisplayString (false) gives the hex digits without alpha, and lower-casing keeps the form
    // fixed: 0xff3366CC becomes "#3366cc". Any transparency must travel as a separate opacity.
    return "#" + c.toDisplayString (false).toLowerCase();
}

juce::String SvgWriter::number (float value)
{
    // Rounds to hundredths first, so 1.234f becomes 1.23f before formatting.
    auto rounded = std::round (value * 100.0f) / 100.0f;
    if (rounded == 0.0f)
        rounded = 0.0f; // no "-0"
    // With two decimal places the text is fixed-point, so 1.5f reads "1.50" and 2.0f reads "2.00".
    auto text = juce::String (rounded, 2);
    // The dot check keeps a whole number such as "100" from losing its zeros; "1.50" trims to
    // "1.5" and "2.00" to "2".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

juce::String SvgWriter::pathData (const juce::Path& path)
{
    juce::String d;
    auto point = [] (float x, float y) { return number (x) + " " + number (y); };
    // Each element becomes an absolute command letter followed by its end point and any control
    // points. The letters separate the commands, so no space is written between them.
    for (juce::Path::Iterator it (path); it.next();)
    {
        using E = juce::Path::Iterator::PathElementType;
        switch (it.elementType)
        {
        case E::startNewSubPath:
            d << "M" << point (it.x1, it.y1);
            break;
        case E::lineTo:
            d << "L" << point (it.x1, it.y1);
            break;
        case E::quadraticTo:
            d << "Q" << point (it.x1, it.y1) << " " << point (it.x2, it.y2);
            break;
        case E::cubicTo:
            d << "C" << point (it.x1, it.y1) << " " << point (it.x2, it.y2) << " " << point (it.x3, it.y3);
            break;
        case E::closePath:
            d << "Z";
            break;
        }
    }
    return d;
}

namespace
{
// Writes one stop element per Stop, in the given order. stop-opacity appears only below 1, because
// colour() drops the colour's own alpha.
juce::String stopsText (const std::vector<SvgWriter::Stop>& stops)
{
    juce::String text;
    for (const auto& s : stops)
    {
        text << "<stop offset=\"" << SvgWriter::number (s.offset) << "\" stop-color=\"" << SvgWriter::colour (s.colour)
             << "\"";
        if (s.opacity < 1.0f)
            text << " stop-opacity=\"" << SvgWriter::number (s.opacity) << "\"";
        text << "/>";
    }
    return text;
}

// Returns an empty string at full opacity, so opaque shapes carry no opacity attribute. Otherwise
// it returns the attribute with its own leading space.
juce::String opacityAttribute (const char* name, float opacity)
{
    return opacity < 1.0f ? juce::String (" ") + name + "=\"" + SvgWriter::number (opacity) + "\"" : juce::String();
}
} // namespace

juce::String SvgWriter::linearGradient (juce::Point<float> from, juce::Point<float> to, const std::vector<Stop>& stops)
{
    // userSpaceOnUse places the gradient in picture coordinates rather than in the filled shape's
    // bounding box. The same end points therefore line up across shapes of different sizes.
    const auto id = "g" + juce::String (nextId++);
    defs.add ("<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + number (from.x) +
              "\" y1=\"" + number (from.y) + "\" x2=\"" + number (to.x) + "\" y2=\"" + number (to.y) + "\">" +
              stopsText (stops) + "</linearGradient>");
    return "url(#" + id + ")";
}

juce::String SvgWriter::radialGradient (juce::Point<float> centre, float radius, const std::vector<Stop>& stops)
{
    const auto id = "g" + juce::String (nextId++);
    defs.add ("<radialGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" cx=\"" + number (centre.x) +
              "\" cy=\"" + number (centre.y) + "\" r=\"" + number (radius) + "\">" + stopsText (stops) +
              "</radialGradient>");
    return "url(#" + id + ")";
}

void SvgWriter::fill (const juce::Path& path, const Paint& paint)
{
    // paint.value is a "#rrggbb" colour, a url(#gN) from a gradient call, or "none" for a default
    // Paint.
    body.add ("<path d=\"" + pathData (path) + "\" fill=\"" + paint.value + "\"" +
              opacityAttribute ("fill-opacity", paint.opacity) + "/>");
}

void SvgWriter::stroke (const juce::Path& path, const Paint& paint, float strokeWidth,
                        juce::PathStrokeType::JointStyle joint, juce::PathStrokeType::EndCapStyle cap)
{
    // curved and rounded, and any other value, fall to "round" in both mappings.
    const char* join = joint == juce::PathStrokeType::mitered   ? "miter"
                       : joint == juce::PathStrokeType::beveled ? "bevel"
                                                                : "round";
    const char* capText = cap == juce::PathStrokeType::butt     ? "butt"
                          : cap == juce::PathStrokeType::square ? "square"
                                                                : "round";
    body.add ("<path d=\"" + pathData (path) + "\" fill=\"none\" stroke=\"" + paint.value + "\"" +
              opacityAttribute ("stroke-opacity", paint.opacity) + " stroke-width=\"" + number (strokeWidth) +
              "\" stroke-linejoin=\"" + join + "\" stroke-linecap=\"" + capText + "\"/>");
}

void SvgWriter::fillAndStroke (const juce::Path& path, const Paint& fillPaint, const Paint& strokePaint,
                               float strokeWidth)
{
    // The join is always round. No cap is written, so open subpaths take the SVG default butt cap.
    body.add ("<path d=\"" + pathData (path) + "\" fill=\"" + fillPaint.value + "\"" +
              opacityAttribute ("fill-opacity", fillPaint.opacity) + " stroke=\"" + strokePaint.value + "\"" +
              opacityAttribute ("stroke-opacity", strokePaint.opacity) + " stroke-width=\"" + number (strokeWidth) +
              "\" stroke-linejoin=\"round\"/>");
}

void SvgWriter::raw (const juce::String& element)
{
    // The element is appended unescaped and unchecked, so it must already be well-formed SVG.
    body.add (element);
}

void SvgWriter::comment (const juce::String& text)
{
    // The text goes in unescaped.
    body.add ("<!-- " + text + " -->");
}

juce::String SvgWriter::toString() const
{
    juce::String text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
         << "\" viewBox=\"0 0 " << width << " " << height << "\">\n";
    // The defs block appears only after at least one gradient call. A picture of flat colours has
    // none.
    if (! defs.isEmpty())
        text << "<defs>\n" << defs.joinIntoString ("\n") << "\n</defs>\n";
    // The renderer fits a picture by its drawn extent, not its declared size: an invisible frame
    // makes every layer of an asset span the same box, so the layers stay registered.
    text << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height
         << "\" fill=\"#000000\" fill-opacity=\"0\"/>\n";
    // Body elements keep the order of the drawing calls, and later ones paint over earlier ones.
    text << body.joinIntoString ("\n") << "\n</svg>\n";
    return text;
}
