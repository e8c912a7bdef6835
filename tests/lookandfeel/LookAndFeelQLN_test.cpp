#include "lookandfeel/LookAndFeelQLN.h"

#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel::test;

namespace
{
constexpr float degree = juce::MathConstants<float>::pi / 180.0f;

/** The point at radius from centre in the direction of angle (radians clockwise from 12 o'clock). */
juce::Point<int> polar (juce::Point<float> centre, float radius, float angle)
{
    return {(int) std::floor (centre.x + radius * std::sin (angle)),
            (int) std::floor (centre.y - radius * std::cos (angle))};
}

juce::Colour pixel (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

bool isBright (juce::Colour c)
{
    return c.getAlpha() > 150 && c.getBrightness() > 0.7f;
}

/** Whether a pixel within one pixel of p is bright: the pointers are only a pixel or two wide. */
bool brightNear (const juce::Image& image, juce::Point<int> p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isBright (image.getPixelAt (p.x + dx, p.y + dy)))
                return true;
    return false;
}

bool isEmpty (const juce::Image& image)
{
    return inkBounds (image, isVisible).isEmpty();
}

struct Knob : juce::Slider
{
    Knob (double proportion) : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
    {
        setRange (-10.0, 30.0);
        setValue (-10.0 + 40.0 * proportion, juce::dontSendNotification);
    }
};

using KnobPainter = void (*) (juce::Graphics&, int, int, int, int, juce::Slider&, float);

juce::Image renderKnob (KnobPainter paint, int w, int h, double proportion, float scale)
{
    Knob knob (proportion);
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    paint (g, 0, 0, w, h, knob, scale);
    return image;
}
} // namespace

TEST (LookAndFeelQLN, KnobAngleSweepsFromMinus132ToPlus132Degrees)
{
    struct Case
    {
        double proportion, degrees;
    };
    for (auto c : {Case{0.0, -132.0}, Case{0.5, 0.0}, Case{1.0, 132.0}, Case{0.25, -66.0}})
    {
        Knob knob (c.proportion);
        EXPECT_NEAR (LookAndFeelQLN::getKnobAngle (knob), c.degrees * juce::MathConstants<double>::pi / 180.0, 1e-6)
            << c.proportion;
    }
    Knob knob (0.0);
    EXPECT_NEAR (LookAndFeelQLN::getKnobAngle (knob), -2.3038, 1e-4);

    // An empty range points at the minimum instead of producing a NaN angle.
    juce::Slider empty;
    empty.setRange (5.0, 5.0);
    EXPECT_NEAR (LookAndFeelQLN::getKnobAngle (empty), -132.0 * juce::MathConstants<double>::pi / 180.0, 1e-6);
}

TEST (LookAndFeelQLN, KnobFitReplacesXAndCentresAnOverride)
{
    struct Case
    {
        int x, w, h, override, fitX, size;
    };
    for (auto c : {Case{10, 100, 60, 0, 20, 60},  // wider than high: x replaced, not offset
                   Case{10, 100, 60, 40, 30, 40}, // override moves it 10 px further
                   Case{10, 60, 100, 0, 10, 60},  // high box: x and width kept
                   Case{10, 60, 100, 60, 10, 60}, // an override not below the size changes nothing
                   Case{0, 61, 60, 0, 0, 60}})    // trunc ((61.5 − 60) × 0.5)
    {
        const auto fit = LookAndFeelQLN::fitKnob (c.x, c.w, c.h, c.override);
        EXPECT_EQ (fit.x, c.fitX) << c.w << "x" << c.h << " override " << c.override;
        EXPECT_EQ (fit.size, c.size) << c.w << "x" << c.h << " override " << c.override;
    }
}

TEST (LookAndFeelQLN, SizeClassesFollowTheWidthPerScale)
{
    struct Case
    {
        int width;
        float scale;
        int sizeClass;
    };
    for (auto c : {Case{69, 1.0f, 0}, Case{70, 1.0f, 1}, Case{76, 1.0f, 1}, Case{77, 1.0f, 2}, Case{87, 1.0f, 2},
                   Case{88, 1.0f, 3}, Case{87, 1.25f, 0}, Case{88, 1.25f, 1}, Case{110, 1.25f, 3}})
        EXPECT_EQ (LookAndFeelQLN::getKnobSizeClass (c.width, c.scale), c.sizeClass) << c.width << " @" << c.scale;
}

TEST (LookAndFeelQLN, BrightnessOfALitFacet)
{
    const float pi = juce::MathConstants<float>::pi;
    EXPECT_FLOAT_EQ (LookAndFeelQLN::getBrightness (0.0f, 0.0f, true), 1.0f);
    EXPECT_NEAR (LookAndFeelQLN::getBrightness (pi, 0.0f, false), 0.0f, 1e-6);
    EXPECT_NEAR (LookAndFeelQLN::getBrightness (pi / 2, 0.0f, false), 0.5f, 1e-6);
    EXPECT_NEAR (LookAndFeelQLN::getBrightness (pi / 2, 0.0f, true), 0.25f, 1e-6);
}

TEST (LookAndFeelQLN, KnobsPointAtTheirValueAtBothScales)
{
    // Probe the white pointer where the value puts it, and its mirror image, which must stay dark.
    struct Painter
    {
        const char* name;
        KnobPainter paint;
        float radius;     // of the probe, as a proportion of the knob's side
        float centreDown; // the knob's centre lies this many scaled pixels below the square's centre
    };
    const Painter painters[] = {
        {"knobB", &LookAndFeelQLN::drawQLNKnobB, 0.27f, 1.0f},           // ring and cap pointers
        {"chicken", &LookAndFeelQLN::drawQLNChickenKnob, 0.38f, 0.0f},   // centre line of the head
        {"chickenB", &LookAndFeelQLN::drawQLNChickenKnobB, 0.42f, 0.0f}, // pie marker round the head
    };
    for (const auto& painter : painters)
        for (float scale : {1.0f, 1.25f})
            for (double proportion : {0.0, 0.2, 1.0})
            {
                const int side = (int) (90 * scale);
                const auto image = renderKnob (painter.paint, side, side, proportion, scale);
                const float angle = (float) ((proportion * 264.0 - 132.0) * degree);
                const juce::Point<float> centre (side / 2.0f, side / 2.0f + painter.centreDown * scale);
                const float radius = painter.radius * (float) side;
                SCOPED_TRACE (juce::String (painter.name) + " scale " + juce::String (scale) + " value " +
                              juce::String (proportion));
                EXPECT_TRUE (brightNear (image, polar (centre, radius, angle)));
                EXPECT_FALSE (brightNear (image, polar (centre, radius, -angle + 0.6f)));
                EXPECT_TRUE (image.getPixelAt (side / 2, side / 2).getAlpha() > 200); // the knob is solid
            }
}

TEST (LookAndFeelQLN, KnobSizeClassSetsThePointerWidth)
{
    // The cap pointer spans three times the ring pointer's half-width: 0.1755 rad in class 0 and
    // 0.117 from class 1 on. Measure its bright arc across the middle of its radius at scale 2.
    Knob knob (0.5);
    const float scale = 2.0f;
    struct Case
    {
        int width;
        float halfWidth;
    };
    for (auto c : {Case{139, 0.1755f}, Case{200, 0.117f}})
    {
        auto image = blankImage (c.width, c.width);
        {
            juce::Graphics g (image);
            LookAndFeelQLN::drawQLNKnobB (g, 0, 0, c.width, c.width, knob, scale);
        }
        const float k = (float) c.width - 2 * scale - 2 * c.width / 11.0f;
        const juce::Point<float> centre (c.width / 2.0f, c.width / 2.0f + scale);
        const float radius = (k / 2 - 9.6f * scale) * 0.88f;
        int bright = 0;
        const float step = 0.002f;
        for (float a = -0.4f; a <= 0.4f; a += step)
            bright += isBright (pixel (image, polar (centre, radius, a))) ? 1 : 0;
        EXPECT_NEAR (bright * step / 2, c.halfWidth, 0.02f) << c.width;
    }
}

TEST (LookAndFeelQLN, KnobSitsInTheFittedSquare)
{
    Knob knob (0.5);
    auto image = blankImage (100, 60);
    {
        juce::Graphics g (image);
        LookAndFeelQLN::drawQLNKnobB (g, 10, 0, 100, 60, 40, knob, 1.0f);
    }
    // Fitted square (30, 0, 40): K starts at 30 + 1 + 40/11 and is about 30 px wide.
    const auto ink = inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 200; });
    EXPECT_NEAR (ink.getX(), 34, 1);
    EXPECT_NEAR (ink.getRight(), 66, 2);
}

TEST (LookAndFeelQLN, PlainKnobAndPlainMarkersDrawNothing)
{
    Knob knob (0.7);
    auto image = blankImage (80, 80);
    {
        juce::Graphics g (image);
        LookAndFeelQLN::drawQLNKnob (g, 0, 0, 80, 80, knob, 1.0f);
        LookAndFeelQLN::drawQLNKnob (g, 0, 0, 80, 80, 50, knob, 1.0f);
        LookAndFeelQLN::drawMarkers (g, {0, 0, 80, 80}, 4, -135, 270, juce::Colours::white, juce::Colours::black, 1);
        // The context is left as it was: a fill afterwards is opaque.
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 1, 1);
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (inkBounds (image, isVisible), juce::Rectangle<int> (0, 0, 1, 1));
}

TEST (LookAndFeelQLN, MarkerRingTicksAndEndMarks)
{
    const juce::Rectangle<float> area (0, 0, 200, 200);
    const juce::Point<float> centre (100, 100);
    auto render = [&] (int steps)
    {
        auto image = blankImage (200, 200);
        juce::Graphics g (image);
        LookAndFeelQLN::drawMarkersB (g, area, steps, -135.0f, 270.0f, juce::Colours::white, juce::Colours::black,
                                      0.0f);
        return image;
    };
    // Ticks fill radii 90.4 … 100, end marks 88 … 100: probe the ticks at 95 and the end marks at 89.
    auto tickAt = [&] (const juce::Image& image, float degrees)
    { return pixel (image, polar (centre, 95.0f, degrees * degree)).getAlpha() > 0; };
    auto endMarkAt = [&] (const juce::Image& image, float degrees)
    { return pixel (image, polar (centre, 89.0f, degrees * degree)).getAlpha() > 0; };

    const auto four = render (4);
    for (float d : {-135.0f, -67.5f, 0.0f, 67.5f, 135.0f})
        EXPECT_TRUE (tickAt (four, d)) << d;
    for (float d : {-100.0f, -33.0f, 33.0f, 100.0f})
        EXPECT_FALSE (tickAt (four, d)) << d;
    EXPECT_TRUE (endMarkAt (four, -135.0f));
    EXPECT_TRUE (endMarkAt (four, 135.0f));
    EXPECT_FALSE (endMarkAt (four, 0.0f));

    // Without steps there is nothing to space: no ticks, the end marks stay at both ends.
    for (int steps : {0, -3})
    {
        const auto none = render (steps);
        EXPECT_TRUE (endMarkAt (none, -135.0f)) << steps;
        EXPECT_TRUE (endMarkAt (none, 135.0f)) << steps;
        EXPECT_FALSE (tickAt (none, 0.0f)) << steps;
        EXPECT_FALSE (tickAt (none, -67.5f)) << steps;
    }
}

TEST (LookAndFeelQLN, ValuePointersAndTheirShadow)
{
    struct Case
    {
        float proportion, degrees;
    };
    for (auto c : {Case{0.0f, -132.0f}, Case{0.5f, 0.0f}, Case{1.0f, 132.0f}})
    {
        // A 100 x 80 box: the square is 80 px, its x replaced by 10.
        auto image = blankImage (100, 80);
        {
            juce::Graphics g (image);
            LookAndFeelQLN::drawMarker (g, 0, 0, 100, 80, c.proportion, 2.0f);
        }
        const juce::Point<float> centre (50, 40);
        EXPECT_EQ (pixel (image, polar (centre, 37.0f, c.degrees * degree)), juce::Colours::white) << c.degrees;
        EXPECT_EQ (pixel (image, polar (centre, 37.0f, (c.degrees + 20.0f) * degree)).getAlpha(), 0) << c.degrees;
        EXPECT_EQ (pixel (image, polar (centre, 20.0f, c.degrees * degree)).getAlpha(), 0) << "inner part is open";
    }

    // The second pointer sweeps 280° on a square inset by 9 × scale, in translucent white.
    for (float scale : {1.0f, 1.25f})
    {
        auto image = blankImage (100, 100);
        {
            juce::Graphics g (image);
            LookAndFeelQLN::drawMarker2 (g, 0, 0, 100, 100, 1.0f, scale);
        }
        const float radius = (100 - 18 * scale) / 2;
        const auto tip = polar ({50, 50}, radius - 1.0f, 140.0f * degree);
        int alpha = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (tip.x + dx, tip.y + dy).getAlpha());
        EXPECT_NEAR (alpha, 0xaa, 2) << scale;
        EXPECT_EQ (pixel (image, polar ({50, 50}, radius + 2.0f, 140.0f * degree)).getAlpha(), 0) << scale;
    }
}

TEST (LookAndFeelQLN, InactiveLargeDisplayIsDrawnAtThirtyPercent)
{
    auto render = [] (bool active, float scale)
    {
        auto image = blankImage (200, 120);
        {
            juce::Graphics g (image);
            LookAndFeelQLN::drawLargeDisplayBackground (g, 0, 0, 200, 120, active, scale, false);
            g.setColour (juce::Colours::red);
            g.fillRect (199, 119, 1, 1);
        }
        return image;
    };
    for (float scale : {1.0f, 1.25f})
    {
        const auto on = render (true, scale), off = render (false, scale);
        // The inner shadow covers the middle in its own dark grey, opaque when active.
        EXPECT_EQ (on.getPixelAt (100, 60), juce::Colour (0xff0b0b0b));
        // Layer 6 shows between the shadow's edge and layer 5's.
        EXPECT_GT (on.getPixelAt (100, (int) (4 * scale) + 1).getRed(), 0x0b);
        // The outermost pixel column holds only layer 0: 30 % of its alpha.
        const float ratio = (float) off.getPixelAt (0, 60).getAlpha() / (float) on.getPixelAt (0, 60).getAlpha();
        EXPECT_NEAR (ratio, 0.3f, 0.05f) << scale;
        EXPECT_LT (off.getPixelAt (100, 60).getAlpha(), 255);
        // The opacity is back at 1 afterwards.
        EXPECT_EQ (off.getPixelAt (199, 119), juce::Colours::red);
    }
}

TEST (LookAndFeelQLN, LargeDisplayGlareBrightensOnlyTheTopBand)
{
    auto render = [] (bool glare)
    {
        auto image = blankImage (200, 120);
        juce::Graphics g (image);
        LookAndFeelQLN::drawLargeDisplayBackground (g, 0, 0, 200, 120, true, 1.0f, glare);
        return image;
    };
    const auto plain = render (false), glare = render (true);
    // Band edges: Y1 = round (60 / 200 × 60 × 0.825) + 5 = 20 at the right, Y2 = round (69.3) + 5 = 74 at the left.
    EXPECT_GT (glare.getPixelAt (20, 60).getBrightness(), plain.getPixelAt (20, 60).getBrightness());
    EXPECT_EQ (glare.getPixelAt (20, 90), plain.getPixelAt (20, 90));
    EXPECT_GT (glare.getPixelAt (180, 10).getBrightness(), plain.getPixelAt (180, 10).getBrightness());
    EXPECT_EQ (glare.getPixelAt (180, 40), plain.getPixelAt (180, 40));
}

TEST (LookAndFeelQLN, RecessedDisplaysHaveAShadedRingAndAGradedFace)
{
    using Painter = void (*) (juce::Graphics&, const juce::Rectangle<int>&, float);
    for (auto paint : {(Painter) &LookAndFeelQLN::drawDisplayBackground, &LookAndFeelQLN::drawGlimraDisplayBackground})
        for (float scale : {1.0f, 1.25f})
        {
            auto image = blankImage (120, 60);
            {
                juce::Graphics g (image);
                paint (g, {0, 0, 120, 60}, scale);
            }
            SCOPED_TRACE (scale);
            // Inset horizontally by the scale only: the first column stays empty, the first row does not.
            EXPECT_EQ (image.getPixelAt (0, 30).getAlpha(), 0);
            EXPECT_GT (image.getPixelAt (60, 0).getAlpha(), 0);
            // The ring's upper-left half is darker than its lower-right half.
            const auto upperLeft = image.getPixelAt (60, 0), lowerRight = image.getPixelAt (60, 59);
            EXPECT_GT (upperLeft.getAlpha(), 0);
            EXPECT_LT (upperLeft.getBrightness(), lowerRight.getBrightness());
            // The face is opaque and brighter at the top than at the bottom.
            const auto faceTop = image.getPixelAt (60, (int) (2 * scale) + 1);
            const auto faceBottom = image.getPixelAt (60, 60 - (int) (2 * scale) - 3);
            EXPECT_EQ (faceTop.getAlpha(), 255);
            EXPECT_GT (faceTop.getBrightness(), faceBottom.getBrightness());
        }

    // The component form paints the component's local bounds.
    juce::Component component;
    component.setBounds (40, 30, 120, 60);
    auto viaComponent = blankImage (120, 60), viaArea = blankImage (120, 60);
    {
        juce::Graphics g (viaComponent);
        LookAndFeelQLN::drawDisplayBackground (g, component, 1.25f);
    }
    {
        juce::Graphics g (viaArea);
        LookAndFeelQLN::drawDisplayBackground (g, juce::Rectangle<int> (0, 0, 120, 60), 1.25f);
    }
    EXPECT_TRUE (samePixels (viaComponent, viaArea));
}

TEST (LookAndFeelQLN, EmptyAreasDrawAtMostTheKnobShadowSpeck)
{
    Knob knob (0.5);
    auto image = blankImage (20, 20);
    {
        juce::Graphics g (image);
        LookAndFeelQLN::drawDisplayBackground (g, juce::Rectangle<int> (0, 0, 0, 0), 1.0f);
        LookAndFeelQLN::drawGlimraDisplayBackground (g, juce::Rectangle<int> (0, 0, 1, 0), 2.0f);
        LookAndFeelQLN::drawMarker (g, 0, 0, 0, 0, 0.5f, 1.0f);
        LookAndFeelQLN::drawMarker2 (g, 0, 0, 10, 10, 0.5f, 1.0f);
    }
    EXPECT_TRUE (isEmpty (image));
    {
        juce::Graphics g (image);
        LookAndFeelQLN::drawQLNKnobB (g, 0, 0, 0, 0, knob, 1.0f);
        LookAndFeelQLN::drawQLNChickenKnob (g, 0, 0, 0, 0, knob, 1.0f);
        LookAndFeelQLN::drawQLNChickenKnobB (g, 0, 0, 0, 0, knob, 1.0f);
    }
    EXPECT_TRUE (juce::Rectangle<int> (0, 0, 5, 5).contains (inkBounds (image, isVisible)));
}
