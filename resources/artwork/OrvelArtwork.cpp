/*
 * Draws the vector artwork as SVG text. Each method builds one picture with an SvgWriter from JUCE
 * paths, and drawAll gathers them under their file names. The helpers in the anonymous namespace
 * hold geometry that several pictures share: polar places points on a clock face, keyOutline gives
 * every button the same insets and corners, metricsFor picks knob dimensions by size band, and
 * softShadow builds a shadow from stacked copies. Text becomes glyph outlines set in the two
 * typefaces the constructor loads from fontDir.
 */
#include "OrvelArtwork.h"

#include "editor/KX_Palette.h"

namespace
{
using Stop = SvgWriter::Stop;
using Paint = SvgWriter::Paint;

const juce::Colour black{0xff000000};
const juce::Colour white{0xffffffff};

// Neutral material of every control: a dark graphite lit from above.
const juce::Colour keyTop{0xff3e3f43};
const juce::Colour keyBottom{0xff2a2b2e};
const juce::Colour edgeDark{0xff111214};
const juce::Colour bodyTop{0xff4d4e53};
const juce::Colour bodyBottom{0xff1f2023};
const juce::Colour capCentre{0xff37383c};
const juce::Colour capEdge{0xff2c2d31};

// The panel: charcoal, never recoloured.
const juce::Colour panelTop{0xff2b2c2f};
const juce::Colour panelBottom{0xff1d1e20};
const juce::Colour nameGrey{0xff99989c};
const juce::Colour brandGrey{0xffd2d1d4};

constexpr float pi = juce::MathConstants<float>::pi;

float rad (float degrees)
{
    return degrees * pi / 180.0f;
}

// For example, polar (100, 100, 88, 90) gives (188, 100), the 3 o'clock point, and polar (100,
// 100, 88, 0) gives (100, 12).
juce::Point<float> polar (float cx, float cy, float r, float degrees)
{
    // 0 degrees points up, angles grow clockwise, as the knobs turn.
    return {cx + r * std::sin (rad (degrees)), cy - r * std::cos (rad (degrees))};
}

juce::Path circle (float cx, float cy, float r)
{
    juce::Path p;
    p.addEllipse (cx - r, cy - r, 2 * r, 2 * r);
    return p;
}

juce::Path arc (float cx, float cy, float r, float fromDeg, float toDeg)
{
    juce::Path p;
    // JUCE measures addCentredArc angles clockwise from 12 o'clock, the same convention polar
    // uses, so arcs and ticks drawn at the same degree value line up.
    p.addCentredArc (cx, cy, r, r, 0.0f, rad (fromDeg), rad (toDeg), true);
    return p;
}

juce::Path line (juce::Point<float> a, juce::Point<float> b)
{
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    return p;
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

// The odd unit nearest below x: an edge there puts a 2-unit outline on whole pixels at 100 %
// and 200 %.
float oddAtOrBelow (float x)
{
    // Worked example: x = 10.08 gives 2 * floor (4.54) + 1 = 9. An odd whole x maps to itself, and
    // any x below 1 gives -1 or less.
    return 2.0f * std::floor ((x - 1.0f) / 2.0f) + 1.0f;
}

// Key geometry shared by the buttons: rectangles and circles inset alike, one corner logic.
juce::Path keyOutline (int size, bool round, float grow = 0.0f)
{
    const float s = (float) size;
    const float c = s * 0.5f;
    // For size 72: c = 36, and 36 - 25.92 = 10.08 rounds down to 9, so the radius is 27. For size
    // 52 the inset is 7, so the radius is 19. A positive grow widens the circle and a negative one
    // shrinks it.
    if (round)
        return circle (c, c, c - oddAtOrBelow (c - s * 0.36f) + grow);
    // For size 72, 10.08 gives an inset of 9, which yields a 54-unit square with a corner of 6.48.
    // For size 110, 15.4 gives 15. Here grow moves the inset the opposite way, so the rectangle
    // grows or shrinks with the circle.
    const float inset = oddAtOrBelow (s * 0.14f) - grow;
    return roundedRect ({inset, inset, s - 2 * inset, s - 2 * inset}, s * 0.09f + grow);
}

// All values are in pixels measured from the knob centre. The scale arc has a radius and a stroke
// width. Ticks run from tickIn to tickOut. The ring's tip reaches tip units beyond ring. Body and
// cap are disc radii.
struct KnobMetrics
{
    float scaleRadius, scaleWidth, tickIn, tickOut, tickWidth;
    float ring, tip, body, cap, pointerWidth;
};

// The metrics are absolute, not scaled. A size that falls between bands uses the lower band's
// numbers: 150 gets the 124 set, centred in a larger square. drawAll asks only for 200, 124 and
// 78.
KnobMetrics metricsFor (int size)
{
    if (size >= 200)
        return {88.0f, 4.0f, 92.0f, 97.0f, 2.0f, 70.0f, 9.0f, 63.0f, 53.0f, 4.0f};
    if (size >= 124)
        return {53.0f, 3.0f, 56.0f, 60.0f, 2.0f, 43.0f, 7.0f, 38.0f, 31.0f, 3.0f};
    return {32.0f, 2.5f, 35.0f, 38.0f, 1.5f, 26.0f, 5.0f, 22.0f, 18.0f, 2.5f};
}

void softShadow (SvgWriter& svg, const juce::Path& shape, float offset, float spread)
{
    // Stacked, growing copies stand in for a blur, which the renderer does not offer.
    const float alphas[] = {0.16f, 0.12f, 0.08f, 0.05f};
    for (int i = 0; i < 4; ++i)
    {
        // The copies grow by a quarter of spread at each step, while their alphas fall, so the
        // shadow is darkest where all four overlap. For the 200 knob body, spread 7 widens the
        // radius 63 to 64.75, 66.5, 68.25 and 70.
        const float grow = spread * (float) (i + 1) / 4.0f;
        auto p = shape;
        const auto b = p.getBounds();
        p.applyTransform (juce::AffineTransform::scale ((b.getWidth() + 2 * grow) / b.getWidth(),
                                                        (b.getHeight() + 2 * grow) / b.getHeight(), b.getCentreX(),
                                                        b.getCentreY())
                              .translated (0.0f, offset));
        // Each copy is scaled about its own centre before the downward offset, so it grows evenly
        // on every side. Callers draw the shadow first so that the shape covers its middle.
        svg.fill (p, Paint (black, alphas[i]));
    }
}
} // namespace

OrvelArtwork::OrvelArtwork (const juce::File& fontDir)
{
    auto load = [&] (const char* name) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        // A missing or empty font file leaves that typeface null instead of stopping construction.
        if (! fontDir.getChildFile (name).loadFileAsData (data) || data.isEmpty())
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };
    semibold = load ("OpenSans-Semibold.ttf");
    bold = load ("OpenSans-Bold.ttf");
}

juce::Path OrvelArtwork::text (const juce::String& lineText, float emSize, bool useBold, float tracking, float centreX,
                               float baselineY) const
{
    juce::Font font (useBold ? bold : semibold);
    font = font.withPointHeight (emSize);
    // JUCE adds this factor times the font height between letters. caption uses 0.1, and the panel
    // names use 0.12.
    font.setExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, lineText, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath (p);
    // Centre on the ink, so the trailing letter spacing does not push the text left.
    const auto ink = p.getBounds();
    // addLineOfText placed the baseline at y = 0, so translating by baselineY puts the baseline
    // there. For example, caption centres on x = 39.5 with its baseline at y = 13 in a
    // 16-pixel-high picture.
    p.applyTransform (juce::AffineTransform::translation (centreX - ink.getCentreX(), baselineY));
    return p;
}

//==============================================================================
juce::String OrvelArtwork::knobScale (int size, float halfRange, int ticks, bool twoGradients) const
{
    // The groove is drawn first and 2 units wider than the coloured arc, so about 1 unit of it
    // shows on each side of the arc.
    SvgWriter svg (size, size);
    const auto m = metricsFor (size);
    const float c = size * 0.5f;

    // Groove under the arc: static, so it may carry the light.
    svg.stroke (arc (c, c, m.scaleRadius, -halfRange, halfRange), Paint (black, 0.45f), m.scaleWidth + 2.0f,
                juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    // Each half of the arc gets its own gradient that runs from its end toward 12 o'clock. Both
    // end in REPLACE2, so the halves meet in one colour at the top.
    if (twoGradients)
    {
        const auto top = polar (c, c, m.scaleRadius, 0.0f);
        const auto first = svg.linearGradient (polar (c, c, m.scaleRadius, -halfRange), top,
                                               {{0.0f, KX::REPLACE1}, {1.0f, KX::REPLACE2}});
        const auto second = svg.linearGradient (polar (c, c, m.scaleRadius, halfRange), top,
                                                {{0.0f, KX::REPLACE3}, {1.0f, KX::REPLACE2}});
        svg.stroke (arc (c, c, m.scaleRadius, -halfRange, 0.0f), Paint (first), m.scaleWidth,
                    juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        svg.stroke (arc (c, c, m.scaleRadius, 0.0f, halfRange), Paint (second), m.scaleWidth,
                    juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    }
    else
    {
        svg.stroke (arc (c, c, m.scaleRadius, -halfRange, halfRange), Paint (KX::REPLACE1), m.scaleWidth,
                    juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    }

    const auto tickColour = twoGradients ? KX::REPLACE2 : KX::REPLACE1;
    for (int i = 0; i < ticks; ++i)
    {
        // The ticks are spread evenly from -halfRange to +halfRange. With 11 ticks and halfRange
        // 150 they fall every 30 degrees, and tick 5 sits at 0.
        const float angle = -halfRange + 2.0f * halfRange * (float) i / (float) (ticks - 1);
        // The ends are major, and so is the middle tick when the count is odd: tick 5 of 11, tick
        // 2 of 5. An even count has no middle major tick.
        const bool major = i == 0 || i == ticks - 1 || i * 2 == ticks - 1;
        // A minor tick stops 60 % of the way out. For the 200 knob it spans 92 to 95 instead of 92
        // to 97.
        const float outer = major ? m.tickOut : m.tickIn + (m.tickOut - m.tickIn) * 0.6f;
        svg.stroke (line (polar (c, c, m.tickIn, angle), polar (c, c, outer, angle)),
                    Paint (tickColour, major ? 1.0f : 0.7f), m.tickWidth, juce::PathStrokeType::curved,
                    juce::PathStrokeType::butt);
    }
    return svg.toString();
}

juce::String OrvelArtwork::knobRing (int size) const
{
    SvgWriter svg (size, size);
    const auto m = metricsFor (size);
    const float c = size * 0.5f;
    const float tipHalf = 14.0f;

    // A disc with one pointed tip at 12 o'clock; otherwise round, so it can turn.
    juce::Path ring;
    // The path starts at the tip, m.ring + m.tip above the centre (y = 21 for size 200). It runs
    // straight to the ring at 14 degrees, then arcs clockwise to 346 degrees, and closing it draws
    // the second straight edge back to the tip.
    ring.startNewSubPath (c, c - m.ring - m.tip);
    ring.lineTo (polar (c, c, m.ring, tipHalf));
    // Passing false continues the current subpath rather than starting a new one, so the tip and
    // the arc form one closed outline.
    ring.addCentredArc (c, c, m.ring, m.ring, 0.0f, rad (tipHalf), rad (360.0f - tipHalf), false);
    ring.closeSubPath();
    svg.fillAndStroke (ring, Paint (KX::REPLACE1), Paint (KX::REPLACE2), 0.8f);
    return svg.toString();
}

juce::String OrvelArtwork::knobBody (int size) const
{
    SvgWriter svg (size, size);
    const auto m = metricsFor (size);
    const float c = size * 0.5f;

    // For size 200 the shadow drops 4 units and spreads 7.
    softShadow (svg, circle (c, c, m.body), size * 0.02f, size * 0.035f);
    const auto face = svg.linearGradient ({c, c - m.body}, {c, c + m.body}, {{0.0f, bodyTop}, {1.0f, bodyBottom}});
    svg.fillAndStroke (circle (c, c, m.body), Paint (face), Paint (edgeDark), 1.0f);
    // A 1-unit stroke just inside the edge, 28 % white at the top fading to nothing at the centre
    // line, lights only the upper half of the rim.
    const auto rim = svg.linearGradient ({c, c - m.body}, {c, c}, {{0.0f, white, 0.28f}, {1.0f, white, 0.0f}});
    svg.stroke (circle (c, c, m.body - 1.0f), Paint (rim), 1.0f);
    return svg.toString();
}

juce::String OrvelArtwork::knobTop (int size) const
{
    SvgWriter svg (size, size);
    const auto m = metricsFor (size);
    const float c = size * 0.5f;

    // Concentric only: the light stays on the body below while this turns.
    const auto face = svg.radialGradient ({c, c}, m.cap, {{0.0f, capCentre}, {0.85f, capCentre}, {1.0f, capEdge}});
    svg.fillAndStroke (circle (c, c, m.cap), Paint (face), Paint (edgeDark, 0.8f), 1.0f);
    const float w = m.pointerWidth;
    // The pointer is a bar w wide that starts w below the cap's top and runs half the cap's
    // radius. For size 200 that is x 98 to 102, y 51 to 77.5. A corner of w / 2 rounds both ends
    // fully.
    svg.fill (roundedRect ({c - w * 0.5f, c - m.cap + w, w, m.cap * 0.5f}, w * 0.5f), Paint (white));
    return svg.toString();
}

//==============================================================================
juce::String OrvelArtwork::buttonBase (int size, Shape shape) const
{
    SvgWriter svg (size, size);
    const bool round = shape == Shape::round;
    // The base and the shading layer both take their outline from keyOutline, so they stay aligned
    // when the inset rule changes.
    const auto key = keyOutline (size, round);
    softShadow (svg, key, size * 0.03f, size * 0.05f);
    const auto b = key.getBounds();
    const auto face = svg.linearGradient ({0.0f, b.getY()}, {0.0f, b.getBottom()}, {{0.0f, keyTop}, {1.0f, keyBottom}});
    // The stroke is 2 units wide and centred on the odd inset. For size 72 it covers 8 to 10.
    svg.fillAndStroke (key, Paint (face), Paint (edgeDark), 2.0f);
    return svg.toString();
}

juce::String OrvelArtwork::buttonShading (int size, Shape shape) const
{
    // The raised look of a key that is not pressed: a lit upper edge and a darker lower lip.
    SvgWriter svg (size, size);
    // Shrinking the outline by 1.75 sets the 1.5-unit bevel just inside the base outline. For the
    // 72 rect key the bevel covers 10 to 11.5, while the base outline covers 8 to 10.
    const auto key = keyOutline (size, shape == Shape::round, -1.75f);
    const auto b = key.getBounds();
    // The top edge is 22 % white fading out by 45 % of the height. The middle is clear up to 70 %,
    // and the bottom darkens to 35 % black.
    const auto bevel =
        svg.linearGradient ({0.0f, b.getY()}, {0.0f, b.getBottom()},
                            {{0.0f, white, 0.22f}, {0.45f, white, 0.0f}, {0.7f, black, 0.0f}, {1.0f, black, 0.35f}});
    svg.stroke (key, Paint (bevel), 1.5f);
    const auto sheen =
        svg.linearGradient ({0.0f, b.getY()}, {0.0f, b.getCentreY()}, {{0.0f, white, 0.06f}, {1.0f, white, 0.0f}});
    svg.fill (key, Paint (sheen));
    return svg.toString();
}

juce::String OrvelArtwork::buttonMarking (const juce::String& prefix, bool lit, int which) const
{
    const bool round = prefix.startsWith ("button_round");
    // The size comes from the prefix and matches the sizes drawAll gives buttonBase for the same
    // prefix: 110, 52 or 72.
    const int size = prefix == "button_rect_big" ? 110 : prefix == "button_round_small" ? 52 : 72;
    SvgWriter svg (size, size);
    const float c = size * 0.5f;

    // Off markings sit engraved in the key: a faint lit lip under the lower edge reads even
    // where the theme's dark colour nearly meets the key's grey.
    auto mark = [&] (const juce::Path& shape, juce::Colour colour, float strokeWidth)
    {
        // A stroke width of 0 or less means the shape is filled instead of outlined. The letters
        // use this.
        auto draw = [&] (const juce::Path& p, const Paint& paint)
        {
            if (strokeWidth > 0.0f)
                svg.stroke (p, paint, strokeWidth);
            else
                svg.fill (p, paint);
        };
        // The lip is the same shape moved 1 unit down and drawn first, so the marking covers all
        // of it except a sliver along the lower edge.
        if (! lit)
        {
            auto lip = shape;
            lip.applyTransform (juce::AffineTransform::translation (0.0f, 1.0f));
            draw (lip, Paint (white, 0.09f));
        }
        draw (shape, Paint (colour));
    };

    // A lit glow is a radial fill: 45 % at the centre, 18 % at half the radius, and none at the
    // edge.
    auto glow = [&] (juce::Colour colour, float cx, float cy, float r)
    {
        if (lit)
            svg.fill (circle (cx, cy, r),
                      Paint (svg.radialGradient (
                          {cx, cy}, r, {{0.0f, colour, 0.45f}, {0.5f, colour, 0.18f}, {1.0f, colour, 0.0f}})));
    };

    if (prefix == "button_rect_big")
    {
        // A power symbol.
        const auto colour = lit ? KX::RED : KX::RED_DARK;
        glow (colour, c, c, 36.0f);
        // The arc leaves a 70-degree gap around 12 o'clock and sits 2 units low. The stem runs
        // from c - 20 down to c - 3 through that gap.
        juce::Path power = arc (c, c + 2.0f, 17.0f, 35.0f, 325.0f);
        power.addPath (line ({c, c - 20.0f}, {c, c - 3.0f}));
        mark (power, colour, 4.0f);
    }
    else if (prefix == "button_lr" || prefix == "button_ms")
    {
        const bool lr = prefix == "button_lr";
        const auto first = lr ? (lit ? KX::GREEN : KX::GREEN_DARK) : (lit ? KX::BLUE : KX::BLUE_DARK);
        const auto second = lr ? (lit ? KX::RED : KX::RED_DARK) : (lit ? KX::PURPLE : KX::PURPLE_DARK);
        const float gap = lr ? 8.5f : 10.0f;
        const float em = lr ? 24.0f : 22.0f;
        // For size 72 with em 24, the baseline is round (36 + 8.64) = 45.
        const float baseline = std::round (c + em * 0.36f);
        // which is a bit mask: bit 1 draws the left letter and bit 2 draws the right one. drawAll
        // passes 1 and 2 for the separate M and S lit pictures.
        if ((which & 1) != 0)
        {
            glow (first, c - gap, c, 20.0f);
            mark (text (lr ? "L" : "M", em, true, 0.0f, c - gap, baseline), first, 0.0f);
        }
        if ((which & 2) != 0)
        {
            glow (second, c + gap, c, 20.0f);
            mark (text (lr ? "R" : "S", em, true, 0.0f, c + gap, baseline), second, 0.0f);
        }
    }
    else
    {
        // An indicator light in the middle of the key.
        const auto colour = lit ? KX::RED : KX::RED_DARK;
        // The light's radius is 7.2 for round_med, 5.2 for round_small and 5.76 for rect_med.
        const float r = round ? size * 0.1f : size * 0.08f;
        glow (colour, c, c, size * 0.34f);
        mark (circle (c, c, r), colour, 0.0f);
        // The lit highlight is a white disc 0.45 r across, raised 0.35 r above the centre.
        if (lit)
            svg.fill (circle (c, c - r * 0.35f, r * 0.45f), Paint (white, 0.35f));
    }
    return svg.toString();
}

//==============================================================================
juce::String OrvelArtwork::linkPiece (juce::Colour colourToUse) const
{
    SvgWriter svg (40, 40);
    // The fill uses the same colour at 18 % alpha as a tint, inside a full-strength 3-unit
    // outline.
    svg.fillAndStroke (circle (20.0f, 20.0f, 14.0f), Paint (colourToUse, 0.18f), Paint (colourToUse), 3.0f);
    return svg.toString();
}

juce::String OrvelArtwork::weightPiece (juce::Colour colourToUse, bool sides) const
{
    SvgWriter svg (78, 40);
    // The two side circles sit 18 units either side of the canvas centre at 39.
    if (sides)
    {
        for (float cx : {21.0f, 57.0f})
            svg.fillAndStroke (circle (cx, 20.0f, 12.0f), Paint (colourToUse, 0.18f), Paint (colourToUse), 3.0f);
    }
    else
    {
        svg.fillAndStroke (circle (39.0f, 20.0f, 14.0f), Paint (colourToUse, 0.18f), Paint (colourToUse), 3.0f);
    }
    return svg.toString();
}

juce::String OrvelArtwork::caption (const juce::String& lineText) const
{
    SvgWriter svg (79, 16);
    // 39.5 is half the 79-unit width.
    svg.fill (text (lineText, 15.0f, false, 0.1f, 39.5f, 13.0f), Paint (KX::TEXT_LABEL));
    return svg.toString();
}

juce::String OrvelArtwork::toolbarIcon (const juce::String& name, bool on) const
{
    // Off and on share the shape; on fills it in the accent colour.
    SvgWriter svg (48, 44);
    const auto colour = on ? KX::YELLOW : KX::TEXT_LABEL;
    const Paint stroke (colour);
    const Paint fillPaint = on ? Paint (colour) : Paint();
    const float w = 2.0f;

    if (name == "delta")
    {
        juce::Path p;
        p.addTriangle (24.0f, 11.0f, 35.0f, 33.0f, 13.0f, 33.0f);
        svg.fillAndStroke (p, fillPaint, stroke, w);
    }
    else if (name == "sidechain")
    {
        // A signal arriving from the side into the detector.
        svg.fillAndStroke (circle (30.0f, 22.0f, 8.0f), fillPaint, stroke, w);
        svg.stroke (line ({8.0f, 22.0f}, {16.0f, 22.0f}), stroke, w);
        juce::Path head;
        // The arrow head's tip at x = 21 stops 1 unit short of the circle's left edge at 22. The
        // line's end at 16 lies inside the head.
        head.addTriangle (21.0f, 22.0f, 15.0f, 17.0f, 15.0f, 27.0f);
        svg.fillAndStroke (head, Paint (colour), stroke, 1.0f);
    }
    else if (name == "theme")
    {
        svg.stroke (circle (24.0f, 22.0f, 10.0f), stroke, w);
        juce::Path half;
        // The arc runs clockwise from 12 o'clock to 6 o'clock, so closing it yields the right
        // half-disc.
        half.addCentredArc (24.0f, 22.0f, 10.0f, 10.0f, 0.0f, 0.0f, pi, true);
        half.closeSubPath();
        svg.fillAndStroke (half, on ? Paint (colour) : Paint (colour, 0.35f), stroke, w);
    }
    else
    {
        // A sine with its samples.
        const float left = 10.0f, span = 28.0f, amplitude = 7.0f;
        // Subtracting moves the wave upward on screen, since SVG y grows downward. t runs over one
        // full period across 28 units.
        auto yAt = [&] (float t) { return 22.0f - amplitude * std::sin (t * 2.0f * pi); };
        juce::Path wave;
        for (int i = 0; i <= 56; ++i)
        {
            const float t = (float) i / 56.0f;
            if (i == 0)
                wave.startNewSubPath (left, yAt (t));
            else
                wave.lineTo (left + span * t, yAt (t));
        }
        svg.stroke (wave, Paint (colour, 0.7f), w);
        // The five samples fall at quarter periods: on the centre line at t = 0, 0.5 and 1, at the
        // top (y = 15) at 0.25 and at the bottom (y = 29) at 0.75.
        for (int i = 0; i <= 4; ++i)
        {
            const float t = (float) i / 4.0f;
            svg.fillAndStroke (circle (left + span * t, yAt (t), 3.0f), fillPaint, stroke, 1.5f);
        }
    }
    return svg.toString();
}

juce::String OrvelArtwork::dragHandle (bool ring) const
{
    SvgWriter svg (26, 26);
    if (ring)
        svg.stroke (circle (13.0f, 13.0f, 11.0f), Paint (KX::TEXT_LABEL), 2.0f);
    else
        svg.fillAndStroke (circle (13.0f, 13.0f, 8.0f), Paint (KX::TEXT_LABEL), Paint (edgeDark), 1.0f);
    return svg.toString();
}

juce::Path OrvelArtwork::brandMark()
{
    // Two stacked chevrons in a rounded shield: a signal held under a ceiling.
    juce::Path p;
    p.addRoundedRectangle (1.0f, 1.0f, 29.0f, 36.0f, 6.0f);
    juce::Path inner;
    inner.addRoundedRectangle (4.0f, 4.0f, 23.0f, 30.0f, 4.0f);
    p.addPath (inner);
    // With even-odd filling, the inner rectangle cuts a hole, leaving a shield border 3 units
    // thick. The chevrons lie inside that hole, where a point is covered three times, an odd
    // count, so they are filled.
    p.setUsingNonZeroWinding (false);
    for (float y : {14.0f, 23.0f})
    {
        juce::Path chevron;
        // The apex is 6 units above the ends, and the two chevrons are 9 units apart.
        chevron.startNewSubPath (9.0f, y + 5.0f);
        chevron.lineTo (15.5f, y - 1.0f);
        chevron.lineTo (22.0f, y + 5.0f);
        juce::Path stroked;
        juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
            .createStrokedPath (stroked, chevron);
        p.addPath (stroked);
    }
    return p;
}

juce::String OrvelArtwork::logo() const
{
    SvgWriter svg (31, 38);
    // The path is written by hand so it can carry fill-rule evenodd to match brandMark. Under
    // SVG's default nonzero rule the inner rectangle would be filled rather than left as a hole.
    svg.raw ("<path d=\"" + SvgWriter::pathData (brandMark()) + "\" fill=\"" + SvgWriter::colour (brandGrey) +
             "\" fill-rule=\"evenodd\"/>");
    return svg.toString();
}

//==============================================================================
juce::String OrvelArtwork::background() const
{
    SvgWriter svg (1706, 320);
    const auto panel = svg.linearGradient ({0.0f, 0.0f}, {0.0f, 320.0f}, {{0.0f, panelTop}, {1.0f, panelBottom}});
    svg.fill (roundedRect ({0.0f, 0.0f, 1706.0f, 320.0f}, 0.0f), Paint (panel));
    // A lit top edge and a darker foot, like the controls.
    svg.fill (roundedRect ({0.0f, 0.0f, 1706.0f, 2.0f}, 0.0f), Paint (white, 0.06f));
    // A roundedRect with a corner of 0 is a plain rectangle. The bottom two rows darken the
    // panel's foot.
    svg.fill (roundedRect ({0.0f, 318.0f, 1706.0f, 2.0f}, 0.0f), Paint (black, 0.3f));

    // Group separators: a dark hairline with a lit one beside it.
    for (float x : {186.0f, 374.0f, 790.0f, 1046.0f, 1532.0f})
    {
        // Each separator runs from y = 36 to y = 284.
        svg.fill (roundedRect ({x, 36.0f, 2.0f, 248.0f}, 0.0f), Paint (black, 0.35f));
        svg.fill (roundedRect ({x + 2.0f, 36.0f, 2.0f, 248.0f}, 0.0f), Paint (white, 0.04f));
    }

    // Recessed tracks under the meters, the output bar and the stereo pieces.
    auto well = [&] (juce::Rectangle<float> r, float corner)
    {
        svg.fill (roundedRect (r.expanded (2.0f), corner + 2.0f), Paint (white, 0.05f));
        svg.fill (roundedRect (r, corner), Paint (black, 0.35f));
        // The darker strip lies along the well's top edge, inset by the corner radius so it stays
        // clear of the rounded corners.
        svg.fill (roundedRect (r.withHeight (2.0f).reduced (corner, 0.0f), 0.0f), Paint (black, 0.25f));
    };
    well ({1084.0f, 110.0f, 426.0f, 24.0f}, 3.0f);
    well ({1084.0f, 178.0f, 426.0f, 24.0f}, 3.0f);
    well ({1550.0f, 230.0f, 120.0f, 38.0f}, 4.0f);
    well ({234.0f, 172.0f, 82.0f, 44.0f}, 6.0f);

    // Gain-reduction scale between the meters: 0 dB at the right, where the bars start, to
    // -18 dB at the left, a tick every 3 dB and a label every 6.
    const auto ticks = Paint (nameGrey, 0.6f);
    for (int db = 0; db <= 18; db += 3)
    {
        // Positions are snapped to even pixels so the 2-unit tick centred on x covers whole
        // pixels. 0 dB gives 1510, -6 dB gives 1368 and -18 dB gives 1086.
        const float x = 2.0f * std::round ((1509.7f - 424.6f * (float) db / 18.0f) / 2.0f);
        // Ticks at 0, 6, 12 and 18 get labels and are 8 units tall; the others are 5.
        const bool labelled = db % 6 == 0;
        svg.fill (roundedRect ({x - 1.0f, 140.0f, 2.0f, labelled ? 8.0f : 5.0f}, 0.0f), ticks);
        if (labelled)
            svg.fill (text (db == 0 ? juce::String ("0") : "-" + juce::String (db), 13.0f, false, 0.05f, x, 166.0f),
                      ticks);
    }
    svg.fill (text ("dB", 13.0f, false, 0.05f, 1058.0f, 166.0f), ticks);

    // Names above their controls; under the focus keys and the output bar, whose upper space
    // belongs to the value boxes of the crossover and recover knobs.
    const auto names = Paint (nameGrey);
    auto name = [&] (const juce::String& label, float centreX, float baseline)
    { svg.fill (text (label, 18.0f, false, 0.12f, centreX, baseline), names); };
    name ("ACTIVE", 102.828f, 134.0f);
    name ("CHANNEL", 276.0f, 44.0f);
    name ("TILT", 472.7f, 84.0f);
    name ("CROSSOVER", 669.7f, 84.0f);
    name ("DEPTH", 911.5f, 46.0f);
    name ("GAIN REDUCTION", 1297.4f, 100.0f);
    name ("RECOVER", 1609.95f, 90.0f);
    name ("LF", 599.375f, 292.0f);
    name ("FOCUS", 669.372f, 292.0f);
    name ("HF", 739.369f, 292.0f);
    name ("OUTPUT", 1610.0f, 292.0f);

    // The brand, top left.
    auto mark = brandMark();
    mark.applyTransform (juce::AffineTransform::translation (48.0f, 30.0f));
    svg.raw ("<path d=\"" + SvgWriter::pathData (mark) + "\" fill=\"" + SvgWriter::colour (brandGrey) +
             "\" fill-rule=\"evenodd\"/>");
    auto word = text ("ORVEL", 24.0f, true, 0.18f, 0.0f, 60.0f);
    // The word is laid out centred on x = 0, then moved so its ink starts at x = 90, to the right
    // of the mark placed at x = 48.
    word.applyTransform (juce::AffineTransform::translation (90.0f - word.getBounds().getX(), 0.0f));
    svg.fill (word, Paint (brandGrey));
    return svg.toString();
}

//==============================================================================
std::map<juce::String, juce::String> OrvelArtwork::drawAll() const
{
    std::map<juce::String, juce::String> files;

    files["layer_1_bg.svg"] = background();
    files["ch_link_text.svg"] = caption ("LINK");
    files["ch_weight_text.svg"] = caption ("WEIGHT");

    struct ButtonKind
    {
        const char* prefix;
        int size;
        Shape shape;
    };
    // Each kind yields four layers, numbered 0 to 3 in the file name: base, shading, off marking
    // and on marking.
    for (const auto& b :
         {ButtonKind{"button_lr", 72, Shape::rect}, ButtonKind{"button_ms", 72, Shape::rect},
          ButtonKind{"button_rect_big", 110, Shape::rect}, ButtonKind{"button_rect_med", 72, Shape::rect},
          ButtonKind{"button_round_med", 72, Shape::round}, ButtonKind{"button_round_small", 52, Shape::round}})
    {
        const juce::String p (b.prefix);
        files[p + "_bg_0.svg"] = buttonBase (b.size, b.shape);
        files[p + "_out_1.svg"] = buttonShading (b.size, b.shape);
        files[p + "_off_2.svg"] = buttonMarking (p, false);
        files[p + "_on_3.svg"] = buttonMarking (p, true);
    }
    // These extra lit pictures for button_ms use which to light only M (bit 1) or only S (bit 2).
    files["button_ms_m_on_3.svg"] = buttonMarking ("button_ms", true, 1);
    files["button_ms_s_on_3.svg"] = buttonMarking ("button_ms", true, 2);

    files["ch_link_green.svg"] = linkPiece (KX::GREEN_BRIGHT);
    files["ch_link_red.svg"] = linkPiece (KX::RED);
    files["ch_weight_blue.svg"] = weightPiece (KX::BLUE, false);
    files["ch_weight_purple.svg"] = weightPiece (KX::PURPLE, true);

    for (const char* icon : {"delta", "sidechain", "theme", "oversampling"})
    {
        files[juce::String (icon) + "_toolbar_off.svg"] = toolbarIcon (icon, false);
        files[juce::String (icon) + "_toolbar_on.svg"] = toolbarIcon (icon, true);
    }
    files["drag_handle.svg"] = dragHandle (false);
    files["drag_handle_ring.svg"] = dragHandle (true);

    files["knob_big_0.svg"] = knobScale (200, 150.0f, 11, true);
    files["knob_medium_0.svg"] = knobScale (124, 135.0f, 11, false);
    // The small names state the tick count and the full sweep: halfRange 120 gives 240 degrees and
    // 135 gives 270.
    files["knob_small_5_240_0.svg"] = knobScale (78, 120.0f, 5, false);
    files["knob_small_7_270_0.svg"] = knobScale (78, 135.0f, 7, false);
    files["knob_small_11_270_0.svg"] = knobScale (78, 135.0f, 11, false);
    // The ring, body and top are drawn for the same three sizes as the scales, so metricsFor gives
    // every layer of a knob the same band.
    for (const auto& [name, size] : {std::pair<const char*, int>{"big", 200}, {"medium", 124}, {"small", 78}})
    {
        const auto p = juce::String ("knob_") + name;
        files[p + "_ring_1.svg"] = knobRing (size);
        files[p + "_bg_2.svg"] = knobBody (size);
        files[p + "_top_3.svg"] = knobTop (size);
    }
    files["kx_logo.svg"] = logo();
    return files;
}
