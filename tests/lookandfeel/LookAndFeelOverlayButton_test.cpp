/*
 * Tests LookAndFeelOverlayButton, its dark variant and LookAndFeelBigLabel by drawing buttons,
 * toggles and labels into blank images and measuring the inked pixels. renderLabel calls drawLabel
 * directly on an image the size of the label, so the layout comes only from the label's bounds,
 * border and justification. isText111111 matches one exact opaque colour, which lets tests
 * separate the text from a white copy and from antialiased edges.
 */
#include "lookandfeel/LookAndFeelBigLabel.h"
#include "lookandfeel/LookAndFeelOverlayButton.h"
#include "lookandfeel/LookAndFeelOverlayButtonDark.h"

#include "RenderTestHelpers.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
juce::Image renderLabel (juce::LookAndFeel& lf, juce::Label& label)
{
    auto image = blankImage (label.getWidth(), label.getHeight());
    juce::Graphics g (image);
    lf.drawLabel (g, label);
    return image;
}

bool isText111111 (juce::Colour c)
{
    // Exact equality ignores blended edge pixels, so the box found is the fully covered core of
    // the glyphs.
    return c == juce::Colour (0xff111111);
}
} // namespace

TEST (LookAndFeelOverlayButton, TextButtonHasNoFaceAndOneLookInEveryState)
{
    LookAndFeelOverlayButton lf;
    Styled<juce::TextButton> button (lf, 100, 30, "Cancel");
    struct State
    {
        bool enabled, on;
    };
    // The same pixels are expected when the button is enabled and off, disabled and off, and
    // enabled and on.
    for (const auto& state : {State{true, false}, State{false, false}, State{true, true}})
    {
        button.setEnabled (state.enabled);
        button.setToggleState (state.on, juce::dontSendNotification);
        auto image = blankImage (100, 30);
        {
            juce::Graphics g (image);
            lf.drawButtonBackground (g, button, juce::Colours::red, true, true);
            lf.drawButtonText (g, button, true, true);
        }
        // A transparent pixel near the corner shows that no face is drawn, even though red is
        // passed as the background colour.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
        const auto text = inkBounds (image, isText111111);
        ASSERT_FALSE (text.isEmpty());
        // The white ink ends one row below the dark text, which places a white copy one pixel
        // lower behind the text.
        EXPECT_EQ (inkBounds (image, isWhite).getBottom(), text.getBottom() + 1);
    }
}

TEST (LookAndFeelOverlayButton, NavigationToggleDarkensWhileHovered)
{
    LookAndFeelOverlayButton lf;
    Styled<juce::ToggleButton> toggle (lf, 120, 24, "General");
    // Returns the lowest brightness among fully opaque pixels, which ignores the antialiased
    // edges.
    const auto darkest = [&] (bool highlighted)
    {
        const auto image = renderToggle (lf, toggle, highlighted);
        float lowest = 1.0f;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    lowest = juce::jmin (lowest, image.getPixelAt (x, y).getBrightness());
        return lowest;
    };
    EXPECT_NEAR (darkest (false), juce::Colour (0xff999999).getBrightness(), 0.01f);
    EXPECT_NEAR (darkest (true), 0.0f, 0.01f);
    // Repeating the unhovered render after the hovered one shows that hovering leaves no lasting
    // state.
    EXPECT_NEAR (darkest (false), juce::Colour (0xff999999).getBrightness(), 0.01f);
}

TEST (LookAndFeelOverlayButton, CaptionBorderMovesOnlyTheTextOrigin)
{
    LookAndFeelOverlayButton lf;
    juce::Label plain ({}, "Caption");
    plain.setBounds (0, 0, 120, 30);
    plain.setJustificationType (juce::Justification::topLeft);
    plain.setBorderSize ({});
    juce::Label bordered ({}, "Caption");
    bordered.setBounds (0, 0, 120, 30);
    bordered.setJustificationType (juce::Justification::topLeft);
    bordered.setBorderSize ({3, 5, 0, 0});

    const auto a = renderLabel (lf, plain);
    const auto b = renderLabel (lf, bordered);
    ASSERT_FALSE (inkBounds (a, isVisible).isEmpty());
    // A border of top 3 and left 5 shifts the ink by exactly (5, 3) and does not resize or clip
    // it.
    EXPECT_EQ (inkBounds (b, isVisible), inkBounds (a, isVisible).translated (5, 3));
}

TEST (LookAndFeelOverlayButton, CaptionAndTitleHeightsFollowTheScale)
{
    LookAndFeelOverlayButton caption;
    LookAndFeelBigLabel title;
    juce::Label label ({}, "Hg");
    label.setBounds (0, 0, 200, 60);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff111111));

    // Caption at 1.5 and title at 1 are both 24 pixels: the same glyphs.
    caption.scale = 1.5f;
    const auto big = inkBounds (renderLabel (caption, label), isVisible);
    const auto titled = inkBounds (renderLabel (title, label), isVisible);
    EXPECT_EQ (big, titled);

    caption.scale = 1.0f;
    const auto small = inkBounds (renderLabel (caption, label), isVisible);
    // At scale 1 the caption is about two-thirds as high as at scale 1.5, within 2 pixels of
    // rounding.
    EXPECT_NEAR ((float) small.getHeight() * 1.5f, (float) big.getHeight(), 2.0f);
}

TEST (LookAndFeelOverlayButton, LabelBeingEditedShowsOnlyItsBackground)
{
    LookAndFeelOverlayButton lf;
    juce::Label label ({}, "Caption");
    label.setBounds (0, 0, 120, 30);
    label.setEditable (true);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    const auto image = renderLabel (lf, label);
    // An empty box of non-red pixels means the whole label is filled red while editing and no text
    // is drawn.
    EXPECT_EQ (inkBounds (image, [] (juce::Colour c) { return c != juce::Colours::red; }), juce::Rectangle<int>());
}

TEST (LookAndFeelBigLabel, TitleColourIgnoresTheLabelsColourAndState)
{
    LookAndFeelBigLabel lf;
    juce::Label label ({}, "Title");
    label.setBounds (0, 0, 150, 40);
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    label.setEnabled (false);
    // The title is still drawn in the fixed colour, although the label asks for red and is
    // disabled.
    EXPECT_FALSE (inkBounds (renderLabel (lf, label), isText111111).isEmpty());
}

TEST (LookAndFeelOverlayButtonDark, TextTakesTheButtonsColoursWithoutAWhiteCopy)
{
    LookAndFeelOverlayButtonDark lf;
    Styled<juce::TextButton> button (lf, 100, 30, "Apply");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    auto image = blankImage (100, 30);
    {
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::blue, false, false);
        lf.drawButtonText (g, button, false, false);
    }
    // The dark variant draws its text in the button's textColourOffId and adds no white copy.
    EXPECT_FALSE (inkBounds (image, [] (juce::Colour c) { return c == juce::Colours::red; }).isEmpty());
    EXPECT_TRUE (inkBounds (image, isWhite).isEmpty());
    // Its own default for textColourOffId is a translucent black.
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOffId).getARGB(), 0xaa000000u);
}
