/*
 * Reads the tip's small markup into lines of styled runs, measures and draws them with the
 * embedded Open Sans faces, and places and paints the tip window. calcBounds measures the body
 * without drawing to size the bubble, picks a side of the target and keeps the bubble on a
 * display. paint then draws the bubble, title and body at the same scaled sizes, so the two must
 * change together. When the window is see-through, a margin around the bubble holds a shadow and a
 * pointer aimed at the target.
 */
#include "settings/KX_HelpTip.h"

#include "settings/KX_Fonts.h"

namespace
{
/** Appends the runs of one line body: "**" bold, "*" italic, an unmatched marker plain to the
    end of the line. */
void parseRuns (juce::String body, std::vector<KX_HelpTip::Run>& runs)
{
    using Style = KX_HelpTip::Style;
    const auto add = [&runs] (const juce::String& s, Style style)
    {
        if (s.isNotEmpty())
            runs.push_back ({s, style});
    };
    // A Note: line is italic as a whole, and any asterisks inside it stay literal.
    if (body.startsWithIgnoreCase ("Note:"))
        return add (body, Style::italic);

    while (body.isNotEmpty())
    {
        if (body.startsWith ("**"))
        {
            // The closing marker is searched from index 2, so "**Shift** held" gives a bold
            // "Shift" and leaves " held" for the next pass.
            const int n = body.indexOf (2, "**");
            if (n < 0)
                return add (body, Style::plain);
            add (body.substring (2, n), Style::bold);
            body = body.substring (n + 2);
        }
        else if (body.startsWith ("*"))
        {
            const int n = body.indexOf (1, "*");
            if (n < 0)
                return add (body, Style::plain);
            add (body.substring (1, n), Style::italic);
            body = body.substring (n + 1);
        }
        else
        {
            // Plain text runs up to the next asterisk, which the next pass reads as a marker.
            const int n = body.indexOf ("*");
            add (n < 0 ? body : body.substring (0, n), Style::plain);
            body = n < 0 ? juce::String() : body.substring (n);
        }
    }
}

juce::Font fontFor (KX_HelpTip::Style style, float height)
{
    switch (style)
    {
    case KX_HelpTip::Style::bold:
        return KX_Fonts::getBold (height);
    case KX_HelpTip::Style::italic:
        return KX_Fonts::getItalic (height);
    case KX_HelpTip::Style::plain:
        break;
    }
    return KX_Fonts::getRegular (height);
}
} // namespace

std::vector<KX_HelpTip::Line> KX_HelpTip::parseMarkup (const juce::String& text)
{
    std::vector<Line> lines;
    if (text.isEmpty())
        return lines;
    // Splits on newlines only; two newlines in a row leave an empty token, which becomes a gap
    // line, as with the shortcut sentence's leading blank line.
    for (const auto& raw : juce::StringArray::fromTokens (text, "\n", ""))
    {
        Line line;
        // Bullets are found after leading spaces are trimmed, but a gap needs a truly empty line;
        // a line of only spaces parses as a plain run.
        const auto trimmed = raw.trimStart();
        if (raw.isEmpty())
            line.gap = true;
        else if (trimmed.startsWith ("- "))
        {
            line.bullet = true;
            parseRuns (trimmed.substring (2), line.runs);
        }
        else
            parseRuns (raw, line.runs);
        lines.push_back (std::move (line));
    }
    return lines;
}

float KX_HelpTip::layoutBody (juce::Graphics* g, const juce::String& body, float x, float y, float width,
                              bool draw) const
{
    const float s = scale;
    // At s = 1 the text is 15 px high, a gap adds 9 px, each line adds 2 px after its wrapped
    // height, and bullets indent 12 px.
    const float fontHeight = 15.0f * s;
    float cursorY = y;
    for (const auto& line : parseMarkup (body))
    {
        if (line.gap)
        {
            cursorY += 9.0f * s;
            continue;
        }
        float runX = x, runWidth = width;
        if (line.bullet)
        {
            runX += 12.0f * s;
            runWidth -= 12.0f * s;
            if (g != nullptr && draw)
            {
                g->setColour (juce::Colours::white);
                g->setFont (KX_Fonts::getRegular (fontHeight));
                g->drawText (juce::String::charToString (0x2022), (int) x, (int) cursorY, (int) (10.0f * s),
                             (int) (18.0f * s), juce::Justification::centred, false);
            }
        }
        juce::AttributedString string;
        string.setWordWrap (juce::AttributedString::byWord);
        for (const auto& run : line.runs)
            string.append (run.text, fontFor (run.style, fontHeight), juce::Colours::white);
        juce::TextLayout layout;
        // Wrapping by word at runWidth gives the line's height, so measuring and drawing share one
        // layout path.
        layout.createLayout (string, runWidth);
        if (g != nullptr && draw)
            layout.draw (*g, {runX, cursorY, runWidth, layout.getHeight()});
        cursorY += layout.getHeight() + 2.0f * s;
    }
    return cursorY - y;
}

juce::Rectangle<int> KX_HelpTip::calcBounds() const
{
    const float s = scale;
    // At s = 1: wrap 304 and pad 16 give a width of min(320, 320) = 320, never below 160; the
    // height is 18 title + 16 pad + 4 + rounded (body + 4) + 8.
    const int wrap = px (304.0f);
    const float bodyHeight = layoutBody (nullptr, text, 0.0f, 0.0f, (float) wrap, false);
    const int pad = px (16.0f);
    const int w = juce::jmax (juce::jmin (wrap + pad, px (320.0f)), px (160.0f));
    const int h = px (18.0f) + pad + px (4.0f) + (int) (bodyHeight + 4.0f * s + 0.5f) + px (8.0f);
    const int gap = px (12.0f);
    const auto& t = targetBounds;

    int resolved = side;
    if (resolved < 0)
    {
        resolved = 2; // a desktop tip has no parent to measure against
        if (auto* parent = getParentComponent())
        {
            const auto p = parent->getScreenBounds();
            const int cx = t.getX() + t.getWidth() / 2;
            // Automatic side, for a parent at x 0 and 800 wide: a target centred at x 150 (left
            // quarter) gets the bubble on its right, and one at x 700 on its left. Otherwise the
            // bubble goes below when the target's centre is in the parent's upper half, and above
            // when it is not.
            if (cx < p.getX() + p.getWidth() / 4)
                resolved = 3;
            else if (cx > p.getX() + (3 * p.getWidth()) / 4)
                resolved = 1;
            else
                resolved = p.getY() + p.getHeight() / 2 > t.getY() + t.getHeight() / 2 ? 0 : 2;
        }
    }

    int x = 0, y = 0;
    switch (resolved)
    {
    case 0:
        x = t.getX() + t.getWidth() / 2 - w / 2, y = t.getBottom() + gap;
        break;
    case 1:
        x = t.getX() - w - gap, y = t.getY() + t.getHeight() / 2 - h / 2;
        break;
    case 2:
        x = t.getX() + t.getWidth() / 2 - w / 2, y = t.getY() - h - gap;
        break;
    case 3:
        x = t.getRight() + gap, y = t.getY() + t.getHeight() / 2 - h / 2;
        break;
    default:
        break;
    }

    // Only the displays' user areas are used, so the bubble keeps clear of taskbars and menu bars.
    const auto areas = juce::Desktop::getInstance().getDisplays().getRectangleList (true);
    const juce::Rectangle<int> bubble (x, y, w, h);
    if (! areas.isEmpty() && ! areas.containsRectangle (bubble))
    {
        // The display the bubble overlaps; a bubble pushed wholly off the screen beside a target
        // at the edge goes onto the display that holds the target instead of staying unseen.
        const juce::Rectangle<int>* display = nullptr;
        for (const auto& d : areas)
            if (display == nullptr && d.intersects (bubble))
                display = &d;
        for (const auto& d : areas)
            if (display == nullptr && d.contains (t.getCentre()))
                display = &d;
        if (display != nullptr)
        {
            const auto& d = *display;
            // Right and bottom are checked last, so a bubble larger than the display keeps its
            // right and bottom edges on screen.
            if (x < d.getX())
                x = d.getX();
            if (x + w > d.getRight())
                x = d.getRight() - w;
            if (y < d.getY())
                y = d.getY();
            if (y + h > d.getBottom())
                y = d.getBottom() - h;
        }
    }
    // The window grows by the margin on all four sides; the margin is zero unless the window is
    // see-through.
    const int m = margin();
    return {x - m, y - m, juce::jmax (0, w + 2 * m), juce::jmax (0, h + 2 * m)};
}

void KX_HelpTip::paintBubbleWithPointer (juce::Graphics& g, const juce::Path& body, juce::Rectangle<float> bubble) const
{
    const float s = scale;
    const int m = margin();
    const auto window = getScreenBounds();

    juce::Path pointer;
    // No pointer is drawn when the target covers the whole window.
    if (! targetBounds.contains (window))
    {
        // The pointer's base is 8 px at s = 1. Its tip follows the target's centre but stays 12 px
        // from the bubble's ends, so it clears the rounded corners.
        const float a = (float) px (8.0f), h = a / 2.0f, inset = 1.5f * a;
        const auto centre = targetBounds.getCentre();
        const float cx = (float) (centre.x - window.getX());
        const float cy = (float) (centre.y - window.getY());
        const float ax =
            bubble.getX() + inset > cx ? bubble.getX() + inset : juce::jmin (bubble.getRight() - inset, cx);
        const float ay =
            bubble.getY() + inset > cy ? bubble.getY() + inset : juce::jmin (bubble.getBottom() - inset, cy);
        // The pointer goes on the top or bottom edge when the target's centre lies above or below
        // the inner band of the window; otherwise it goes on the side whose half of the window
        // holds that centre.
        if (centre.y < window.getY() + m)
            pointer.addTriangle (ax - h, bubble.getY(), ax + h, bubble.getY(), ax, 0.0f);
        else if (centre.y > window.getBottom() - m)
            pointer.addTriangle (ax - h, bubble.getBottom(), ax + h, bubble.getBottom(), ax, (float) getHeight());
        else if (centre.x >= window.getX() + window.getWidth() / 2)
            pointer.addTriangle (bubble.getRight(), ay - h, bubble.getRight(), ay + h, (float) getWidth(), ay);
        else
            pointer.addTriangle (bubble.getX(), ay - h, bubble.getX(), ay + h, 0.0f, ay);
    }

    // The shadow covers both body and pointer. It is drawn as several copies offset by one scaled
    // pixel before the body is filled, so only its fringe shows.
    juce::Path shadow (pointer);
    shadow.addPath (body);
    for (auto [dx, dy] : {std::pair{0.0f, -s}, {-s, 0.0f}, {s, 0.0f}})
    {
        g.setColour (juce::Colour (0x30000000));
        g.fillPath (shadow, juce::AffineTransform::translation (dx, dy));
    }
    for (auto [dx, dy] : {std::pair{0.0f, s}, {s, s}})
    {
        g.setColour (juce::Colour (0x15000000));
        g.fillPath (shadow, juce::AffineTransform::translation (dx, dy));
    }

    g.setColour (background);
    g.fillPath (body);
    g.setColour (juce::Colours::white);
    g.fillPath (pointer);
}

void KX_HelpTip::paint (juce::Graphics& g)
{
    const float s = scale;
    const int m = margin();
    const auto bubble = getLocalBounds().reduced (m).toFloat();

    const auto edge = background.brighter (0.15f);
    if (isSeeThrough())
    {
        juce::Path body;
        body.addRoundedRectangle (bubble, 4.0f * s);
        paintBubbleWithPointer (g, body, bubble);
        g.setColour (edge);
        g.strokePath (body, juce::PathStrokeType (1.0f));
    }
    else
    {
        // The window is the bubble, square: nothing may stay unpainted, and its edge lies inside.
        g.fillAll (background);
        g.setColour (edge);
        g.drawRect (getLocalBounds());
    }

    // The title and body offsets here match the heights summed in calcBounds, so changing one
    // needs the other.
    const int pad = px (8.0f);
    g.setColour (juce::Colours::white);
    g.setFont (KX_Fonts::getBold (16.0f * s));
    g.drawText (title, pad + m, pad + m, (int) bubble.getWidth() - 2 * pad, px (18.0f),
                juce::Justification::centredLeft, true);
    layoutBody (&g, text, (float) (pad + m), (float) (pad + m + px (18.0f) + px (4.0f)), bubble.getWidth() - 2.0f * pad,
                true);
}
