/*
 * Checks KX_LookAndFeel by painting juce sliders, labels, popup-menu items and buttons into
 * cleared ARGB images and testing pixel alpha or colour, and by reading the angle, bounds and
 * alpha that painting leaves on a one-layer asset. Sliders take the look-and-feel through
 * setLookAndFeel and are detached with nullptr before the look-and-feel goes out of scope; Bar
 * does this in its destructor. paintSlider and drawLabel call the paint routines directly, so each
 * image holds that one drawing only. Asset state is read only after a paint, because the
 * look-and-feel sets it while drawing.
 */
#include "panel/KX_LookAndFeel.h"

#include "PanelFixtures.h"
#include "editor/KX_Palette.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Wraps a fixture SVG in a one-layer asset; rotates is handed on to svgLayer, and the scale is
// fixed at 1 so the expected bounds in the tests do not depend on any default.
std::shared_ptr<KX_Asset> assetOf (const char* svg, bool rotates = true)
{
    std::vector<std::unique_ptr<KX_AssetLayer>> layers;
    layers.push_back (svgLayer (svg, rotates));
    std::shared_ptr<KX_Asset> asset = makeAsset (std::move (layers));
    asset->setScale (1.0f);
    return asset;
}

// Calls the slider's own paint on a cleared image of the slider's size, so child components such
// as a text box never reach the image.
juce::Image paintSlider (juce::Slider& s)
{
    juce::Image image (juce::Image::ARGB, s.getWidth(), s.getHeight(), true);
    juce::Graphics g (image);
    s.paint (g);
    return image;
}

/** A bar slider at v over 0 ... 1, drawn by the look-and-feel into a w x h area (the framework
    keeps a 1-pixel frame around a bar's drawing area). */
struct Bar
{
    Bar (KX_LookAndFeel& look, int w, int h)
    {
        slider.setSliderStyle (juce::Slider::LinearBarVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 54, 18);
        slider.setRange (0.0, 1.0);
        slider.setSize (w + 2, h + 2);
        // Any outline drawn in this colour leaves no ink, so pixel checks see the asset alone.
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        slider.setLookAndFeel (&look);
    }
    ~Bar() { slider.setLookAndFeel (nullptr); }

    // Sets the value without notifying listeners and returns the painted image; callers read the
    // asset's bounds and alpha afterwards, since painting is what updates them.
    juce::Image at (double v)
    {
        slider.setValue (v, juce::dontSendNotification);
        return paintSlider (slider);
    }

    juce::Slider slider;
};
} // namespace

TEST (KX_LookAndFeel, RotaryAngleFollowsThePositionNotTheFrameworkAngles)
{
    KX_LookAndFeel look;
    auto asset = assetOf (leftHalfSvg);
    look.setAsset (asset, 0);
    // The turn comes from these limits: position 0 maps to -90 degrees, 1 to +90 and 0.5 to 0.
    look.setRotaryParameters (-90.0f, 90.0f, true);
    juce::Slider s (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    // The slider's own range of 0 to 0.5 radians differs from the look-and-feel's, so an angle
    // that matches the table can only come from the look-and-feel.
    s.setRotaryParameters (0.0f, 0.5f, true);
    s.setRange (0.0, 1.0);
    s.setSize (40, 40);
    s.setLookAndFeel (&look);

    struct Case
    {
        double value;
        float angle;
    };
    for (const auto& c : {Case{0.0, -90.0f}, Case{1.0, 90.0f}, Case{0.5, 0.0f}})
    {
        s.setValue (c.value, juce::dontSendNotification);
        const auto image = paintSlider (s);
        EXPECT_FLOAT_EQ (look.getCurrentAngle(), c.angle);
        // The 20-unit drawing is laid out at the slider's origin at its own size of 10 pixels.
        EXPECT_EQ (asset->stacks[0]->getBoundsFloat(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
        // Alpha above 200 counts as filled, which tolerates antialiased edges; unturned, the left
        // side of the drawing is filled and the right empty, a turn of -90 carries that side to
        // the bottom and +90 to the top.
        const bool leftFilled = image.getPixelAt (2, 5).getAlpha() > 200;
        const bool topFilled = image.getPixelAt (5, 2).getAlpha() > 200;
        const bool bottomFilled = image.getPixelAt (5, 8).getAlpha() > 200;
        if (c.angle == 0.0f)
            EXPECT_TRUE (leftFilled && ! image.getPixelAt (8, 5).getAlpha());
        else
            EXPECT_TRUE (c.angle < 0.0f ? bottomFilled && ! topFilled : topFilled && ! bottomFilled)
                << "turned by " << c.angle;
        EXPECT_EQ (image.getPixelAt (15, 15).getAlpha(), 0) << "nothing outside the asset";
    }
    s.setLookAndFeel (nullptr);
}

TEST (KX_LookAndFeel, WithoutAnAssetASliderDrawsNothing)
{
    KX_LookAndFeel look;
    // Both a rotary and a bar style are covered, and each must leave every pixel of the 30 x 30
    // image at alpha 0 when no asset is set.
    for (auto style : {juce::Slider::RotaryVerticalDrag, juce::Slider::LinearBarVertical})
    {
        juce::Slider s (style, juce::Slider::NoTextBox);
        s.setSize (30, 30);
        s.setValue (5.0);
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        s.setLookAndFeel (&look);
        const auto image = paintSlider (s);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
        s.setLookAndFeel (nullptr);
    }
}

TEST (KX_LookAndFeel, LinearThumbSlidesAcrossThePaddedArea)
{
    KX_LookAndFeel look;
    auto asset = assetOf (squareSvg, false);
    look.setAsset (asset, 0);
    look.setLinearDirection (KX_LookAndFeel::slideLeftToRight);
    // Only the left padding is set, -0.027 of the 59-pixel width, which moves the start of travel
    // to -0.027 x 59 = -1.593 while the end stays at 59 - 10 = 49, where the 10-pixel square meets
    // the right edge.
    look.setPadding (-0.027f, 0.0f, 0.0f, 0.0f);
    Bar bar (look, 59, 10);

    bar.at (0.0);
    EXPECT_NEAR (asset->stacks[0]->getBoundsFloat().getX(), -0.027f * 59.0f, 1e-4);
    EXPECT_FLOAT_EQ (asset->stacks[0]->getBoundsFloat().getWidth(), 10.0f);

    const auto image = bar.at (1.0);
    EXPECT_NEAR (asset->stacks[0]->getBoundsFloat().getX(), 49.0f, 1e-4);
    EXPECT_EQ (image.getPixelAt (48, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (49, 5).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (58, 5).getAlpha(), 255);
}

TEST (KX_LookAndFeel, LinearDirectionsPlaceTheAssetByTheValue)
{
    struct Case
    {
        int direction;
        juce::Rectangle<float> expected; // on a 40 x 20 slider at v = 0.25
    };
    // Worked numbers for v = 0.25 and a 10-pixel square: direction 2 places it at (1 - 0.25) x (40
    // - 10) = 22.5; 3 and 4 give a 0.25 x 20 = 5-pixel strip at the top or the bottom and 8
    // centres that strip at (20 - 5) / 2 = 7.5; 5, 6 and 7 put the square at the left, the right
    // (40 - 10 = 30) or the centre (15); 0 and 13 fill the whole area.
    for (const auto& c :
         {Case{0, {0.0f, 0.0f, 40.0f, 20.0f}}, Case{2, {22.5f, 0.0f, 10.0f, 20.0f}}, Case{3, {0.0f, 0.0f, 40.0f, 5.0f}},
          Case{4, {0.0f, 15.0f, 40.0f, 5.0f}}, Case{5, {0.0f, 0.0f, 10.0f, 20.0f}},
          Case{6, {30.0f, 0.0f, 10.0f, 20.0f}}, Case{7, {15.0f, 0.0f, 10.0f, 20.0f}},
          Case{8, {0.0f, 7.5f, 40.0f, 5.0f}}, Case{13, {0.0f, 0.0f, 40.0f, 20.0f}}})
    {
        SCOPED_TRACE (c.direction);
        KX_LookAndFeel look;
        auto asset = assetOf (squareSvg, false);
        look.setAsset (asset, 0);
        look.setLinearDirection (c.direction);
        Bar bar (look, 40, 20);
        bar.at (0.25);
        EXPECT_EQ (asset->stacks[0]->getBoundsFloat(), c.expected);
        EXPECT_FLOAT_EQ (asset->getCurrentAlpha(), 1.0f);
    }
}

TEST (KX_LookAndFeel, CrossFadingBarsShareTheValue)
{
    KX_LookAndFeel first, second;
    auto a = assetOf (squareSvg, false);
    auto b = assetOf (squareSvg, false);
    first.setAsset (a, 0);
    second.setAsset (b, 0);
    // The two bars cross-fade: fading in over the lower half gives 0.25 / 0.5 = 0.5 at v = 0.25
    // and full alpha at 0.75, and fading out over the upper half gives full alpha at 0.25 and (1 -
    // 0.75) / 0.5 = 0.5 at v = 0.75.
    first.setLinearDirection (KX_LookAndFeel::fadeInLowerHalf);
    second.setLinearDirection (KX_LookAndFeel::fadeOutUpperHalf);
    Bar barA (first, 20, 20), barB (second, 20, 20);
    struct Case
    {
        double v;
        float a;
        float b;
    };
    for (const auto& c : {Case{0.25, 0.5f, 1.0f}, Case{0.75, 1.0f, 0.5f}})
    {
        barA.at (c.v);
        barB.at (c.v);
        EXPECT_FLOAT_EQ (a->getCurrentAlpha(), c.a);
        EXPECT_FLOAT_EQ (b->getCurrentAlpha(), c.b);
    }

    // The output range scales the position; fade 9 and 10 follow it directly.
    first.setMinMaxVal (0.0f, 0.5f);
    first.setLinearDirection (KX_LookAndFeel::fadeIn);
    barA.at (0.5);
    // With the output range 0 to 0.5, v = 0.5 maps to 0 + 0.5 x 0.5 = 0.25, and fadeIn uses that
    // position as the alpha.
    EXPECT_FLOAT_EQ (first.getCurrentPosition(), 0.25f);
    EXPECT_FLOAT_EQ (a->getCurrentAlpha(), 0.25f);
}

TEST (KX_LookAndFeel, TheValueBoxTakesTheSlidersColoursAndSize)
{
    KX_LookAndFeel look;
    juce::Slider s (juce::Slider::LinearBarVertical, juce::Slider::TextBoxBelow);
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 18);
    // The four colours are distinct, so each check shows which slider colour reached which colour
    // of the box: label text from Label::textColourId, background and outline for both the label
    // and its editor, and editor text from textBoxTextColourId.
    s.setColour (juce::Label::textColourId, juce::Colour (0xff010203));
    s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff040506));
    s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff070809));
    s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff0a0b0c));
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (s));
    EXPECT_EQ (box->getWidth(), 54);
    EXPECT_EQ (box->getHeight(), 18);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    // With the scale still unset the font is 16 pixels high; setScale (2) below doubles it to 32.
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 16.0f);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xff010203));
    EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0xff040506));
    EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0xff070809));
    EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), juce::Colour (0xff0a0b0c));
    EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff040506));
    EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), juce::Colour (0xff070809));

    look.setScale (2.0f);
    box.reset (look.createSliderTextBox (s));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 32.0f);
}

namespace
{
/** The horizontal extent of the pixels that differ from the first pixel of row 0. */
juce::Range<int> inkColumns (const juce::Image& image)
{
    // The background sample is the middle of row 1, and the scan skips 2 pixels on every side so
    // the label's edge is not counted as ink.
    const auto bg = image.getPixelAt (image.getWidth() / 2, 1);
    int lo = image.getWidth(), hi = -1;
    for (int y = 2; y < image.getHeight() - 2; ++y)
        for (int x = 2; x < image.getWidth() - 2; ++x)
            if (image.getPixelAt (x, y) != bg)
                lo = juce::jmin (lo, x), hi = juce::jmax (hi, x);
    // When nothing differs, lo stays at the width and hi at -1, giving an empty range, which the
    // caller checks with isEmpty.
    return {lo, hi + 1};
}

// Draws through the given look-and-feel directly, since the label itself is not attached to it.
juce::Image drawLabel (KX_LookAndFeel& look, juce::Label& label)
{
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    look.drawLabel (g, label);
    return image;
}
} // namespace

TEST (KX_LookAndFeel, InfinityIsDrawnLargerAndTheTextStaysCentred)
{
    KX_LookAndFeel look;
    look.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    look.setColour (juce::Label::outlineColourId, juce::Colours::black);
    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setJustificationType (juce::Justification::centred);
    label.setSize (120, 40);

    label.setText (juce::String::charToString (0x221e), juce::dontSendNotification);
    const auto alone = inkColumns (drawLabel (look, label));
    ASSERT_FALSE (alone.isEmpty());
    // A start plus end near 120 puts the middle of the ink at 60, the centre of the 120-pixel
    // label, within 1.5 pixels.
    EXPECT_NEAR (alone.getStart() + alone.getEnd(), 120, 3) << "centred";

    label.setText ("-" + juce::String::charToString (0x221e), juce::dontSendNotification);
    const auto mixed = inkColumns (drawLabel (look, label));
    // The minus and the sign are centred as a whole, with the middle allowed 2 pixels off, and
    // together they must be wider than the sign alone.
    EXPECT_NEAR (mixed.getStart() + mixed.getEnd(), 120, 4) << "centred as one line";
    EXPECT_GT (mixed.getLength(), alone.getLength());

    label.setText ("8", juce::dontSendNotification);
    const auto eight = inkColumns (drawLabel (look, label));
    EXPECT_GT (alone.getLength(), eight.getLength() * 1.3) << "the sign is larger than an ordinary glyph";
}

TEST (KX_LookAndFeel, ADisabledLabelDrawsItsTextAtHalfAlpha)
{
    KX_LookAndFeel look;
    juce::Label label;
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setText ("8888", juce::dontSendNotification);
    label.setSize (80, 30);
    // Scans the label's inside, 2 pixels in from each edge, for the highest alpha: 255 for enabled
    // text, and about 128, half of it, once the label is disabled.
    const auto maxAlpha = [&]
    {
        const auto image = drawLabel (look, label);
        int m = 0;
        for (int y = 2; y < 28; ++y)
            for (int x = 2; x < 78; ++x)
                m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
        return m;
    };
    EXPECT_EQ (maxAlpha(), 255);
    label.setEnabled (false);
    EXPECT_NEAR (maxAlpha(), 128, 2);
}

TEST (KX_LookAndFeel, MenuSeparatorsAndInactiveItems)
{
    KX_LookAndFeel look;
    juce::Image image (juce::Image::ARGB, 40, 10, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuItem (g, {0, 0, 40, 10}, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // The arguments after the area are separator, active, highlighted, ticked and has-submenu; the
    // separator is two rows in the middle of the 10-pixel area, alpha 0x22 above and 0x10 below,
    // with the rows around it and the 5 side columns left clear.
    EXPECT_EQ (image.getPixelAt (20, 4).getAlpha(), 0x22);
    EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0x10);
    EXPECT_EQ (image.getPixelAt (20, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 4).getAlpha(), 0) << "5 pixels kept free at the sides";

    juce::Image item (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (item);
        // An inactive, highlighted item; the expected alpha at its centre is 0.3 x 0.3 x 255,
        // about 23.
        look.drawPopupMenuItem (g, {0, 0, 60, 20}, false, false, true, false, false, {}, {}, nullptr, nullptr);
    }
    EXPECT_EQ (item.getPixelAt (0, 0).getAlpha(), 0) << "the fill leaves a 1-pixel margin";
    EXPECT_NEAR (item.getPixelAt (30, 10).getAlpha(), 0.3 * 0.3 * 255, 1.5)
        << "the highlight of an inactive item is drawn at 0.3 as well";

    juce::Image ticked (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (ticked);
        const auto white = juce::Colours::white;
        // An inactive ticked item with a white text colour; the tick is looked for in the first 16
        // columns and should reach about 0.3 x 255 = 77.
        look.drawPopupMenuItem (g, {0, 0, 60, 20}, false, false, false, true, false, {}, {}, nullptr, &white);
    }
    int tickAlpha = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x)
            tickAlpha = juce::jmax (tickAlpha, (int) ticked.getPixelAt (x, y).getAlpha());
    EXPECT_NEAR (tickAlpha, 0.3 * 255, 2) << "the tick of an inactive item";

    int w = 0, h = 0;
    // A separator asks for 50 by 10 when no standard height is given and for a height of 12 with a
    // standard height of 24; at scale 2 an empty ordinary item with a standard height of 30 comes
    // out as 88 by 44.
    look.getIdealPopupMenuItemSize ("x", true, 0, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
    look.getIdealPopupMenuItemSize ("x", true, 24, w, h);
    EXPECT_EQ (h, 12);
    look.setScale (2.0f);
    look.getIdealPopupMenuItemSize ("", false, 30, w, h);
    EXPECT_EQ (h, 44);
    EXPECT_EQ (w, 88);
}

TEST (KX_LookAndFeel, ButtonBackgroundsDesaturateAndRespondToTheMouse)
{
    KX_LookAndFeel look;
    juce::TextButton button;
    button.setSize (40, 40);
    const auto centre = [&] (bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colour (0xffff0000), highlighted, down);
        return image.getPixelAt (20, 20);
    };
    // The expected colours start from red with its saturation multiplied by 0.3: pressed under the
    // mouse is that base brightened by 0.4, and hover alone darkens it by 0.1.
    const auto base = juce::Colour (0xffff0000).withMultipliedSaturation (0.3f);
    EXPECT_NEAR (centre (false, false).getSaturation(), base.getSaturation(), 0.02f);
    EXPECT_NEAR (centre (true, true).getBrightness(), base.brighter (0.4f).getBrightness(), 0.02f);
    EXPECT_NEAR (centre (true, false).getBrightness(), base.darker (0.1f).getBrightness(), 0.02f)
        << "a bright colour darkens under the mouse";
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0) << "a 2-pixel margin";
}

TEST (KX_LookAndFeel, StartsUnsetWithTheProductColoursAndNoHostScale)
{
    KX_LookAndFeel lf;
    // A scale of -1 stands for no scale set yet, while the host scale starts at 1.
    EXPECT_FLOAT_EQ (lf.getScale(), -1.0f);
    EXPECT_FLOAT_EQ (lf.hostScale, 1.0f);
    EXPECT_EQ (lf.menuBackground, KX::BG);
    EXPECT_EQ (lf.accentColour, KX::YELLOW);
    EXPECT_EQ (lf.highlightColour, KX::BG.brighter (0.25f));
}
