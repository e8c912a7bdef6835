/*
 * Places the hover-help bubble on screen and paints it. getWindowBounds calls getBubbleBounds,
 * which sizes the bubble from the body editor and the scale, places it on the side
 * getArrowPosition picks and, when that leaves the displays' user areas, tries the opposite or
 * slid placement before falling back to the target's centre. Placement records in screenOverlap
 * how far it slid the bubble, and paint moves the pointer back by that amount so it still aims at
 * the target; the window is therefore placed before it is painted. A see-through window paints
 * bubble, pointer and shadow inside a margin; an opaque one is the bubble itself.
 */
#include "overlays/DynamicHelpTip.h"

#include "editor/FontManager.h"

namespace
{
// Kept as a list rather than one bounding box, so a gap between monitors counts as off-screen;
// true asks for user areas only.
juce::RectangleList<int> userAreas()
{
    return juce::Desktop::getInstance().getDisplays().getRectangleList (true);
}

// True only when the rectangles of the list cover all of r together, so a bubble may straddle two
// adjacent displays.
bool fitsOnDisplays (const juce::Rectangle<int>& r)
{
    return userAreas().containsRectangle (r);
}
} // namespace

DynamicHelpTip::DynamicHelpTip()
{
    body.setMultiLine (true, true);
    body.setReadOnly (true);
    body.setCaretVisible (false);
    body.setLookAndFeel (&lookAndFeel);
    body.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (body);
}

DynamicHelpTip::~DynamicHelpTip()
{
    body.setLookAndFeel (nullptr);
}

// Example: editor at x 100, width 1000, so the middle band is 180..820 in editor coordinates. A
// target centred at screen x 150 gives 50, left of the band and of 500, so 3 (bubble to the
// right). One at x 600 with y 100 into a 600-high editor gives 0, below.
int DynamicHelpTip::getArrowPosition() const
{
    if (side != -1)
        return side;

    // Beside the target near the editor's left and right edges, toward the middle; above or
    // below it elsewhere, toward the editor's vertical middle.
    auto* top = owner != nullptr ? owner->getTopLevelComponent() : nullptr;
    // Without an owner, or when it has no top-level component, the bubble goes above.
    if (top == nullptr)
        return 2;
    const auto editor = top->getScreenBounds();
    const auto c = targetBounds.getCentre();
    const auto x = c.x - editor.getX();
    if (x >= (int) (0.18f * (float) editor.getWidth()) && x <= (int) (0.82f * (float) editor.getWidth()))
        return c.y - editor.getY() < editor.getHeight() / 2 ? 0 : 2;
    return x < editor.getWidth() / 2 ? 3 : 1;
}

// The bubble sits R(14) from the target edge, centred on the other axis. Example at scale 1:
// target (100,200,40,20), w 200, h 80, side 0 gives (20,234,200,80).
juce::Rectangle<int> DynamicHelpTip::placeOnSide (int s, int w, int h) const
{
    const auto& t = targetBounds;
    const int m = R (14);
    switch (s)
    {
    case 0:
        return {t.getX() + t.getWidth() / 2 - w / 2, t.getBottom() + m, w, h};
    case 1:
        return {t.getX() - w - m, t.getY() + t.getHeight() / 2 - h / 2, w, h};
    case 2:
        return {t.getX() + t.getWidth() / 2 - w / 2, t.getY() - m - h + 1, w, h};
    case 3:
        return {t.getRight() + m, t.getY() + t.getHeight() / 2 - h / 2, w, h};
    default:
        return {t.getX() + t.getWidth() / 2 - w / 2, t.getY() + t.getHeight() / 2 + m, w, h};
    }
}

// Each intersected display overwrites the shift, so with several the last one in list order wins;
// one touching none gives {0,0}. The top edge is checked before the bottom, so a rectangle taller
// than the area is pushed down. Example: area bottom 1080, r at y 1050 with height 80 gives y -50.
juce::Point<int> DynamicHelpTip::getScreenOverlap (const juce::Rectangle<int>& r) const
{
    juce::Point<int> shift;
    for (const auto& d : userAreas())
    {
        if (! d.intersects (r))
            continue;
        if (r.getY() < d.getY())
            shift.y = d.getY() - r.getY();
        else if (r.getBottom() > d.getBottom())
            shift.y = d.getBottom() - r.getBottom();
        if (r.getX() < d.getX())
            shift.x = d.getX() - r.getX();
        else if (r.getRight() > d.getRight())
            shift.x = d.getRight() - r.getRight();
    }
    return shift;
}

juce::Rectangle<int> DynamicHelpTip::getBubbleBounds()
{
    // Title line, body and three paddings. Width example at scale 1: body 250 gives 268; body 400
    // is capped at 300; body 100 is raised to 180, which wins even over a smaller limit.
    const int h = R (20) + body.getHeight() + 3 * R (9);
    const int w = juce::jmax (juce::jmin (body.getWidth() + 2 * R (9), R ((float) width)), R (180));
    body.setIndents (0, 0);
    body.setTopLeftPosition (R (14) + R (9) - inset(), R (18) + R (20) + R (14) - inset());

    const int s = getArrowPosition();
    auto r = placeOnSide (s, w, h);
    if (fitsOnDisplays (r))
    {
        screenOverlap = {};
        return r;
    }

    screenOverlap = getScreenOverlap (r);
    // Side 4 has no opposite side, so it goes straight to the centred fallback.
    if (s != 4)
    {
        // A bubble that does not fit beside or above/below the target goes to the opposite side
        // when that fits better, then slides along that side onto the screen.
        const auto areas = userAreas();
        // hFits tests only the horizontal span, as a one-pixel strip at the top of the displays'
        // bounds; vFits only the vertical span, at their left.
        const auto hFits = [&] (const juce::Rectangle<int>& c)
        { return areas.containsRectangle (c.withY (areas.getBounds().getY()).withHeight (1)); };
        const auto vFits = [&] (const juce::Rectangle<int>& c)
        { return areas.containsRectangle (c.withX (areas.getBounds().getX()).withWidth (1)); };
        int flipped = s;
        if ((s == 1 || s == 3) && ! hFits (r))
            flipped = s == 1 ? 3 : 1;
        else if ((s == 0 || s == 2) && ! vFits (r))
            flipped = s == 0 ? 2 : 0;
        // When the span fits the side stays as it is and the bubble only slides along it: sideways
        // placements move vertically, above/below ones horizontally. Example: side 0 at x -30 on a
        // display starting at 0 moves by 30 to x 0.
        auto corrected = placeOnSide (flipped, w, h);
        const auto overlap = getScreenOverlap (corrected);
        if (flipped == 1 || flipped == 3)
            corrected.translate (0, overlap.y);
        else
            corrected.translate (overlap.x, 0);
        if (fitsOnDisplays (corrected))
        {
            screenOverlap = overlap;
            return corrected;
        }
    }
    // Last resort: centred on the target, covering it.
    return {targetBounds.getCentreX() - w / 2, targetBounds.getCentreY() - h / 2, w, h};
}

juce::Rectangle<int> DynamicHelpTip::getWindowBounds()
{
    const auto b = getBubbleBounds();
    // A see-through window reaches R(14) past the bubble for pointer and shadow; an opaque one has
    // m 0 and equals the bubble.
    const int m = R (14) - inset();
    return {b.getX() - m, b.getY() - m, juce::jmax (0, b.getWidth() + 2 * m), juce::jmax (0, b.getHeight() + 2 * m)};
}

void DynamicHelpTip::paint (juce::Graphics& g)
{
    if (! isSeeThrough())
    {
        // Nothing around the bubble to point from: the window is the bubble, painted to its corners.
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colour (0x30000000));
        g.drawRect (getLocalBounds());
        g.setOrigin (-inset(), -inset());
        paintTitle (g);
        return;
    }

    const int m = R (14);
    const auto bubble = getLocalBounds().reduced (m).toFloat();
    juce::Path path;

    const auto window = getScreenBounds();
    // The pointer is drawn only when the window is not wholly inside the target: from the left or
    // right edge when the target centre lies outside the window's x span, otherwise from top or
    // bottom.
    if (! targetBounds.contains (window))
    {
        const float half = (float) (R (8) / 2);
        const auto centre = targetBounds.getCentre();
        if (centre.x < window.getX() || centre.x > window.getRight())
        {
            // Example: window height 120 slid up by 50 (screenOverlap.y -50) gives ay 110, lower,
            // toward the target.
            const float ay = (float) (getHeight() / 2 - screenOverlap.y);
            if (centre.x < window.getX() + window.getWidth() / 2)
                path.addTriangle (bubble.getX(), ay - half, bubble.getX(), ay + half, 0.0f, ay);
            else
                path.addTriangle (bubble.getRight(), ay - half, bubble.getRight(), ay + half, (float) getWidth(), ay);
        }
        else
        {
            const float ax = (float) (getWidth() / 2 - screenOverlap.x);
            if (window.getY() + window.getHeight() / 2 > centre.y)
                path.addTriangle (ax - half, bubble.getY(), ax + half, bubble.getY(), ax, 0.0f);
            else
                path.addTriangle (ax - half, bubble.getBottom(), ax + half, bubble.getBottom(), ax,
                                  (float) getHeight());
        }
    }
    // Pointer and bubble share one path, so the shadow and the white fill cover both as one shape.
    path.addRoundedRectangle (bubble, (float) R (4));

    const auto fillShifted = [&] (juce::uint32 argb, float dx, float dy)
    {
        g.setColour (juce::Colour (argb));
        g.fillPath (path, juce::AffineTransform::translation (dx, dy));
    };
    // Darker copies shifted up, left and right, then lighter ones down and down-right; painted
    // before the white fill, so only their edges show.
    for (auto [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}})
        fillShifted (0x30000000, (float) R ((float) dx), (float) R ((float) dy));
    for (auto [dx, dy] : {std::pair{0, 1}, {1, 1}, {2, 2}})
        fillShifted (0x15000000, (float) R ((float) dx), (float) R ((float) dy));
    g.setColour (juce::Colours::white);
    g.fillPath (path);
    paintTitle (g);
}

void DynamicHelpTip::paintTitle (juce::Graphics& g) const
{
    // Placed in a see-through window's coordinates, whose width that is.
    g.setColour (juce::Colours::black);
    g.setFont (FontManager::getBoldFont ((float) R (16), false));
    // A title too long for the width ends in an ellipsis instead of wrapping.
    g.drawText (title, R (24), R (22), getWidth() + 2 * inset() - 2 * R (23), R (20), juce::Justification::centredLeft,
                true);
}
