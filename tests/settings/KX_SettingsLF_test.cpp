// The settings dialog's style, drawn at two scales and probed at the sizes it promises.

#include "OverlayTestHelpers.h"
#include "editor/FontAwesomeIcons.h"
#include "settings/KX_CenteredSliderLabel.h"
#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsLF.h"
#include "settings/KX_SettingsStyle.h"
#include "settings/KX_StaticTextEditor.h"

#include <gtest/gtest.h>

using namespace orvel::test;
using orvel::test::near;

namespace
{
// The default dialog theme. The colour predicates below compare against it, so tests that change
// lf.theme would need their own predicates.
const KX_SettingsTheme theme;

// Paints a text button the way its own paint does, background first and then text. The highlighted
// flag is passed as the mouse-over state, and the button is never shown as pressed.
juce::Image renderTextButton (KX_SettingsLF& lf, juce::TextButton& b, bool highlighted = false)
{
    auto image = blankImage (b.getWidth(), b.getHeight());
    juce::Graphics g (image);
    lf.drawButtonBackground (g, b, juce::Colours::red, highlighted, false);
    lf.drawButtonText (g, b, highlighted, false);
    return image;
}

// The alpha floor of 150 keeps faint accent fills, such as the 15% push-box fill of about 38, from
// counting as accent ink.
bool isAccent (juce::Colour c)
{
    return near (c, theme.accent, 40) && c.getAlpha() > 150;
}
bool isLabel (juce::Colour c)
{
    // The colour is compared with alpha removed, so partly transparent, anti-aliased outline
    // pixels still count if their alpha is above 100.
    return near (c.withAlpha (1.0f), theme.label, 40) && c.getAlpha() > 100;
}
bool isText (juce::Colour c)
{
    return isWhite (c);
}

// Runs every TEST_P at each scale in the instantiation; SetUp sets the look-and-feel scale before
// the test body.
class SettingsLFTest : public ::testing::TestWithParam<float>
{
protected:
    void SetUp() override { lf.scale = GetParam(); }
    KX_SettingsLF lf;
};
} // namespace

TEST_P (SettingsLFTest, CheckBoxSizeTextOffsetAndStates)
{
    const float s = GetParam();
    // The box side is 14*s, and the text starts 8*s after it. At s = 2: n = 28 and offset 44, the
    // same values as the 2.0 row of the table test below.
    const int n = (int) (14.0f * s);
    const int offset = n + (int) (8.0f * s);
    Styled<juce::ToggleButton> toggle (lf, 200, (int) (28 * s), "Wide");
    const int boxTop = toggle.getHeight() / 2 - n / 2;
    // The box is inset by the 1.5*s outline and centred vertically, so (cx, cy) is the box centre.
    // The off and hovered states must leave it empty, and the on state must put the accent mark
    // there.
    const int cx = (int) (1.5f * s) + n / 2, cy = boxTop + n / 2;

    auto off = renderToggle (lf, toggle);
    const auto offBox = inkBounds (off, isLabel);
    // The stroke adds 1.5*s to the ink width of the box.
    EXPECT_NEAR (offBox.getWidth(), n + 1.5f * s, 1.5f) << "the box plus its outline";
    EXPECT_NEAR (offBox.getX(), 1, 1);
    EXPECT_FALSE (isVisible (off.getPixelAt (cx, cy))) << "an off box is hollow";
    EXPECT_GE (inkBounds (off, isText).getX(), offset);
    EXPECT_LE (inkBounds (off, isText).getX(), offset + (int) (3 * s));

    auto hovered = renderToggle (lf, toggle, true);
    // A hovered box draws its outline in the accent, so no label-coloured ink remains.
    EXPECT_TRUE (inkBounds (hovered, isLabel).isEmpty()) << "hover outlines in the accent";
    EXPECT_FALSE (isVisible (hovered.getPixelAt (cx, cy)));

    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = renderToggle (lf, toggle);
    EXPECT_TRUE (isAccent (on.getPixelAt (cx, cy))) << "an on box has the inner mark";
    EXPECT_TRUE (inkBounds (on, isLabel).isEmpty());
}

TEST_P (SettingsLFTest, RadioCircleWinsOverTheRadioGroup)
{
    const float s = GetParam();
    Styled<juce::ToggleButton> toggle (lf, 160, (int) (28 * s), "125%");
    // A radio group would normally make a push box. The "radio_circle" property must take priority
    // and draw a circle.
    toggle.setRadioGroupId (22);
    toggle.getProperties().set ("kx_style", "radio_circle");
    const float d = 14.0f * s;
    const int cx = (int) (1.5f * s + d / 2), cy = toggle.getHeight() / 2;

    auto off = renderToggle (lf, toggle);
    EXPECT_FALSE (isVisible (off.getPixelAt (cx, cy)));
    const auto ring = inkBounds (off, isLabel);
    EXPECT_NEAR (ring.getWidth(), d + 1.5f * s, 2.0f);
    EXPECT_GE (inkBounds (off, isText).getX(), (int) (14 * s) + (int) (8 * s));

    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = renderToggle (lf, toggle);
    EXPECT_TRUE (isAccent (on.getPixelAt (cx, cy))) << "the dot";
    // The inner dot's diameter is d/2, so its radius is d/4. A point 0.3*d from the centre lies
    // outside it: at s = 1, 4 pixels out against a 3.5-pixel radius.
    EXPECT_FALSE (isAccent (on.getPixelAt (cx + (int) (d * 0.3f), cy))) << "the dot is half the diameter";
}

TEST_P (SettingsLFTest, PushBoxFillsWhenOnAndCentresItsText)
{
    const float s = GetParam();
    Styled<juce::ToggleButton> toggle (lf, (int) (100 * s), (int) (22 * s), "Linear");
    // A radio group without the circle property draws as a push box: a full-width outline with
    // centred text.
    toggle.setRadioGroupId (1);

    auto off = renderToggle (lf, toggle);
    const auto outline = inkBounds (off, isLabel);
    EXPECT_NEAR (outline.getX(), 1, 1);
    EXPECT_NEAR (outline.getRight(), toggle.getWidth() - 1, 1);
    // The point 5*(int)s pixels in lies inside the outline, where an off box is empty and an on
    // box shows its fill.
    EXPECT_FALSE (isVisible (off.getPixelAt (5 * (int) s, toggle.getHeight() / 2)));
    const auto text = inkBounds (off, isText);
    EXPECT_NEAR (text.getCentreX(), toggle.getWidth() / 2, 2);

    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = renderToggle (lf, toggle);
    const auto fill = on.getPixelAt (5 * (int) s, toggle.getHeight() / 2);
    // The fill is the accent at alpha 0.15, about 38 of 255, with a tolerance of 3.
    EXPECT_NEAR (fill.getAlpha(), 0.15f * 255, 3) << "a faint accent fill";
    EXPECT_TRUE (near (fill.withAlpha (1.0f), theme.accent, 6));
    EXPECT_TRUE (inkBounds (on, isLabel).isEmpty());
}

TEST_P (SettingsLFTest, DisabledTextButtonShowsNoFillAndFadedColours)
{
    const float s = GetParam();
    Styled<juce::TextButton> button (lf, (int) (120 * s), (int) (22 * s), "Download");
    button.setToggleState (true, juce::dontSendNotification);
    button.setEnabled (false);

    auto image = renderTextButton (lf, button, true);
    EXPECT_FALSE (isVisible (image.getPixelAt (4 * (int) s, button.getHeight() / 2))) << "no fill even when on";
    // The top edge at 1.5*s is the outline, drawn in the label colour at alpha 0.35, about 89.
    const auto edge = image.getPixelAt (button.getWidth() / 2, (int) (1.5f * s));
    EXPECT_NEAR (edge.getAlpha(), 0.35f * 255, 25);
    EXPECT_TRUE (near (edge.withAlpha (1.0f), theme.label, 20));
    // The text is the label colour at 0.4: nowhere brighter than that.
    const auto text = inkBounds (image, [] (juce::Colour c) { return c.getAlpha() > 0.45f * 255; });
    EXPECT_TRUE (text.isEmpty());

    button.setEnabled (true);
    auto enabled = renderTextButton (lf, button);
    // Enabled again, the toggled-on button shows the 15% fill that was suppressed while disabled.
    EXPECT_NEAR (enabled.getPixelAt (4 * (int) s, button.getHeight() / 2).getAlpha(), 0.15f * 255, 3);
}

TEST_P (SettingsLFTest, IconGlyphsDrawInTheIconFaceAtTheirHeight)
{
    const float s = GetParam();
    struct Case
    {
        juce::juce_wchar first;
        int height;
        bool icon;
    };
    // The first two cases must match text drawn with the icon face and the third with the regular
    // face. Icon glyphs get min(16*s, 0.6*height): at s = 1 and height 28 that is 16, and at
    // height 20 it is 12.
    for (const auto& c :
         {Case{0xf013, (int) (28 * s), true}, Case{0xf013, 20, true}, Case{0xefff, (int) (28 * s), false}})
    {
        Styled<juce::TextButton> button (lf, (int) (40 * s), c.height, juce::String::charToString (c.first));
        auto drawn = blankImage (button.getWidth(), button.getHeight());
        {
            juce::Graphics g (drawn);
            lf.drawButtonText (g, button, false, false);
        }
        auto expected = blankImage (button.getWidth(), button.getHeight());
        {
            juce::Graphics g (expected);
            g.setColour (theme.text);
            const auto font = c.icon ? juce::Font (FontAwesomeIcons::getTypeface())
                                           .withHeight (juce::jmin (16.0f * s, 0.6f * (float) c.height))
                                     : KX_Fonts::getRegular (14.0f * s);
            g.setFont (font);
            g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
        }
        // Compares the drawing against the expected picture pixel for pixel, so a change in face,
        // height, colour or justification fails here.
        EXPECT_TRUE (samePixels (drawn, expected)) << std::hex << (int) c.first << " at height " << c.height;
        if (c.icon)
        {
            // Guards against both images being empty, which would also compare equal.
            EXPECT_FALSE (inkBounds (drawn, isVisible).isEmpty());
        }
    }
}

TEST_P (SettingsLFTest, SliderOutlineAndScrollbarThumb)
{
    const float s = GetParam();
    juce::Slider slider;
    auto image = blankImage (100, 40);
    {
        juce::Graphics g (image);
        // A bar-style slider in an 80 by 24 area must draw only an outline, with no fill and no
        // thumb.
        lf.drawLinearSlider (g, 0, 0, 80, 24, 0.5f, 0, 1, juce::Slider::LinearBarVertical, slider);
    }
    const auto outline = inkBounds (image, isVisible);
    EXPECT_NEAR (outline.getWidth(), 80, 2);
    EXPECT_FALSE (isVisible (image.getPixelAt (40, 12))) << "no fill, no thumb";

    juce::ScrollBar bar (true);
    auto thumb = blankImage (12, 200);
    {
        juce::Graphics g (thumb);
        lf.drawScrollbar (g, bar, 0, 0, 12, 200, true, 50, 40, false, false);
    }
    const auto ink = inkBounds (thumb, isVisible);
    // A thumb at 50 with length 40 draws from 51 to 89, one pixel in on each side. The
    // look-and-feel scale does not change this, so s is unused.
    EXPECT_EQ (ink.getY(), 51) << "one pixel in at every scale";
    EXPECT_EQ (ink.getBottom(), 89);
    EXPECT_EQ (ink.getX(), 1);
    // The thumb's middle has alpha 0.6*255, rounded to 153.
    EXPECT_EQ (thumb.getPixelAt (6, 70).getAlpha(), (juce::uint8) juce::roundToInt (0.6f * 255));
    (void) s;
}

INSTANTIATE_TEST_SUITE_P (Scales, SettingsLFTest, ::testing::Values (1.0f, 2.0f));

TEST (SettingsLF, CheckBoxGeometryAtTheDialogScales)
{
    // The box side and the start of the text at each scale the dialog uses.
    struct Row
    {
        float scale;
        int box, textStart;
    };
    // The box is (int)(14*scale) and the text starts at box + (int)(8*scale). At 1.25: 17 + 10 =
    // 27; at 1.5: 21 + 12 = 33; at 2: 28 + 16 = 44.
    for (const auto& row : {Row{1.25f, 17, 27}, Row{1.5f, 21, 33}, Row{2.0f, 28, 44}})
    {
        KX_SettingsLF lf;
        lf.scale = row.scale;
        Styled<juce::ToggleButton> toggle (lf, 300, 60, "W");
        auto image = renderToggle (lf, toggle);
        EXPECT_NEAR (inkBounds (image, isLabel).getWidth(), row.box + 1.5f * row.scale, 1.5f) << row.scale;
        EXPECT_NEAR (inkBounds (image, isText).getX(), row.textStart, 3) << row.scale;
    }
}

TEST (SettingsLF, SliderTextBoxIsCentredInTheDialogColours)
{
    KX_SettingsLF lf;
    lf.scale = 1.5f;
    lf.theme.accent = juce::Colours::orange;
    juce::Slider slider;
    std::unique_ptr<juce::Label> box (lf.createSliderTextBox (slider));
    ASSERT_NE (dynamic_cast<KX_CenteredSliderLabel*> (box.get()), nullptr);
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    // The text box font is 14 times the scale: 14 * 1.5 = 21.
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 21.0f);
    EXPECT_EQ (box->findColour (juce::Label::outlineWhenEditingColourId), juce::Colours::orange);
    EXPECT_EQ (box->findColour (juce::TextEditor::highlightColourId), juce::Colours::orange.withAlpha (0.3f));

    box->setText ("42", juce::dontSendNotification);
    box->setBounds (0, 0, 80, 24);
    // The centred justification must also carry over to the editor shown while typing, not only to
    // the label.
    box->showEditor();
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (box->getCurrentTextEditor()->getJustificationType(), juce::Justification::centred);
}

TEST (SettingsFonts, OneTypefacePerFaceAtAnyHeight)
{
    // Different heights give fonts that share one typeface, while bold and italic each get a
    // typeface of their own.
    const auto a = KX_Fonts::getRegular (13.0f), b = KX_Fonts::getRegular (21.0f);
    EXPECT_EQ (a.getTypefacePtr().get(), b.getTypefacePtr().get());
    EXPECT_FLOAT_EQ (b.getHeight(), 21.0f);
    EXPECT_NE (KX_Fonts::getBold (13.0f).getTypefacePtr().get(), a.getTypefacePtr().get());
    EXPECT_NE (KX_Fonts::getItalic (13.0f).getTypefacePtr().get(), a.getTypefacePtr().get());
    EXPECT_TRUE (KX_Fonts::getBold (13.0f).getTypefaceStyle().containsIgnoreCase ("semibold"));
}

TEST (SettingsStyle, HoverReachesOnlyDirectChildButtons)
{
    juce::Component parent, middle;
    juce::TextButton direct, nested;
    juce::Label label;
    parent.addAndMakeVisible (direct);
    parent.addAndMakeVisible (middle);
    parent.addAndMakeVisible (label);
    middle.addAndMakeVisible (nested);
    nested.setWantsKeyboardFocus (true);

    // Only direct child buttons are changed: the nested button keeps the focus flags it was given.
    kx_enableHoverOnButtons (parent);
    EXPECT_FALSE (direct.getWantsKeyboardFocus());
    EXPECT_FALSE (direct.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (nested.getWantsKeyboardFocus());
    EXPECT_TRUE (nested.getMouseClickGrabsKeyboardFocus());
}

TEST (SettingsStyle, TextEditorColoursAndFontForLaterText)
{
    KX_SettingsTheme t;
    t.accent = juce::Colours::cyan;
    juce::TextEditor editor;
    // The font height is 13 times the scale, so 2.0 gives 26. Text set afterwards must still use
    // the themed font and colours.
    kx_themeTextEditor (editor, t, 2.0f);
    editor.setText ("added later");
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), juce::Colours::cyan.withAlpha (0.3f));
    EXPECT_EQ (editor.findColour (juce::ScrollBar::thumbColourId), juce::Colours::cyan.withAlpha (0.6f));
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 26.0f);
    EXPECT_EQ (editor.getFont().getTypefacePtr().get(), KX_Fonts::getRegular (1.0f).getTypefacePtr().get());
}

TEST (StaticTextEditor, ClicksNeitherMoveTheCaretNorSelectAndKeysDoNotEdit)
{
    KX_StaticTextEditor editor;
    editor.setBounds (0, 0, 200, 40);
    editor.setText ("Plugin Latency: 0 samples");
    editor.setCaretPosition (0);
    // The handlers are called directly with a press at x 120, so no mouse is needed and the caret
    // and selection can be checked right afterwards.
    const auto e = mouseEventAt (editor, {120.0f, 10.0f}, {10.0f, 10.0f});
    editor.mouseDown (e);
    editor.mouseDrag (e);
    editor.mouseDoubleClick (e);
    EXPECT_EQ (editor.getCaretPosition(), 0);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    editor.keyPressed (juce::KeyPress ('x'));
    EXPECT_EQ (editor.getText(), "Plugin Latency: 0 samples");
}
