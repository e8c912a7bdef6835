/*
 * Tests the overlay look-and-feel variants by rendering into blank images and checking ink bounds
 * or single pixels. The symbol variant is checked for per-glyph sizes and for drawing no face or
 * tick box, the checkbox variant for the place, mark and fading of its ticked face, and the text
 * editor variants for their disabled fill, missing outline and label frames. The local
 * glyphInkHeight draws one icon in black at a given height and returns its ink height as the
 * expected value.
 */
#include "lookandfeel/LfBubbleTextEditor.h"
#include "lookandfeel/LfTextEditor.h"
#include "lookandfeel/LookAndFeelOverlayCheckbox.h"
#include "lookandfeel/LookAndFeelOverlaySymbol.h"

#include "RenderTestHelpers.h"
#include "editor/FontAwesomeIcons.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
int glyphInkHeight (int codePoint, float height)
{
    auto image = blankImage (40, 40);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    FontAwesomeIcons::drawIcon (g, codePoint, height, {0.0f, 0.0f, 40.0f, 40.0f});
    return inkBounds (image, isVisible).getHeight();
}
} // namespace

TEST (LookAndFeelOverlaySymbol, ArrowsAndTheUpCaretAreDrawnSmaller)
{
    LookAndFeelOverlaySymbol lf;
    struct Case
    {
        juce::String text;
        int codePoint;
        float height;
    };
    const auto up = juce::String::charToString (0xf0d8);
    const auto down = juce::String::charToString (0xf0d7);
    // The up caret is expected at height 10 and the down one at 11, compared exactly.
    for (const auto& c : {Case{up, 0xf0d8, 10.0f}, Case{down, 0xf0d7, 11.0f}})
    {
        Styled<juce::ToggleButton> toggle (lf, 40, 40, c.text);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        EXPECT_EQ (inkBounds (renderToggle (lf, toggle), isVisible).getHeight(), glyphInkHeight (c.codePoint, c.height))
            << std::hex << c.codePoint;
    }

    // Two glyphs are not the single small glyph: the caret pair is drawn at 11.
    Styled<juce::ToggleButton> pair (lf, 40, 40, up + up);
    pair.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    EXPECT_EQ (inkBounds (renderToggle (lf, pair), isVisible).getHeight(), glyphInkHeight (0xf0d8, 11.0f));
}

TEST (LookAndFeelOverlaySymbol, ToggleShowsNoFaceOrTickBoxInAnyState)
{
    LookAndFeelOverlaySymbol lf;
    Styled<juce::ToggleButton> toggle (lf, 40, 30, juce::String::charToString (0xf013));
    // Both text colours are transparent, so any visible ink would come from a face or tick box.
    toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
    for (const bool on : {false, true})
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        EXPECT_TRUE (inkBounds (renderToggle (lf, toggle), isVisible).isEmpty()) << on;
    }
}

TEST (LookAndFeelOverlayCheckbox, TickedBoxIsAFaceWithACentredCheckMark)
{
    LookAndFeelOverlayCheckbox lf;
    Styled<juce::ToggleButton> toggle (lf, 40, 30);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto image = renderToggle (lf, toggle);

    // The face covers (0, 5, 15, 15) plus its half-pixel shadow.
    const auto face = inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 0 && ! isDark (c); });
    EXPECT_EQ (face.getPosition(), juce::Point<int> (0, 5));
    EXPECT_NEAR (face.getWidth(), 16, 1);

    const auto mark =
        inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.15f; });
    ASSERT_FALSE (mark.isEmpty());
    EXPECT_NEAR (mark.toFloat().getCentreX(), 8.5f, 1.0f);
    EXPECT_NEAR (mark.toFloat().getCentreY(), 10.5f, 1.0f);
}

TEST (LookAndFeelOverlayCheckbox, DisabledBoxFadesWithinTheDisabledToggle)
{
    LookAndFeelOverlayCheckbox lf;
    Styled<juce::ToggleButton> toggle (lf, 40, 30);
    toggle.setEnabled (false);
    // Face body 40 % inside the toggle's 50 %: about a fifth of full alpha.
    EXPECT_NEAR (renderToggle (lf, toggle).getPixelAt (7, 12).getAlpha(), 51, 3);
}

TEST (LfTextEditor, FieldIsLightGreyWhenDisabledAndNeverOutlined)
{
    LfTextEditor lf;
    juce::TextEditor editor;
    editor.setEnabled (false);
    auto image = blankImage (40, 20);
    {
        juce::Graphics g (image);
        lf.fillTextEditorBackground (g, 40, 20, editor);
        lf.drawTextEditorOutline (g, 40, 20, editor);
    }
    // A corner and the middle both hold the fill, so the disabled field is filled to its edge and
    // no outline covers it.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xffeeeeee));
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colour (0xffeeeeee));
}

TEST (LfTextEditor, LabelsCarryABlackFrameAndBubbleLabelsStayBlack)
{
    LfTextEditor field;
    LfBubbleTextEditor bubble;
    // The same red-text label is drawn with each variant through a base pointer.
    for (LookAndFeelOverlay* lf : std::initializer_list<LookAndFeelOverlay*>{&field, &bubble})
    {
        juce::Label label ({}, "MMMM");
        label.setBounds (0, 0, 80, 24);
        label.setColour (juce::Label::textColourId, juce::Colours::red);
        label.setLookAndFeel (lf);
        auto image = blankImage (80, 24);
        {
            juce::Graphics g (image);
            lf->drawLabel (g, label);
        }
        // The look-and-feel is detached before the label goes out of scope.
        label.setLookAndFeel (nullptr);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (79, 23), juce::Colours::black);
        const auto red = inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 128 && c.getRed() > 200; });
        // Both variants frame the label in black at opposite corners, but only the field variant
        // shows the red text colour.
        EXPECT_EQ (red.isEmpty(), lf == &bubble);
    }
}
