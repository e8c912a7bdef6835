/*
 * Paints the QLN knobs, their tick markers and the dark recessed display panels with plain JUCE
 * drawing calls. Each knob painter fits a square into its bounds with fitKnob and turns the slider
 * value into an angle with getKnobAngle. It then lays down the shared shaded base from
 * drawQLNKnobBBase and stacks gradients, rotated pointer shapes and facets whose shade
 * getBrightness derives from that angle. It ends with the embedded noise texture clipped to the
 * knob. Both display painters go through drawRecessedDisplay and differ only in their
 * RecessedStyle. Most lengths are multiplied by the scale argument, but some offsets stay in fixed
 * pixels.
 */
#include "lookandfeel/LookAndFeelQLN.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
using Rect = juce::Rectangle<float>;
using juce::Colour;
using juce::ColourGradient;
using juce::Path;
using juce::Point;

// The knob sweep and the single-precision pi of the pointer angles.
constexpr double halfSweepDegrees = 132.0;
constexpr double piF = (double) 3.1415927f;

float degreesToRadians (double degrees)
{
    // 132° gives about 2.304 rad; in JUCE pie segments and rotations, 0 points straight up and
    // angles grow clockwise.
    return (float) (degrees / 360.0 * 2.0 * piF);
}

/** Nearest whole pixel, halves away from zero. */
float px (float v)
{
    return (float) std::lround (v);
}

ColourGradient linear (Colour a, Point<float> p, Colour b, Point<float> q)
{
    // The last constructor argument is JUCE's radial flag: false here, and true in radial, where p
    // is the centre and q a point on the edge.
    return {a, p, b, q, false};
}
ColourGradient radial (Colour a, Point<float> p, Colour b, Point<float> q)
{
    return {a, p, b, q, true};
}

/** Adds a stop, kept inside the gradient when a small area pushes a pixel-sized stop past its end. */
void addStop (ColourGradient& gradient, double proportion, Colour colour)
{
    // For example, a stop at 4.8 × s / h with s = 1 on a 4 px tall area gives 1.2, which is kept
    // at 1.0.
    gradient.addColour (juce::jlimit (0.0, 1.0, proportion), colour);
}

Rect grown (Rect r, float d)
{
    // Expands by d on each side, so width and height each grow by 2d; a negative d shrinks.
    return {r.getX() - d, r.getY() - d, r.getWidth() + 2 * d, r.getHeight() + 2 * d};
}

Point<float> at (Rect r, float p)
{
    // The point a fraction p along the diagonal from the top-left: p = 0.5 is the centre and p = 1
    // the bottom-right.
    return {r.getX() + p * r.getWidth(), r.getY() + p * r.getHeight()};
}

void fillEllipse (juce::Graphics& g, Rect r, const juce::FillType& fill)
{
    g.setFillType (fill);
    g.fillEllipse (r);
}

Path pie (Rect r, float from, float to, float inner)
{
    Path p;
    p.addPieSegment (r, from, to, inner);
    return p;
}

/** Straight lines through the points (each multiplied by scale), left open. */
Path polyline (std::initializer_list<Point<float>> points, float scale = 1.0f)
{
    Path p;
    bool first = true;
    for (auto pt : points)
    {
        // The first point opens the sub-path and every later one adds a straight segment; an empty
        // list gives an empty path.
        if (first)
            p.startNewSubPath (pt * scale);
        else
            p.lineTo (pt * scale);
        first = false;
    }
    return p;
}

Path polygon (std::initializer_list<Point<float>> points, float scale = 1.0f)
{
    auto p = polyline (points, scale);
    p.closeSubPath();
    return p;
}

juce::Image noiseImage()
{
    // ImageCache keeps the decoded image, so repeated knob paints reuse it instead of decoding the
    // data again.
    return juce::ImageCache::getFromMemory (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
}

/** Draws the noise texture cut to side × side, rotated by angle about centre, at 8 % opacity. */
void drawNoise (juce::Graphics& g, int side, float angle, Point<float> centre)
{
    auto noise = noiseImage();
    if (noise.isNull() || side <= 0)
        return;
    // The opacity stays set on g; every caller draws the noise inside a ScopedSaveState, which
    // restores it when the paint ends.
    g.setOpacity (0.08f);
    // The texture is cut from its top-left corner and turned about the knob centre, so the grain
    // turns with the knob.
    g.drawImageTransformed (noise.getClippedImage ({0, 0, side, side}),
                            juce::AffineTransform::rotation (angle, centre.x, centre.y));
}

/** The value pointer of drawMarker and drawMarker2: a pie segment of at least 1.2 px at its widest. */
Path valuePointer (Rect square, float angle, float inner)
{
    constexpr float halfWidth = 0.048f;
    // An empty square yields no pointer, which also keeps the probe width in the division below
    // from being zero.
    if (square.isEmpty())
        return {};
    const float probeWidth = pie (square, -0.0144f, 0.0144f, inner).getBounds().getWidth();
    // The probe is the width of a pie ±0.0144 rad wide; under 1.2 px, the half-width grows in
    // inverse proportion. For example, a probe of 0.6 px gives h = 1.2 / 0.6 × 0.048 = 0.096 rad.
    const float h = probeWidth < 1.2f ? 1.2f / probeWidth * halfWidth : halfWidth;
    return pie (square, angle - h, angle + h, inner);
}
} // namespace

//==============================================================================
double LookAndFeelQLN::getKnobAngle (const juce::Slider& slider)
{
    const double range = slider.getMaximum() - slider.getMinimum();
    // A zero or inverted range gives proportion 0, the minimum angle. The mapping is linear in the
    // raw value: the minimum gives −132°, the midpoint 0 (straight up) and the maximum +132°,
    // returned in radians.
    const double proportion = range > 0.0 ? (slider.getValue() - slider.getMinimum()) / range : 0.0;
    return (proportion * 2.0 * halfSweepDegrees - halfSweepDegrees) / 360.0 * 2.0 * piF;
}

LookAndFeelQLN::KnobFit LookAndFeelQLN::fitKnob (int x, int width, int height, int sizeOverride)
{
    // Starts from the given x and the full width, so a narrow or square area keeps its width as
    // the side. A wider area takes the height as the side and sets x to half the spare width:
    // width 100 and height 60 give x = (int) (40.5 × 0.5) = 20.
    KnobFit fit{x, width};
    if (width > height)
    {
        fit.size = height;
        fit.x = (int) ((width + 0.5 - height) * 0.5);
    }
    // The override only shrinks: it must be positive and below the fitted side. The smaller square
    // is centred by half the difference, rounded, so side 60 with override 40 moves x by 10.
    if (sizeOverride > 0 && sizeOverride < fit.size)
    {
        fit.x += (int) ((fit.size - sizeOverride) * 0.5 + 0.5);
        fit.size = sizeOverride;
    }
    return fit;
}

int LookAndFeelQLN::getKnobSizeClass (int width, float scale)
{
    const float w = (float) width / scale;
    // Classes come from the unscaled width: below 70 gives 0, below 77 gives 1, below 88 gives 2,
    // and anything else 3. Width 150 at scale 2 is 75, class 1. The result indexes the four-entry
    // tables in drawQLNKnobB.
    return w < 70.0f ? 0 : w < 77.0f ? 1 : w < 88.0f ? 2 : 3;
}

float LookAndFeelQLN::getBrightness (float angle, float lightAngle, bool squared)
{
    // The cosine of the angle between knob and light, moved into 0 to 1: facing the light gives 1,
    // a quarter turn 0.5 and opposite 0. Squaring turns 0.5 into 0.25 for a sharper fall-off.
    const float b = (std::cos (angle - lightAngle) + 1.0f) * 0.5f;
    return squared ? b * b : b;
}

//==============================================================================
void LookAndFeelQLN::drawLargeDisplayBackground (juce::Graphics& g, int x, int y, int width, int height, bool active,
                                                 float s, bool glare)
{
    // An inactive display keeps its shape, but every layer and the shadow drop to 30 % of their
    // alpha.
    const float m = active ? 1.0f : 0.3f;
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    auto box = [] (float bx, float by, float bw, float bh)
    { return Rect (bx, by, juce::jmax (0.0f, bw), juce::jmax (0.0f, bh)); };

    struct Layer
    {
        Rect r;
        float corner;
        juce::uint32 top, bottom;
    };
    // Painted in order, each over the last: a translucent outer shade, then inset dark rings and
    // the face. The first five insets are fixed pixels; the last two scale with s.
    const Layer layers[] = {
        {box (fx, fy, fw, fh), 9.0f, 0x300c0c0c, 0x700c0c0c},
        {box (fx + 2, fy + 2, fw - 3, fh - 3), 8.0f, 0xff333333, 0xff333333},
        {box (fx + 1, fy + 1, fw - 3, fh - 3), 8.0f, 0xff282828, 0xff282828},
        {box (fx + 2, fy + 2, fw - 4, fh - 4), 7.0f, 0xff181818, 0xff181818},
        {box (fx + 3, fy + 3, fw - 6, fh - 6), 6.0f, 0xff1f1f1f, 0xff1f1f1f},
        {box (fx + 3 * s, fy + 3 * s, fw - 8 * s, fh - 7 * s), 5.0f, 0xff404040, 0xff252525},
        {box (fx + 4 * s, fy + 4 * s, fw - 8 * s, fh - 8 * s), 5.0f, 0xff222222, 0xff222222},
    };
    for (const auto& layer : layers)
    {
        const auto top = Colour (layer.top).withMultipliedAlpha (m);
        const auto bottom = Colour (layer.bottom).withMultipliedAlpha (m);
        // Equal ends are filled with a flat colour instead of a gradient that never changes.
        if (top == bottom)
            g.setColour (top);
        else
            g.setGradientFill (linear (top, {0.0f, layer.r.getY()}, bottom, {0.0f, layer.r.getBottom()}));
        g.fillRoundedRectangle (layer.r, layer.corner);
    }

    // A shadow of radius round(6 × s) is cast around the area inset 6 px per side and painted over
    // the layers; the inset size is clamped at zero.
    juce::DropShadow (Colour (0xff0b0b0b).withMultipliedAlpha (m), (int) std::lround (6.0f * s), {})
        .drawForRectangle (g, {x + 6, y + 6, juce::jmax (0, width - 12), juce::jmax (0, height - 12)});

    if (glare && width > 0)
    {
        // Displays wider than 100 × s push the glare's lower edge 5 × s further down.
        const float k = fw > 100.0f * s ? 5.0f * s : 0.0f;
        // For width 200 at scale 1, y1 = round(14.85) + 5 = 20 and y2 = round(69.3) + 5 = 74. The
        // clip therefore slants from the top edge down to 20 at the right and 74 at the left; a
        // wider display gives a smaller y1.
        const float y1 = px (60.0f / fw * 60.0f * s * 0.75f * 1.1f) + k;
        const float y2 = px (60.0f * s * 1.05f * 1.1f) + k;
        // The saved state ends the clip and colour at the closing brace.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (polygon ({{fx, fy}, {fx + fw, fy}, {fx + fw, y1}, {fx, y2}}));
        g.setColour (Colour (0x10ffffff));
        // Faint white over layer 1's rounded shape, visible only inside the slanted clip.
        g.fillRoundedRectangle (layers[1].r, 8.0f);
    }
    g.setOpacity (1.0f);
}

namespace
{
/** The recessed display of both display painters; what differs is in the style. */
struct RecessedStyle
{
    // corner is multiplied by s; ring and face each build their gradient from the ring rectangle
    // r, not from the face.
    float corner;
    std::function<ColourGradient (Rect)> ring, face;
};

void drawRecessedDisplay (juce::Graphics& g, Rect area, float s, const RecessedStyle& style)
{
    // The ring rectangle is the area less s on the left and right only; an area too small for it
    // draws nothing.
    const Rect r (area.getX() + s, area.getY(), juce::jmax (0.0f, area.getWidth() - 2 * s), area.getHeight());
    if (r.isEmpty())
        return;

    Path ring;
    // A dark backing inside the frame, inset by s.
    ring.addRectangle (r.reduced (s));
    g.setColour (Colour (0xff101010));
    g.fillPath (ring);

    ring.addRoundedRectangle (r, style.corner * s);
    // Adding the rounded outline to the same path and switching to even-odd filling leaves only
    // the band between it and the inner rectangle, so the ring gradient paints just the frame.
    ring.setUsingNonZeroWinding (false);
    g.setGradientFill (style.ring (r));
    g.fillPath (ring);
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The triangle through bottom-left, top-right and top-left covers the upper-left half,
        // where the frame is darkened once more.
        g.reduceClipRegion (polygon ({r.getBottomLeft(), r.getTopRight(), r.getTopLeft()}));
        g.setColour (Colour (0x60000000));
        g.fillPath (ring);
    }

    // The face sits 2.5 × s in from the sides and 2 × s in from top and bottom, clamped at zero.
    const Rect face (r.getX() + 2.5f * s, r.getY() + 2 * s, juce::jmax (0.0f, r.getWidth() - 5 * s),
                     juce::jmax (0.0f, r.getHeight() - 4 * s));
    g.setGradientFill (style.face (r));
    g.fillRoundedRectangle (face, style.corner * s);
}
} // namespace

void LookAndFeelQLN::drawDisplayBackground (juce::Graphics& g, const juce::Rectangle<int>& area, float s)
{
    const Colour frame (0x40404040), screen (0xff101010);
    drawRecessedDisplay (g, area.toFloat(), s,
                         {2.5f,
                          [=] (Rect r)
                          {
                              // The gradient ends lie at y 0 and at the ring's height, in the
                              // context's coordinates; the stop at 0.5 holds the top brightness
                              // down to half height.
                              auto gr = linear (frame.withMultipliedBrightness (2.1f), {0, 0},
                                                frame.withMultipliedBrightness (1.8f), {0, r.getHeight()});
                              addStop (gr, 0.5, frame.withMultipliedBrightness (2.1f));
                              return gr;
                          },
                          [=] (Rect r)
                          {
                              const double h = r.getHeight();
                              auto gr = linear (screen.withMultipliedBrightness (2.5f), {0, 0},
                                                screen.withMultipliedBrightness (1.1f), {0, r.getHeight()});
                              // Pixel-sized stops become proportions of the ring height: h = 40 at
                              // s = 1 gives 0.07 and 0.12, a bright band just under the top edge.
                              addStop (gr, 2.8 * s / h, screen.withMultipliedBrightness (2.3f));
                              addStop (gr, 4.8 * s / h, screen.withMultipliedBrightness (1.5f));
                              addStop (gr, 0.4, screen.withMultipliedBrightness (1.4f));
                              addStop (gr, 0.6, screen.withMultipliedBrightness (1.1f));
                              return gr;
                          }});
}

void LookAndFeelQLN::drawDisplayBackground (juce::Graphics& g, juce::Component& component, float scale)
{
    drawDisplayBackground (g, component.getLocalBounds(), scale);
}

void LookAndFeelQLN::drawGlimraDisplayBackground (juce::Graphics& g, const juce::Rectangle<int>& area, float s)
{
    const Colour frame (0x40404040), screen (0xff101010);
    drawRecessedDisplay (g, area.toFloat(), s,
                         {1.5f,
                          [=] (Rect r)
                          {
                              // These gradients run from r's own top-left to its bottom-left. The
                              // stops at 0.5 and 0.52 make a sharp step at mid height instead of a
                              // smooth fade.
                              auto gr = linear (frame.withMultipliedBrightness (2.0f), r.getTopLeft(),
                                                frame.withMultipliedBrightness (1.8f), r.getBottomLeft());
                              addStop (gr, 0.5, frame.withMultipliedBrightness (2.0f));
                              addStop (gr, 0.52, frame.withMultipliedBrightness (1.8f));
                              return gr;
                          },
                          [=] (Rect r)
                          {
                              const double h = r.getHeight();
                              auto gr = linear (screen.withMultipliedBrightness (2.7f), r.getTopLeft(),
                                                screen.withMultipliedBrightness (1.1f), r.getBottomLeft());
                              // At h = 60 and s = 1 these are 0.05 and 0.1; the pair at 0.48 and
                              // 0.52 then drops the face to its darkest over 4 % of the height.
                              addStop (gr, 3.0 * s / h, screen.withMultipliedBrightness (2.6f));
                              addStop (gr, 6.0 * s / h, screen.withMultipliedBrightness (1.85f));
                              addStop (gr, 0.48, screen.withMultipliedBrightness (1.85f));
                              addStop (gr, 0.52, screen.withMultipliedBrightness (1.1f));
                              return gr;
                          }});
}

//==============================================================================
void LookAndFeelQLN::drawQLNKnobBBase (juce::Graphics& g, const Rect& k, float d)
{
    // Layers from back to front: a faint halo grown by d, three down-right shade ellipses forming
    // a drop shadow, the two-tone body, a darker inner disc and a soft top-left highlight. d is
    // one scale unit.
    const Colour shade (0x25000000);
    fillEllipse (g, grown (k, d), Colour (0x18000000));
    fillEllipse (g, {k.getX() + 3 * d, k.getY() + 3 * d, k.getWidth() - 2 * d, k.getHeight() - 2 * d}, shade);
    fillEllipse (g, {k.getX() + d, k.getY() + d, k.getWidth() + 2 * d, k.getHeight() + 2 * d}, shade);
    fillEllipse (g, {k.getX() + d, k.getY() + d, k.getWidth(), k.getHeight()}, shade);
    // The body shades from light at the top-left to dark 60 % along the diagonal; the next disc,
    // half d smaller, repeats it darker and stretched to 80 %.
    fillEllipse (g, k, linear (Colour (0xffa0a0a0), k.getTopLeft(), Colour (0xff080808), at (k, 0.6f)));
    fillEllipse (
        g, k.reduced (d / 2),
        linear (Colour (0xffa0a0a0).darker (0.8f), k.getTopLeft(), Colour (0xff080808).darker (0.3f), at (k, 0.8f)));
    // This gradient starts at the context origin rather than at k.
    fillEllipse (g, k.reduced (1.2f * d), linear (Colour (0xff535353), {0, 0}, Colour (0xff060606), at (k, 0.9f)));
    fillEllipse (g, k, radial (Colour (0x20ffffff), at (k, 0.18f), Colour (0x00ffffff), at (k, 0.45f)));
}

void LookAndFeelQLN::drawQLNKnobB (juce::Graphics& g, int x, int y, int width, int height, int sizeOverride,
                                   juce::Slider& slider, float s)
{
    // Uses the full width before fitting, so a wide but short knob can still get a large class.
    const int sizeClass = getKnobSizeClass (width, s);
    const auto fit = fitKnob (x, width, height, sizeOverride);
    const float size = (float) fit.size;
    const float angle = (float) getKnobAngle (slider);
    // The square is cut by s, moved down by s and cut by size / 11 per side: size 66 at s = 1
    // gives 64 and then a 52 px knob.
    const Rect k = Rect ((float) fit.x, (float) y, size, size).reduced (s).translated (0, s).reduced (size / 11.0f);

    drawQLNKnobBBase (g, k, s);

    const Rect cap = k.reduced (0.098f * size);
    fillEllipse (g, cap, radial (Colour (0x3bffffff), at (cap, 0.32f), Colour (0x00ffffff), at (cap, 0.75f)));
    fillEllipse (g, cap, radial (Colour (0xb5ffffff), at (cap, 0.43f), Colour (0x00ffffff), at (cap, 0.69f)));

    const Rect disc = k.reduced (0.18f * size);
    fillEllipse (g, disc, radial (Colour (0xff707070), disc.getTopLeft(), Colour (0xff202020), disc.getCentre()));

    const Rect knurl = k.reduced (5.3f * s);
    // 35 × s teeth go round the full turn, each spanning 0.24 to 0.6 of its slot and offset by the
    // knob angle, so the knurl turns with the value; s = 2 gives 70 teeth.
    const float step = juce::MathConstants<float>::twoPi / (35.0f * s);
    Path ring;
    for (int i = 0; (float) i < 35.0f * s; ++i)
        ring.addPieSegment (knurl, angle + ((float) i + 0.24f) * step, angle + ((float) i + 0.6f) * step, 0.4f);
    g.setGradientFill (radial (Colour (0x84101010), knurl.getCentre(), Colour (0x84000000), knurl.getBottomRight()));
    g.fillPath (ring);

    const Colour pointer (0xf2ffffff);
    // Class 0 knobs get a wider outer pointer; the inner pointer drawn later is three times as
    // wide in angle.
    const float h = sizeClass == 0 ? 0.0585f : 0.039f;
    g.setColour (pointer);
    g.fillPath (pie (k.reduced (5.0f * s), angle - h, angle + h, 0.4f));

    Path needle;
    // In knob-local units the needle is 3 % of the width wide and reaches from the top edge down
    // an eighth of the height. Rotating it and then translating it to the centre points it at the
    // knob angle.
    needle.addRectangle (-0.015f * k.getWidth(), -0.5f * k.getHeight(), 0.03f * k.getWidth(), 0.125f * k.getHeight());
    g.fillPath (needle, juce::AffineTransform::rotation (angle).translated (k.getCentre()));

    // Insets of the rim and face discs as fractions of k's width, one entry per size class;
    // getKnobSizeClass returns only 0 to 3.
    static constexpr float rim[] = {25.0f / 94.0f, 0.25f, 25.0f / 105.0f, 25.0f / 105.0f};
    static constexpr float face[] = {27.0f / 94.0f, 0.27f, 27.0f / 105.0f, 27.0f / 105.0f};
    // q = 0.18375 × width pulls the rim gradient's ends inward along the diagonal; a 52 px knob
    // gives about 9.6 px.
    const float q = 0.35000002f * 1.05f * 0.5f * k.getWidth();
    fillEllipse (g, k.reduced (rim[sizeClass] * k.getWidth()),
                 linear (Colour (0x66b3b3b3), k.getTopLeft() + Point<float> (q, q), Colour (0xff000000),
                         k.getBottomRight() - Point<float> (q, q)));
    fillEllipse (g, k.reduced (face[sizeClass] * k.getWidth()), Colour (0xff242424));

    g.setColour (pointer);
    g.fillPath (pie (k.reduced (9.6f * s), angle - 3 * h, angle + 3 * h, 0.76f));

    // The clip set below and the noise opacity end with this function.
    juce::Graphics::ScopedSaveState saved (g);
    Path clip;
    clip.addEllipse (grown (k, 0.5f));
    g.reduceClipRegion (clip);
    // The texture square is 20 × s wider than the knob, so it still covers the clip when rotated.
    drawNoise (g, (int) (k.getWidth() + 20 * s), angle, k.getCentre());
}

//==============================================================================
namespace
{
/** A head shape of the pointer-head knobs: points in units of the head size S, origin at the
    centre, tip toward −y. */
Path head (float S, std::initializer_list<Point<float>> unitPoints)
{
    // Points are multiplied by S, so the head point (−0.04, −0.49) at S = 100 lands at (−4, −49).
    return polygon (unitPoints, S);
}

Path flipped (const Path& p)
{
    Path q (p);
    // Mirrors across the vertical axis through the origin, which is the head centre before its
    // transform. A mirrored facet faces the other way, so callers give it its own light angle.
    q.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
    return q;
}

/** Fills path through t, then scaled about centre and shifted on both axes. */
void fillCopy (juce::Graphics& g, const Path& p, const juce::AffineTransform& t, Point<float> centre, float scale,
               float shift)
{
    // The path goes through t first, then grows or shrinks about the centre, then moves down and
    // right by shift; the callers use this for offset shadow copies.
    g.fillPath (p, t.scaled (scale, scale, centre.x, centre.y).translated (shift, shift));
}

Colour lit (Colour base, float brightness)
{
    // Scales the colour's brightness: white at 0.55 becomes a mid grey and at 0 black.
    return base.withMultipliedBrightness (brightness);
}
} // namespace

void LookAndFeelQLN::drawQLNChickenKnob (juce::Graphics& g, int x, int y, int width, int height, int sizeOverride,
                                         juce::Slider& slider, float s)
{
    // The saved state covers the final clip and the fill settings of every layer.
    juce::Graphics::ScopedSaveState saved (g);
    const auto fit = fitKnob (x, width, height, sizeOverride);
    const float size = (float) fit.size;
    const float angle = (float) getKnobAngle (slider);
    const Rect square ((float) fit.x, (float) y, size, size);
    // The base is 60 % of the square: size 100 at s = 1 becomes 98, then 58 after 20 % of the size
    // is taken from each side.
    const Rect k = square.reduced (s).reduced (0.2f * size);
    drawQLNKnobBBase (g, k, s);

    const Rect well = k.reduced (5 * s);
    auto wellFill =
        radial (Colour (0x50202020), well.getCentre(), Colour (0x00202020), {well.getCentreX(), well.getBottom()});
    // This stop keeps the well's shade out to 95 % of its radius, then fades it to clear over the
    // last 5 %.
    addStop (wellFill, 0.95, Colour (0x50202020));
    fillEllipse (g, well, wellFill);

    const Rect f = k.reduced (0.05f * size);
    fillEllipse (g, f, radial (Colour (0x34ffffff), at (f, 0.45f), Colour (0x00ffffff), at (f, 0.65f)));

    // The head square loses size / 50 per side; S is its width, and head points lie within ±0.5 S
    // of its centre.
    const Rect h = square.reduced (size / 50.0f);
    const float S = h.getWidth();
    const auto c = h.getCentre();
    const auto t = juce::AffineTransform::rotation (angle).translated (c);

    const Path outline =
        head (S, {{-0.04f, -0.49f}, {0.04f, -0.49f}, {0.14f, 0.41f}, {0.12f, 0.45f}, {-0.12f, 0.45f}, {-0.14f, 0.41f}});
    const Path tip = head (S, {{-0.04f, -0.49f}, {0.04f, -0.49f}, {0.04f, -0.474f}, {-0.04f, -0.474f}});
    const Path left = head (
        S, {{-0.04f, -0.49f}, {0.0f, -0.49f}, {0.0f, 0.45f}, {-0.091f, 0.436f}, {-0.128f, 0.436f}, {-0.14f, 0.41f}});
    const Path leftBevel = head (S, {{-0.14f, 0.41f}, {-0.128f, 0.41f}, {-0.1f, 0.436f}, {-0.12f, 0.45f}});
    const Path base = head (S, {{0.12f, 0.45f}, {-0.12f, 0.45f}, {-0.1f, 0.436f}, {0.1f, 0.436f}});
    // The insets move every outline point toward the axis by a fixed number of pixels.
    auto inset = [S] (float d)
    {
        // Only x moves toward the axis and each y is kept, so the insets narrow the head without
        // shortening it; the distances 0.8, 1.6 and 2.4 px are not scaled.
        auto toward = [d] (float v) { return v < 0 ? v + d : v > 0 ? v - d : v; };
        Path p;
        p.startNewSubPath (toward (-0.04f * S), -0.49f * S);
        p.lineTo (toward (0.04f * S), -0.49f * S);
        p.lineTo (toward (0.14f * S), 0.41f * S);
        p.lineTo (toward (0.12f * S), 0.45f * S);
        p.lineTo (toward (-0.12f * S), 0.45f * S);
        p.lineTo (toward (-0.14f * S), 0.41f * S);
        p.closeSubPath();
        return p;
    };
    const Path insets[] = {inset (0.8f), inset (1.6f), inset (2.4f)};

    g.setColour (Colour (0x18000000));
    // Three soft shadow copies, each a little smaller and pushed further down and to the right.
    fillCopy (g, outline, t, c, 1.0f, 0.008f * S);
    fillCopy (g, outline, t, c, 0.98f, 0.03f * S);
    fillCopy (g, outline, t, c, 0.95f, 0.05f * S);
    // n = int(4 × s) copies of the first inset grow toward 1.02 × and 0.09 S of shift. At s = 1
    // they step from 1.005 to 1.02 and from 0.0225 S to 0.09 S; below s = 0.25 there are none.
    const int n = (int) (4 * s);
    const float e = 1.02f - 1.0f;
    for (int j = 1; j <= n; ++j)
        fillCopy (g, insets[0], t, c, 1.0f + (float) j * e / (float) n, (float) j * 0.09f * S / (float) n);

    auto facet = [&] (const Path& p, float lightDegrees)
    {
        // White scaled by 0.55 × the squared brightness, so a facet is brightest when the knob
        // points at its light angle and darkens as it turns away.
        g.setColour (lit (juce::Colours::white, 0.55f * getBrightness (angle, degreesToRadians (lightDegrees), true)));
        g.fillPath (p, t);
    };
    facet (left, 35.0f);
    facet (flipped (left), -125.0f);

    const float w = getBrightness (angle, degreesToRadians (-45.0), false);
    // w² keeps m between 0.75 and 0.97, darkening the gradient as the knob turns away from −45°.
    const float m = 0.75f + 0.22f * w * w;
    g.setGradientFill (linear (Colour (0xff606060).darker (0.1f).withMultipliedBrightness (m).withAlpha (0.55f),
                               h.getTopLeft(),
                               Colour (0xff060606).darker (0.2f).withMultipliedBrightness (m).withAlpha (0.55f),
                               h.getTopLeft() + Point<float> (0.9f * S, 0.9f * S)));
    // All three insets take the same half-transparent gradient; being nested, their overlap builds
    // it up toward the axis.
    for (const auto& p : insets)
        g.fillPath (p, t);

    facet (leftBevel, 85.0f);
    facet (flipped (leftBevel), 185.0f);
    g.setColour (lit (juce::Colours::white, 0.55f * w));
    g.fillPath (tip, t);
    facet (base, 135.0f);

    // The stripe length base is S less 2 × s, never negative.
    const float a = juce::jmax (0.0f, S - 2 * s);
    Path line;
    // The white stripe runs from the head's tip down 0.195 a along its axis.
    line.addRectangle (-0.0085f * a, -0.5f * a, 0.017f * a, 0.195f * a);
    g.setColour (Colour (0xe9ffffff));
    g.fillPath (line, t);
    // This short pointer is placed on k by its angle, not through t.
    g.fillPath (pie (k, angle - 0.025f, angle + 0.025f, 0.44f));

    Path clip;
    clip.addEllipse (grown (k, 0.5f));
    // The clip path holds both the slightly grown base ellipse and the rotated head outline, so
    // the noise lies over each.
    clip.addPath (outline, t);
    g.reduceClipRegion (clip);
    // The noise square is 10 × s wider than the head.
    drawNoise (g, (int) (10 * s + S), angle, c);
}

void LookAndFeelQLN::drawQLNChickenKnobB (juce::Graphics& g, int x, int y, int width, int height, int sizeOverride,
                                          juce::Slider& slider, float s)
{
    juce::Graphics::ScopedSaveState saved (g);
    const auto fit = fitKnob (x, width, height, sizeOverride);
    // S here is the whole fitted side, not a reduced head square, so head points span the full
    // knob size.
    const float S = (float) fit.size;
    const float fx = (float) fit.x, fy = (float) y;
    const float angle = (float) getKnobAngle (slider);
    // The base is the square less s per side and then a quarter of S per side, about half the
    // knob.
    const Rect k = Rect (fx, fy, S, S).reduced (s).reduced (0.25f * S);
    drawQLNKnobBBase (g, k, s);

    const Point<float> c (fx + S / 2, fy + S / 2);
    const auto t = juce::AffineTransform::rotation (angle).translated (c);
    auto pt = [S] (float px_, float py_) { return Point<float> (px_ * S, py_ * S); };

    Path body;
    // An upright ellipse 0.2 S wide and 0.49 S tall around the centre, filled before the head
    // facets.
    body.addEllipse (-0.1f * S, -0.24f * S, 0.2f * S, 0.49f * S);
    // The outline has a 0.08 S wide tip at the top and curves out to 0.12 S at −0.1 S. It then
    // tapers straight to 0.09 S at the base, 0.44 S below the centre.
    Path outline;
    outline.startNewSubPath (pt (-0.04f, -0.49f));
    outline.lineTo (pt (0.04f, -0.49f));
    outline.quadraticTo (pt (0.12f, -0.26f), pt (0.12f, -0.1f));
    outline.lineTo (pt (0.09f, 0.44f));
    outline.lineTo (pt (-0.09f, 0.44f));
    outline.lineTo (pt (-0.12f, -0.1f));
    outline.quadraticTo (pt (-0.12f, -0.26f), pt (-0.04f, -0.49f));
    outline.closeSubPath();

    const Path tipP3 = head (S, {{-0.04f, -0.49f}, {0.04f, -0.49f}, {0.0f, -0.3f}});
    auto curved = [&] (std::initializer_list<Point<float>> lines, Point<float> control, Point<float> end)
    {
        // Straight segments through the listed points, then one curve back to the start, all in
        // units of S.
        Path p = polyline (lines, S);
        p.quadraticTo (control * S, end * S);
        p.closeSubPath();
        return p;
    };
    const Path p4 = curved ({{-0.04f, -0.49f}, {0.0f, -0.49f}, {0.0f, 0.44f}, {-0.09f, 0.44f}, {-0.12f, 0.0f}},
                            {-0.12f, -0.26f}, {-0.04f, -0.49f});
    const Path p5 =
        curved ({{-0.08f, -0.3f}, {0.0f, -0.3f}, {0.0f, 0.0f}, {-0.116f, 0.0f}}, {-0.12f, -0.3f}, {-0.08f, -0.3f});
    const Path p6 =
        curved ({{-0.04f, -0.49f}, {0.0f, -0.49f}, {0.0f, 0.0f}, {-0.12f, 0.0f}}, {-0.13f, -0.26f}, {-0.04f, -0.49f});
    const Path bottom = head (S, {{0.09f, 0.44f}, {-0.09f, 0.44f}, {0.0f, 0.2f}});
    auto capOf = [&] (float sx, float sy)
    {
        Path p (outline);
        // Scales about the origin, which is the head centre before t, so each cap stays centred;
        // cap3 is the narrowest.
        p.applyTransform (juce::AffineTransform::scale (sx, sy));
        return p;
    };
    const Path cap1 = capOf (0.91f, 0.97f), cap2 = capOf (0.6f, 0.94f), cap3 = capOf (0.56f, 0.9f);

    const Point<float> from (fx, fy), to (fx + 0.8f * S, fy + 0.8f * S);
    // The gradients are in the context's coordinates from the square's top-left, so their light
    // side stays put while the head rotates.
    g.setGradientFill (linear (Colour (0xff606060).brighter (0.3f), from, Colour (0xff060606).darker (0.9f), to));
    g.fillPath (body, t);
    g.setGradientFill (linear (Colour (0xff606060), from, Colour (0xff060606), to));
    // A second body at 95 % in the plain tones over the brightened first one leaves a lit rim.
    g.fillPath (body, t.scaled (0.95f, 0.95f, c.x, c.y));

    struct Copy
    {
        float scale, shift;
    };
    // Eight shadow copies, each given as a scale about the centre and a shift in units of S.
    static constexpr Copy shadows[] = {{1.0f, 0.005f}, {1.05f, 0.01f}, {1.07f, 0.03f}, {1.1f, 0.06f},
                                       {1.0f, 0.1f},   {1.0f, 0.05f},  {0.98f, 0.03f}, {0.95f, 0.05f}};
    g.setColour (Colour (0x18000000));
    for (const auto& copy : shadows)
        fillCopy (g, outline, t, c, copy.scale, copy.shift * S);

    auto facet = [&] (const Path& p, float lightDegrees)
    {
        // Warm white at 0.33 × the unsquared brightness, so these facets change more gently than
        // the other head's.
        g.setColour (lit (Colour (0xfffffff0), 0.33f * getBrightness (angle, degreesToRadians (lightDegrees), false)));
        g.fillPath (p, t);
    };
    facet (p4, 60.0f);
    facet (flipped (p4), -150.0f);
    facet (p6, 35.0f);
    facet (flipped (p6), -125.0f);
    facet (p5, 50.0f);
    facet (flipped (p5), -140.0f);
    facet (tipP3, -45.0f);
    facet (bottom, 135.0f);

    const Point<float> capTo (fx + 0.9f * S, fy + 0.9f * S);
    g.setGradientFill (
        linear (Colour (0xff606060).withAlpha (0.7f), from, Colour (0xff060606).withAlpha (0.8f), capTo));
    g.fillPath (cap1, t);
    g.fillPath (cap2, t);
    g.setGradientFill (
        radial (Colour (0xff606060).darker (0.3f), from, Colour (0xff060606).darker (0.3f), {fx + S, fy + S}));
    g.fillPath (cap3, t);

    g.setColour (Colour (0xbbffffff));
    // The pointer pie sits on the square less a fixed 2 px per side and is placed by its angle
    // rather than through t.
    g.fillPath (pie ({fx + 2, fy + 2, juce::jmax (0.0f, S - 4), juce::jmax (0.0f, S - 4)}, angle - 0.024f,
                     angle + 0.024f, 0.7f));

    Path clip;
    clip.addEllipse (k);
    // The noise covers the base ellipse and the largest cap.
    clip.addPath (cap1, t);
    g.reduceClipRegion (clip);
    // The noise side follows the pointer square: S − 4 plus 10 × s.
    drawNoise (g, (int) (10 * s + S - 4), angle, c);
}

//==============================================================================
void LookAndFeelQLN::drawMarkersB (juce::Graphics& g, Rect r, int steps, float startDegrees, float rangeDegrees,
                                   Colour colour, Colour shadowColour, float offset)
{
    Path ticks;
    // steps + 1 ticks run from the start angle to start + range inclusive, so 4 steps over 264°
    // put one every 66°. Fewer than 1 step draws no ticks and skips the division by steps.
    for (int j = 0; steps >= 1 && j <= steps; ++j)
    {
        const float a = degreesToRadians ((double) j * rangeDegrees / steps + startDegrees);
        // Each tick is 0.0325 rad wide and reaches in to 90.4 % of the radius.
        ticks.addPieSegment (r, a - 0.01625f, a + 0.01625f, 0.904f);
    }
    const auto shadowShift = juce::AffineTransform::translation (offset, offset);
    // The shadow ticks are moved by offset. Both fills fade from left to right, the coloured ticks
    // from 10 % of the colour's alpha to full.
    g.setGradientFill (linear (Colour (0x11000000), r.getTopLeft(), Colour (0x33000000), r.getTopRight()));
    g.fillPath (ticks, shadowShift);
    g.setGradientFill (linear (colour.withMultipliedAlpha (0.1f), r.getTopLeft(), colour, r.getTopRight()));
    g.fillPath (ticks);

    // The end marks sit on a rectangle grown by offset / 2 and are nearly twice as wide as the
    // ticks and reach further in.
    const Rect ends = grown (r, offset / 2);
    Path marks;
    for (double degrees : {(double) startDegrees, (double) startDegrees + rangeDegrees})
    {
        const float a = degreesToRadians (degrees);
        marks.addPieSegment (ends, a - 0.0299f, a + 0.0299f, 0.88f);
    }
    g.setColour (shadowColour);
    g.fillPath (marks, shadowShift);
    g.setColour (colour);
    g.fillPath (marks);
}

void LookAndFeelQLN::drawMarker (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                 float shadowOffset)
{
    // Same ±132° sweep as getKnobAngle: proportion 0.25 gives −66°.
    const float angle = degreesToRadians (proportion * 264.0 - 132.0);
    const auto fit = fitKnob (x, width, height, 0);
    const Rect square ((float) fit.x, (float) y, (float) fit.size, (float) fit.size);
    // The shadow is the same pointer moved by shadowOffset under the white one.
    const Path marker = valuePointer (square, angle, 0.866f);
    g.setColour (Colour (0x25000000));
    g.fillPath (marker, juce::AffineTransform::translation (shadowOffset, shadowOffset));
    g.setColour (juce::Colours::white);
    g.fillPath (marker);
}

void LookAndFeelQLN::drawMarker2 (juce::Graphics& g, int x, int y, int width, int height, float proportion, float scale)
{
    // This sweep is ±140°, wider than the knob's ±132°; proportion 0.5 still points straight up.
    const float angle = degreesToRadians (proportion * 280.0 - 140.0);
    const auto fit = fitKnob (x, width, height, 0);
    // The square is inset 9 × scale per side; a fit smaller than 18 × scale gives an empty square,
    // for which valuePointer returns no shape.
    const float side = juce::jmax (0.0f, (float) fit.size - 18 * scale);
    const Rect square ((float) fit.x + 9 * scale, (float) y + 9 * scale, side, side);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xaa));
    g.fillPath (valuePointer (square, angle, 0.95f));
}
