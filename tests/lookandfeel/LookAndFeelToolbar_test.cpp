/*
 * Tests the toolbar look-and-feel family by rendering into blank images and checking pixels or ink
 * bounds with the shared render helpers. Each test calls one drawing or layout method directly on
 * a styled component and checks a visible property: face shading, toggle faces per variant, glyph
 * sizes, popup item sizes, tooltip placement, combo box colours and label and button text. Several
 * tests set the public scale field before calling, because sizes and offsets are expected to grow
 * with it. The local helpers render a face or a toggle into an image, compare colours within a
 * small tolerance, and measure reference glyph heights.
 */
#include "lookandfeel/LookAndFeelToolbar.h"
#include "lookandfeel/LookAndFeelToolbarAB.h"
#include "lookandfeel/LookAndFeelToolbarBA.h"
#include "lookandfeel/LookAndFeelToolbarSymbol.h"

#include "RenderTestHelpers.h"
#include "editor/FontAwesomeIcons.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Face size shared by renderFace and the tests that compare against its output, so both images
// line up pixel for pixel.
constexpr int faceW = 40, faceH = 20;

// Draws only the awesome-button background over the whole image, so the result depends on the four
// flags and the base colour alone; other tests compare against these images.
juce::Image renderFace (LookAndFeelToolbar& lf, bool highlighted, bool down, bool enabled, juce::Colour base)
{
    auto image = blankImage (faceW, faceH);
    juce::Graphics g (image);
    lf.drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) faceW, (float) faceH, highlighted, down, enabled, base);
    return image;
}

// Allows 2 out of 255 on each channel for rounding in gradient interpolation; the label tags the
// failure message.
void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << what;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << what;
}

// Highlight is always passed as false, so only the pressed flag and the toggle's own state and
// colours vary between renders.
juce::Image renderToggleWithFace (LookAndFeelToolbar& lf, juce::ToggleButton& toggle, bool down = false)
{
    auto image = blankImage (toggle.getWidth(), toggle.getHeight());
    juce::Graphics g (image);
    lf.drawToggleButton (g, toggle, false, down);
    return image;
}

// Strong opaque red only; tests paint ink red so it can be told apart from faces, shadows and the
// blank background.
bool isRed (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60 && c.getAlpha() > 200;
}

// Draws one icon directly at a known height and measures its red ink, giving the expected height
// for a button that draws the same glyph.
int glyphInkHeight (int codePoint, float height)
{
    auto image = blankImage (60, 60);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    FontAwesomeIcons::drawIcon (g, codePoint, height, {0.0f, 0.0f, 60.0f, 60.0f});
    return inkBounds (image, isRed).getHeight();
}

} // namespace

TEST (LookAndFeelToolbar, FaceShadesFromTheBaseByPressAndEnabledState)
{
    LookAndFeelToolbar lf;
    const juce::Colour base (0xff4080c0);
    struct Case
    {
        bool down, enabled;
        float brightness;
    };
    // Brightness factors for rest, pressed, disabled and disabled pressed; 0.35 is 0.7 times 0.5,
    // so the pressed and disabled factors multiply.
    for (const auto& c :
         {Case{false, true, 1.0f}, Case{true, true, 0.7f}, Case{false, false, 0.5f}, Case{true, false, 0.35f}})
    {
        const auto image = renderFace (lf, false, c.down, c.enabled, base);

        // Inner layer at mid height, on its gradient from c4 at y 2 to c5 at y h - 3.
        const int y = faceH / 2;
        // The inner gradient ends are the base at 0.64 and 0.36 of the case brightness. At y 10
        // the pixel centre 10.5 lies (10.5 - 2) / 15, about 0.57, of the way from y 2 to y 17.
        const juce::ColourGradient inner (base.withMultipliedBrightness (0.64f * c.brightness), 0.0f, 2.0f,
                                          base.withMultipliedBrightness (0.36f * c.brightness), 0.0f,
                                          (float) faceH - 3.0f, false);
        expectNear (image.getPixelAt (faceW / 2, y),
                    inner.getColourAtPosition (((double) y + 0.5 - 2.0) / ((double) faceH - 5.0)), "inner");

        // Only the outer layer reaches the column left of the right edge; disabled, its top is half
        // transparent and it turns opaque toward the bottom.
        const double along = ((double) y + 0.5 - 1.0) / ((double) faceH - 2.0);
        // Disabled, along is (10.5 - 1) / 18, about 0.53, so the expected alpha is about 0.76,
        // roughly 195 of 255; enabled faces are opaque there.
        const double alpha = c.enabled ? 1.0 : 0.5 + 0.5 * along;
        EXPECT_NEAR (image.getPixelAt (faceW - 2, y).getAlpha(), 255.0 * alpha, 3) << c.down << c.enabled;
    }
}

TEST (LookAndFeelToolbar, HighlightedFaceDrawsLikeAPlainOne)
{
    LookAndFeelToolbar lf;
    // For each pressed state the highlighted and plain faces must be identical.
    for (const bool down : {false, true})
        EXPECT_TRUE (samePixels (renderFace (lf, true, down, true, juce::Colours::orange),
                                 renderFace (lf, false, down, true, juce::Colours::orange)));
}

TEST (LookAndFeelToolbar, FaceTakesTheButtonsOwnColourNotTheArgument)
{
    LookAndFeelToolbar lf;
    Styled<juce::TextButton> button (lf, faceW, faceH, "");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    auto image = blankImage (faceW, faceH);
    {
        juce::Graphics g (image);
        // The blue argument must be ignored: the image has to match a face drawn from the button's
        // red buttonColourId.
        lf.drawButtonBackground (g, button, juce::Colours::blue, false, false);
    }
    EXPECT_TRUE (samePixels (image, renderFace (lf, false, false, true, juce::Colours::red)));
}

TEST (LookAndFeelToolbar, ToggleFacesShowTheStateOnlyWhereMeant)
{
    LookAndFeelToolbar plain;
    LookAndFeelToolbarSymbol symbol;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const auto face = [] (LookAndFeelToolbar& lf, bool on, bool down)
    {
        Styled<juce::ToggleButton> toggle (lf, faceW, faceH, "");
        // Both text colours are transparent so only the face itself is compared.
        toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::transparentBlack);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
        toggle.setToggleState (on, juce::dontSendNotification);
        return renderToggleWithFace (lf, toggle, down);
    };

    // The plain toolbar toggle looks pressed while on.
    EXPECT_TRUE (samePixels (face (plain, true, false), face (plain, false, true)));
    // On and off faces at rest differ, so the match above comes from the toggle state and not from
    // a face that never changes.
    EXPECT_FALSE (samePixels (face (plain, true, false), face (plain, false, false)));
    // The symbol toggle keeps its resting face while on.
    EXPECT_TRUE (samePixels (face (symbol, true, false), face (symbol, false, false)));
    // Pressing still changes the symbol face, so its equality above is not because it ignores
    // every flag.
    EXPECT_FALSE (samePixels (face (symbol, false, true), face (symbol, false, false)));

    // The state toggles look the same on and off, letters included.
    for (auto* lf : std::initializer_list<LookAndFeelToolbar*>{&ab, &ba})
    {
        // Default colours here, so any letter that changed with the state would break the
        // comparison.
        Styled<juce::ToggleButton> toggle (*lf, 40, 24, "");
        const auto off = renderToggleWithFace (*lf, toggle);
        toggle.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (samePixels (renderToggleWithFace (*lf, toggle), off));
    }
}

TEST (LookAndFeelToolbar, StateTogglesDimTheOtherLetter)
{
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    const auto brightInk = [] (LookAndFeelToolbar& lf)
    {
        Styled<juce::ToggleButton> toggle (lf, 40, 24, "");
        // A black face lets only the lit letter pass the brightness test, and its ink centre shows
        // which side it is on.
        toggle.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
        return inkBounds (renderToggleWithFace (lf, toggle), [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    };
    // k = 5 at the design scale: "A" centred 5 left of the middle, "B" 5 right of it.
    const auto a = brightInk (ab), b = brightInk (ba);
    // Width 40 puts the middle at x 20; the gap of about 10 allows 3 pixels for the letters'
    // differing ink widths.
    EXPECT_LT (a.getCentreX(), 20);
    EXPECT_GT (b.getCentreX(), 20);
    EXPECT_NEAR (b.getCentreX() - a.getCentreX(), 10, 3);
}

TEST (LookAndFeelToolbar, SymbolToggleGlyphHeightDependsOnTheGlyph)
{
    LookAndFeelToolbarSymbol lf;
    // At scale 2 the expected heights below are the sizes each glyph should be drawn at.
    lf.scale = 2.0f;
    struct Case
    {
        juce::String text;
        int codePoint;
        float height;
    };
    const auto glyph = [] (int cp) { return juce::String::charToString ((juce::juce_wchar) cp); };
    // The two-glyph string is drawn at 24.8, the same as the fourth case, not at 20 like its
    // single glyph; two equal glyphs side by side have the ink height of one.
    for (const auto& c :
         {Case{glyph (0xf27e), 0xf27e, 26.0f}, Case{glyph (0xf0d8), 0xf0d8, 20.0f}, Case{glyph (0xf004), 0xf004, 20.0f},
          Case{glyph (0xf013), 0xf013, 24.8f}, Case{glyph (0xf0d8) + glyph (0xf0d8), 0xf0d8, 24.8f}})
    {
        Styled<juce::ToggleButton> toggle (lf, 60, 60, c.text);
        // A transparent face and red text leave only the glyph ink for isRed to measure, within
        // one pixel.
        toggle.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
        EXPECT_NEAR (inkBounds (renderToggleWithFace (lf, toggle), isRed).getHeight(),
                     glyphInkHeight (c.codePoint, c.height), 1)
            << std::hex << c.codePoint;
    }
}

TEST (LookAndFeelToolbar, SymbolButtonGlyphIsLitWhenOnOrHoveredAndShadowedAtRest)
{
    LookAndFeelToolbarSymbol lf;
    Styled<juce::TextButton> button (lf, 30, 30, juce::String::charToString (0xf013));
    // The on colour has alpha 0.2, yet lit ink must pass isRed, which needs alpha above 200, so
    // the lit glyph is drawn at full alpha.
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::red.withAlpha (0.2f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);
    const auto draw = [&] (bool highlighted, bool down)
    {
        auto image = blankImage (30, 30);
        juce::Graphics g (image);
        lf.drawButtonText (g, button, highlighted, down);
        return image;
    };
    // Pure blue has full brightness, so only a dark shadow passes this test, not the off-colour
    // glyph.
    const auto isBlack = [] (juce::Colour c) { return c.getAlpha() > 20 && c.getBrightness() < 0.1f; };

    // Lit glyphs use the on colour at full alpha and no shadow.
    EXPECT_FALSE (inkBounds (draw (true, false), isRed).isEmpty());
    EXPECT_TRUE (inkBounds (draw (true, false), isBlack).isEmpty());
    const auto resting = draw (false, false);
    EXPECT_TRUE (inkBounds (resting, isRed).isEmpty());
    EXPECT_FALSE (inkBounds (resting, isBlack).isEmpty());

    // A disabled hovered button rests, but its glyph takes the on colour.
    button.setEnabled (false);
    // Hover alone no longer lights a disabled button, so the shadow is back while the glyph keeps
    // the on colour.
    const auto disabledHover = draw (true, false);
    EXPECT_FALSE (inkBounds (disabledHover, isBlack).isEmpty());
    EXPECT_FALSE (inkBounds (disabledHover, isRed).isEmpty());
}

TEST (LookAndFeelToolbar, PopupItemAndSeparatorSizes)
{
    LookAndFeelToolbar lf;
    struct Case
    {
        float scale;
        bool separator;
        int standardHeight, height;
    };
    // Items are 21 high at scale 1, 32 at 1.5 and 42 at 2, and a standard height of 13 leaves 21
    // unchanged; separators are 10 at scale 1 and 12 at scale 2 even when given 24.
    for (const auto& c : {Case{1.0f, false, 0, 21}, Case{1.5f, false, 0, 32}, Case{2.0f, false, 0, 42},
                          Case{1.0f, false, 13, 21}, Case{1.0f, true, 0, 10}, Case{2.0f, true, 24, 12}})
    {
        lf.scale = c.scale;
        int w = 0, h = 0;
        // Only the height is checked; the width output is ignored.
        lf.getIdealPopupMenuItemSize ("Preset", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.height) << c.scale << " " << c.standardHeight;
    }
}

TEST (LookAndFeelToolbar, PopupSeparatorIsInsetByTheScaledMargin)
{
    LookAndFeelToolbar lf;
    lf.scale = 2.0f;
    auto image = blankImage (200, 10);
    {
        juce::Graphics g (image);
        // The separator flag is set for an item area of 200 by 10.
        lf.drawPopupMenuItem (g, {200, 10}, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // At scale 2 the line is inset 31 on each side (31 + 138 + 31 = 200) and 2 high from y 4,
    // centred in the 10-pixel item.
    EXPECT_EQ (inkBounds (image, isVisible), juce::Rectangle<int> (31, 4, 138, 2));
}

TEST (LookAndFeelToolbar, TooltipFollowsTheMouseAndWrapsAtTheScaledWidth)
{
    LookAndFeelToolbar lf;
    // 1000 characters, enough to reach the wrapping width.
    const juce::String text = juce::String::repeatedString ("word ", 200);
    const juce::Rectangle<int> parent (0, 0, 100, 100);
    const auto tip = lf.getTooltipBounds (text, {50, 60}, parent);
    // The tip is placed 10 right of and below the mouse at (50, 60).
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (60, 70));
    // Text wraps at 360, plus 16 of horizontal padding.
    EXPECT_LE (tip.getWidth(), 360 + 16);

    const auto layout = lf.layoutTooltipText ("Hello", juce::Colours::black);
    const auto small = lf.getTooltipBounds ("Hello", {}, parent);
    // At scale 1 the padding is 16 across and 8 down around the laid-out text.
    EXPECT_EQ (small.getWidth(), (int) layout.getWidth() + 16);
    EXPECT_EQ (small.getHeight(), (int) layout.getHeight() + 8);

    lf.scale = 1.25f;
    const auto wide = lf.getTooltipBounds (text, {50, 60}, parent);
    // At scale 1.25 the offset is 12.5, giving 13, and the wrap width and padding become 450 and
    // 20, each 1.25 times the scale-1 value.
    EXPECT_EQ (wide.getPosition(), juce::Point<int> (63, 73));
    EXPECT_LE (wide.getWidth(), 450 + 20);
    EXPECT_GT (wide.getWidth(), tip.getWidth());
}

TEST (LookAndFeelToolbar, ComboBoxCopiesItsPopupColourAndOpensWithoutForcingAnItem)
{
    LookAndFeelToolbar lf;
    juce::ComboBox first, second;
    for (auto* box : {&first, &second})
    {
        box->setLookAndFeel (&lf);
        box->setBounds (0, 0, 120, 24);
        box->addItem ("One", 1);
        box->addItem ("Two", 2);
        box->setSelectedId (2, juce::dontSendNotification);
    }
    first.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::red);
    second.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::green);
    auto image = blankImage (120, 24);
    juce::Graphics g (image);
    // Drawing a box copies its popup background colour into the look-and-feel, so the last box
    // drawn decides the colour.
    lf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, first);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::red);
    lf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, second);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::green);

    juce::Label label;
    // Item 0 means the popup forces no item into view, even though item 2 is selected.
    EXPECT_EQ (lf.getOptionsForComboBoxPopupMenu (first, label).getItemThatMustBeVisible(), 0);

    lf.scale = 2.0f;
    // At scale 2 the text sits 17 in from the left and 1 from top and bottom, 33 narrower than the
    // box, with a 28-high font.
    lf.positionComboBoxText (first, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (17, 1, 120 - 33, 22));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 28.0f);
    for (auto* box : {&first, &second})
        box->setLookAndFeel (nullptr);
}

TEST (LookAndFeelToolbar, LabelBeingEditedShowsOnlyItsBackgroundAndDisabledFieldsHaveNoOutline)
{
    LookAndFeelToolbar lf;
    juce::Label label ({}, "Name");
    label.setLookAndFeel (&lf);
    label.setBounds (0, 0, 80, 20);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    label.setEditable (true);
    const auto render = [&]
    {
        auto image = blankImage (80, 20);
        juce::Graphics g (image);
        lf.drawLabel (g, label);
        return image;
    };
    // Before editing, the red text is drawn.
    EXPECT_FALSE (inkBounds (render(), isRed).isEmpty());
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    const auto editing = render();
    // While the editor shows, no text is drawn and the middle pixel is the plain background
    // colour.
    EXPECT_TRUE (inkBounds (editing, isRed).isEmpty());
    EXPECT_EQ (editing.getPixelAt (40, 10), juce::Colours::blue);
    // The editor is closed and the look-and-feel detached before the label is destroyed.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);

    juce::TextEditor editor;
    editor.setBounds (0, 0, 80, 20);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::red);
    // A disabled editor draws no outline even with a red outline colour set.
    editor.setEnabled (false);
    auto image = blankImage (80, 20);
    {
        juce::Graphics g (image);
        lf.drawTextEditorOutline (g, 80, 20, editor);
    }
    EXPECT_TRUE (inkBounds (image, isVisible).isEmpty());
    editor.setEnabled (true);
    {
        juce::Graphics g (image);
        lf.drawTextEditorOutline (g, 80, 20, editor);
    }
    // Enabled, the same call draws visible outline ink into the same image.
    EXPECT_FALSE (inkBounds (image, isVisible).isEmpty());
}

TEST (LookAndFeelToolbar, ButtonTextScalesAndFadesWhenDisabledButIgnoresHoverAndPress)
{
    LookAndFeelToolbar lf;
    Styled<juce::TextButton> button (lf, 120, 40, "A > B");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    const auto draw = [&] (bool highlighted, bool down)
    {
        auto image = blankImage (120, 40);
        juce::Graphics g (image);
        lf.drawButtonText (g, button, highlighted, down);
        return image;
    };
    const auto plain = draw (false, false);
    // Highlight and press leave the text pixels unchanged.
    EXPECT_TRUE (samePixels (draw (true, true), plain));
    const auto small = inkBounds (plain, isRed).getHeight();
    lf.scale = 2.0f;
    // Doubling the scale must grow the text ink height by more than half.
    EXPECT_GT (inkBounds (draw (false, false), isRed).getHeight(), small * 3 / 2);

    lf.scale = 1.0f;
    button.setEnabled (false);
    const auto faded = draw (false, false);
    // Disabled text fades: no pixel stays opaque enough for isRed, yet red pixels above alpha 100
    // remain.
    EXPECT_TRUE (inkBounds (faded, isRed).isEmpty());
    EXPECT_FALSE (inkBounds (faded, [] (juce::Colour c) { return c.getRed() > 200 && c.getAlpha() > 100; }).isEmpty());
}
