/*
 * Exercises LookAndFeelOverlay: its colour table, its typeface choice, its scale-dependent sizes,
 * the layout of the combo box, slider text box and window buttons, and the pixels of faces, tick
 * boxes, text fields, alert frames and tooltips. Most tests draw one element into a blank image
 * and check single pixels, or the inkBounds of pixels matched by predicates such as isDark and
 * isWhite. The public scale field starts at 1 and is set before measuring or drawing, and the case
 * tables record which results follow it. drawAlertFrame is protected, so local subclasses
 * re-export it with a using declaration.
 */
#include "lookandfeel/LookAndFeelOverlay.h"

#include "RenderTestHelpers.h"
#include "editor/FontManager.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{

// The MIDI keyboard's note colour id; its module is not part of the build.
constexpr int midiWhiteNoteColourId = 0x1005000;

} // namespace

TEST (LookAndFeelOverlay, ColourTableReplacesTheDarkDefaultsAndKeepsTheRest)
{
    LookAndFeelOverlay lf;
    juce::LookAndFeel_V4 v4;
    const std::pair<int, juce::uint32> expected[] = {
        {juce::ToggleButton::textColourId, 0xff000000},          {juce::TextEditor::outlineColourId, 0x00000000},
        {juce::TextButton::buttonColourId, 0xff111111},          {juce::TextEditor::backgroundColourId, 0xfff2f2f2},
        {juce::PopupMenu::backgroundColourId, 0xfff4f4f4},       {juce::AlertWindow::backgroundColourId, 0xffededed},
        {juce::TooltipWindow::outlineColourId, 0x4c000000},      {midiWhiteNoteColourId, 0xffffffff},
        {juce::ResizableWindow::backgroundColourId, 0xff777777},
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << std::hex << id;
    // An id the table does not set falls back to the LookAndFeel_V4 default.
    EXPECT_EQ (lf.findColour (juce::ScrollBar::trackColourId), v4.findColour (juce::ScrollBar::trackColourId));
    EXPECT_EQ (lf.scale, 1.0f);
}

TEST (LookAndFeelOverlay, EveryFontWithoutItsOwnTypefaceIsOpenSansRegular)
{
    LookAndFeelOverlay lf;
    const auto regular = FontManager::getInstance()->getRegularTypeFace (false);
    // Raw pointers are compared, so even a named bold face must return the very same shared
    // regular typeface object.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Some Other Face", 12.0f, juce::Font::bold)).get(), regular.get());
}

TEST (LookAndFeelOverlay, SizesFollowTheScale)
{
    struct Case
    {
        float scale;
        int alertButton, separatorWidth, wrapWidth;
    };
    for (const auto& c :
         {Case{1.0f, 22, 50, 300}, Case{1.25f, 28, 63, 375}, Case{1.5f, 33, 75, 450}, Case{2.0f, 45, 101, 601}})
    {
        // A fresh object per case keeps the previous case's scale from carrying over.
        LookAndFeelOverlay lf;
        lf.scale = c.scale;
        EXPECT_EQ (lf.getAlertWindowButtonHeight(), c.alertButton) << c.scale;

        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize ("x", true, 0, w, h);
        EXPECT_EQ (w, c.separatorWidth) << c.scale;
        // A separator's height depends on standardHeight, giving 10 for 0 and 12 for 24, and stays
        // the same at every scale.
        EXPECT_EQ (h, 10);
        lf.getIdealPopupMenuItemSize ("x", true, 24, w, h);
        EXPECT_EQ (h, 12);

        // A long text wraps at the scaled width; its bounds start at the origin.
        const auto text = juce::String ("word ").repeatedString ("word ", 200);
        const auto bounds = lf.getTooltipBounds (text, {500, 500}, {0, 0, 2000, 2000});
        EXPECT_EQ (bounds.getPosition(), juce::Point<int>());
        EXPECT_LE (bounds.getWidth(), c.wrapWidth);
        // A width above 85 percent of the wrap width shows that the lines really fill close to the
        // limit.
        EXPECT_GT (bounds.getWidth(), c.wrapWidth * 85 / 100);

        juce::ComboBox box;
        // The combo box font stays at 14 at every scale, while the popup menu font is 14 times the
        // scale.
        EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f * c.scale);
    }
}

TEST (LookAndFeelOverlay, PopupItemHeightAtTheDesignScale)
{
    LookAndFeelOverlay lf;
    int w = 0, h = 0;
    lf.getIdealPopupMenuItemSize ("Item", false, 0, w, h);
    // At scale 1 an item is 18 high when standardHeight is 0, and a standardHeight of 24 takes
    // over directly.
    EXPECT_EQ (h, 18);
    lf.getIdealPopupMenuItemSize ("Item", false, 24, w, h);
    EXPECT_EQ (h, 24);
    // The width is the text width in the menu font plus 48.
    EXPECT_EQ (w, lf.getPopupMenuFont().getStringWidth ("Item") + 48);
}

TEST (LookAndFeelOverlay, ComboBoxTextAndSliderTextBoxLayout)
{
    LookAndFeelOverlay lf;
    juce::ComboBox box;
    box.setSize (120, 30);
    std::unique_ptr<juce::Label> label (lf.createComboBoxTextBox (box));
    lf.positionComboBoxText (box, *label);
    // In a 120 by 30 box the text label is inset 8 on the left, 16 on the right (120 - 8 - 16 =
    // 96) and 2 at the top and bottom.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 2, 96, 26));

    lf.scale = 2.0f;
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
    bar.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::red);
    std::unique_ptr<juce::Label> textBox (lf.createSliderTextBox (bar));
    // At scale 2 the text box is still 50 by 20 with a 14-high font, so its size is not scaled.
    EXPECT_EQ (textBox->getBounds(), juce::Rectangle<int> (0, 0, 50, 20));
    EXPECT_FLOAT_EQ (textBox->getFont().getHeight(), 14.0f);
    // For a horizontal bar the label's background is transparent, and its editor takes the
    // slider's text box colour at 70 percent alpha.
    EXPECT_TRUE (textBox->findColour (juce::Label::backgroundColourId).isTransparent());
    EXPECT_EQ (textBox->findColour (juce::TextEditor::backgroundColourId), juce::Colours::red.withAlpha (0.7f));

    juce::Slider vertical (juce::Slider::LinearBarVertical, juce::Slider::TextBoxLeft);
    vertical.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::red);
    std::unique_ptr<juce::Label> verticalBox (lf.createSliderTextBox (vertical));
    // A vertical bar keeps the slider's text box colour as the label background, at full strength.
    EXPECT_EQ (verticalBox->findColour (juce::Label::backgroundColourId), juce::Colours::red);
}

TEST (LookAndFeelOverlay, CloseButtonSitsRightOfTheTitleBar)
{
    LookAndFeelOverlay lf;
    // Only the close button is created; other button types give null.
    EXPECT_EQ (lf.createDocumentWindowButton (juce::DocumentWindow::minimiseButton), nullptr);
    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getName(), "close");

    juce::DocumentWindow window ("Title", juce::Colours::white, juce::DocumentWindow::closeButton, false);
    lf.positionDocumentWindowButtons (window, 4, 6, 200, 30, nullptr, nullptr, close.get(), false);
    // The close button sits 36 pixels in from the title bar's right end and 10 down: x 4 + 200 -
    // 36 = 168, y 16, size 27 by 11.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (4 + 200 - 36, 6 + 10, 27, 11));
}

TEST (LookAndFeelOverlay, TransparentButtonColourLeavesOnlyTheText)
{
    LookAndFeelOverlay lf;
    Styled<juce::TextButton> button (lf, 80, 30, "OK");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    auto image = blankImage (80, 30);
    {
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, {}, false, false);
        lf.drawButtonText (g, button, false, false);
    }
    // A transparent button colour leaves the face's area empty.
    EXPECT_EQ (image.getPixelAt (2, 15).getAlpha(), 0);
    const auto text = inkBounds (image, isDark);
    ASSERT_FALSE (text.isEmpty());
    // The text fits within the button inset by 10 horizontally and 4 vertically.
    EXPECT_TRUE (image.getBounds().reduced (10, 4).contains (text));
    // The white copy lies one pixel below the text.
    EXPECT_EQ (inkBounds (image, isWhite).getBottom(), text.getBottom() + 1);
}

TEST (LookAndFeelOverlay, FaceShadesByPressAndHover)
{
    LookAndFeelOverlay lf;
    const auto centre = [&] (bool highlighted, bool down, bool enabled)
    {
        auto image = blankImage (60, 40);
        juce::Graphics g (image);
        lf.drawAwesomeButtonBackground (g, 0.0f, 0.0f, 60.0f, 40.0f, highlighted, down, enabled);
        // Samples a pixel near the middle of a 60 by 40 face.
        return image.getPixelAt (30, 18);
    };
    const auto normal = centre (false, false, true);
    EXPECT_GT (centre (true, false, true).getBrightness(), normal.getBrightness());
    EXPECT_LT (centre (false, true, true).getBrightness(), normal.getBrightness());
    // When the face is pressed, hovering makes no difference.
    EXPECT_EQ (centre (true, true, true), centre (false, true, true));
    // A disabled face is drawn at about 40 percent opacity (102 of 255).
    EXPECT_NEAR (centre (false, false, false).getAlpha(), 102, 2);
}

TEST (LookAndFeelOverlay, PressedFaceHasOneShadow)
{
    LookAndFeelOverlay lf;
    const auto corner = [&] (bool down)
    {
        auto image = blankImage (60, 40);
        juce::Graphics g (image);
        lf.drawAwesomeButtonBackground (g, 0.0f, 0.0f, 60.0f, 40.0f, false, down, true);
        return image.getPixelAt (59, 39).getAlpha(); // only the offset shadow reaches the far corner row
    };
    EXPECT_GT (corner (false), 0);
    // A raised face's shadow reaches the far corner, while a pressed face has none there.
    EXPECT_EQ (corner (true), 0);
}

TEST (LookAndFeelOverlay, TickBoxGrowsAndMovesDown)
{
    LookAndFeelOverlay lf;
    juce::ToggleButton owner;
    auto image = blankImage (30, 30);
    {
        juce::Graphics g (image);
        // The box is asked for at (0, 2) with a size of 15.
        lf.drawTickBox (g, owner, 0.0f, 2.0f, 15.0f, 15.0f, false, true, false, false);
    }
    // Outer shadow over (1.5, 5, 15, 15).
    EXPECT_EQ (inkBounds (image, isVisible), juce::Rectangle<int> (1, 5, 16, 15));
    // The box's middle is light when unticked and dark when ticked.
    EXPECT_FALSE (isDark (image.getPixelAt (9, 12)));

    auto ticked = blankImage (30, 30);
    {
        juce::Graphics g (ticked);
        lf.drawTickBox (g, owner, 0.0f, 2.0f, 15.0f, 15.0f, true, true, false, false);
    }
    EXPECT_TRUE (isDark (ticked.getPixelAt (9, 12)));
}

TEST (LookAndFeelOverlay, TickBoxLooksTheSameWithAndWithoutHover)
{
    LookAndFeelOverlay lf;
    Styled<juce::ToggleButton> toggle (lf, 100, 20, "Option");
    // Hover must leave the toggle's pixels unchanged.
    EXPECT_TRUE (samePixels (renderToggle (lf, toggle, false), renderToggle (lf, toggle, true)));
}

TEST (LookAndFeelOverlay, DisabledToggleIsDrawnAtHalfOpacity)
{
    LookAndFeelOverlay lf;
    Styled<juce::ToggleButton> toggle (lf, 100, 20, "Option");
    const auto enabled = renderToggle (lf, toggle);
    toggle.setEnabled (false);
    const auto disabled = renderToggle (lf, toggle);
    const auto white = enabled.getPixelAt (5, 10); // inside the box's white ring or body
    ASSERT_EQ (white.getAlpha(), 255);
    // An opaque pixel drops to about half alpha, 128, once the toggle is disabled.
    EXPECT_NEAR (disabled.getPixelAt (5, 10).getAlpha(), 128, 2);
}

TEST (LookAndFeelOverlay, TextFieldsAreWhiteAndDisabledOnesTransparent)
{
    LookAndFeelOverlay lf;
    juce::TextEditor editor;
    auto image = blankImage (40, 20);
    {
        juce::Graphics g (image);
        lf.fillTextEditorBackground (g, 40, 20, editor);
    }
    // An enabled editor is filled with opaque white.
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colours::white);

    editor.setEnabled (false);
    auto disabled = blankImage (40, 20);
    {
        juce::Graphics g (disabled);
        lf.fillTextEditorBackground (g, 40, 20, editor);
        lf.drawTextEditorOutline (g, 40, 20, editor);
    }
    // For a disabled editor, the background fill and the outline together leave every pixel
    // transparent.
    EXPECT_EQ (inkBounds (disabled, isVisible), juce::Rectangle<int>());
}

TEST (LookAndFeelOverlay, ComboBoxArrowSitsInsideTheButtonArea)
{
    LookAndFeelOverlay lf;
    juce::ComboBox box;
    auto image = blankImage (120, 30);
    {
        juce::Graphics g (image);
        // The arrow button's area is the last 30 pixels of the 120-wide box.
        lf.drawComboBox (g, 120, 30, false, 90, 0, 30, 30, box);
    }
    // a = 10, b = 4, c = 2 at the design scale: a 22 × 10 triangle from (92, 10).
    const auto arrow =
        inkBounds (image, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getBrightness() < 0.6f; });
    EXPECT_NEAR (arrow.getX(), 92, 1);
    EXPECT_NEAR (arrow.getY(), 10, 1);
    EXPECT_NEAR (arrow.getRight(), 114, 1);
    EXPECT_NEAR (arrow.getBottom(), 20, 1);
}

TEST (LookAndFeelOverlay, TitleTextStartsAfterTheTitleSpace)
{
    LookAndFeelOverlay lf;
    juce::DocumentWindow window ("Hello", juce::Colours::white, juce::DocumentWindow::closeButton, false);
    for (const float s : {1.0f, 2.0f})
    {
        lf.scale = s;
        auto image = blankImage (300, 60);
        {
            juce::Graphics g (image);
            // The title bar is 30 times the scale high, with a title space of 20 and a title width
            // of 200.
            lf.drawDocumentWindowTitleBar (window, g, 300, (int) (30 * s), 20, 200, nullptr, true);
        }
        const auto text = inkBounds (image, isDark);
        ASSERT_FALSE (text.isEmpty());
        // The text starts at 20 plus the truncated value of 10.5 times the scale: 30 at scale 1
        // and 41 at scale 2, within 2 pixels.
        EXPECT_NEAR (text.getX(), 20 + (int) (10.5f * s), 2) << s;
    }
}

TEST (LookAndFeelOverlay, AlertHeaderHasFourShadingLinesOnlyAtTheDesignScale)
{
    // The frame is drawn apart from its window, which a test cannot put on a desktop.
    struct Frame : LookAndFeelOverlay
    {
        using LookAndFeelOverlay::drawAlertFrame;
    };
    for (const float s : {1.0f, 1.25f, 2.0f})
    {
        Frame lf;
        lf.scale = s;
        auto image = blankImage (200, 200);
        {
            juce::Graphics g (image);
            lf.drawAlertFrame (g, 200, 200);
        }
        // The first shading line lies at the truncated value of 32 times the scale plus 2: 34, 42
        // and 66 for the three scales.
        const int firstLine = (int) (32.0f * s + 2.0f);
        EXPECT_EQ (image.getPixelAt (100, firstLine), juce::Colours::white) << s;
        EXPECT_LT (image.getPixelAt (100, firstLine + 3).getBrightness(), 0.93f) << s;
        // The row four below the first line differs from the header colour only when the scale is
        // not 1. At scale 1 the shading is therefore rows 0 to 3, and other scales add a fifth
        // row.
        const bool fifthLine = image.getPixelAt (100, firstLine + 4) != juce::Colour (0xffeeeeee);
        EXPECT_EQ (fifthLine, s != 1.0f) << s;
        // By six rows down the plain header colour has returned at every scale.
        EXPECT_EQ (image.getPixelAt (100, firstLine + 6), juce::Colour (0xffeeeeee)) << s;
    }
}

// An opaque window shows every pixel it is given: drawn square, the frame leaves none unpainted
// and none dark at its edge, and keeps its header; drawn round, its corners stay see-through.
TEST (LookAndFeelOverlay, AlertFrameDrawnSquarePaintsEveryPixelAndKeepsItsHeader)
{
    struct Frame : LookAndFeelOverlay
    {
        using LookAndFeelOverlay::drawAlertFrame;
    };
    for (const float s : {1.0f, 1.25f, 1.5f, 2.0f})
    {
        Frame lf;
        lf.scale = s;
        const int w = 300, h = 160;
        auto square = blankImage (w, h), round = blankImage (w, h);
        {
            juce::Graphics g (square);
            lf.drawAlertFrame (g, w, h, true);
        }
        {
            juce::Graphics g (round);
            lf.drawAlertFrame (g, w, h);
        }
        // Drawn square, no pixel is left below full alpha.
        EXPECT_EQ (countPixels (square, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0) << s;
        const auto edge = square.getPixelAt (w / 2, 0);
        // The top edge is light, and the four corners below must match it exactly.
        EXPECT_GT (edge.getBrightness(), 0.5f) << s;
        for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        {
            EXPECT_EQ (square.getPixelAt (x, y), edge) << s << " " << x << "," << y;
            // Drawn round, the four corners stay fully transparent.
            EXPECT_EQ (round.getPixelAt (x, y).getAlpha(), 0) << s << " " << x << "," << y;
        }
        // The shading rows and the middle match between the two forms, so the square option
        // changes only the edge and the corners.
        for (const int y : {(int) (32.0f * s + 2.0f), (int) (32.0f * s + 2.0f) + 3, h / 2})
            EXPECT_EQ (square.getPixelAt (w / 2, y), round.getPixelAt (w / 2, y)) << s << " at y " << y;
    }
}

TEST (LookAndFeelOverlay, TextFieldOutlineIsOnlyTheBevelAndTooltipsAreFramed)
{
    LookAndFeelOverlay lf;
    juce::TextEditor editor;
    // The look-and-feel is attached only while the outline is drawn and is cleared right after.
    editor.setLookAndFeel (&lf);
    auto field = blankImage (60, 20);
    {
        juce::Graphics g (field);
        lf.drawTextEditorOutline (g, 60, 20, editor);
    }
    editor.setLookAndFeel (nullptr);
    EXPECT_GT (field.getPixelAt (0, 10).getAlpha(), 0);
    // The outline is only a faint bevel at the edge, with alpha no higher than 0x30, and the
    // middle of the field stays transparent.
    EXPECT_LE (field.getPixelAt (0, 10).getAlpha(), 0x30);
    EXPECT_EQ (field.getPixelAt (30, 10).getAlpha(), 0);

    auto tip = blankImage (120, 40);
    {
        juce::Graphics g (tip);
        lf.drawTooltip (g, "Tip", 120, 40);
    }
    // The tooltip's left edge shows the translucent outline over white, as in the context-menu
    // tooltip.
    EXPECT_NEAR (tip.getPixelAt (0, 20).getRed(),
                 juce::Colours::white.overlaidWith (juce::Colour (0x4c000000)).getRed(), 1);
    // Inside the outline the tooltip's background is plain white, and the text is drawn dark.
    EXPECT_EQ (tip.getPixelAt (110, 35), juce::Colours::white);
    EXPECT_FALSE (inkBounds (tip, isDark).isEmpty());
}
