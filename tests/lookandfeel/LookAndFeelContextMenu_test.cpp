/*
 * Renders pieces of LookAndFeelContextMenu into blank images and checks their colours, sizes and
 * pixel placement. renderItem wraps drawPopupMenuItem, so each test only flips fields of an
 * ItemState. inkBounds with a predicate such as isRed or isVisible gives the bounding box of the
 * matching pixels, and the assertions compare it with expected columns and margins. Several tests
 * set the public scale field before measuring or drawing, to show which sizes follow it and which
 * stay fixed. Toggles and text buttons are built with Styled from the look-and-feel, a size and a
 * text.
 */
#include "lookandfeel/LookAndFeelContextMenu.h"

#include "RenderTestHelpers.h"
#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// The defaults describe an active, plain, unticked item with empty text. Each test changes only
// the flags it probes, and textColour stays null unless a test passes its own colour.
struct ItemState
{
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text, shortcut;
    const juce::Colour* textColour = nullptr;
};

// The item area is the whole image, starting at the origin, and no icon is passed.
juce::Image renderItem (LookAndFeelContextMenu& lf, int w, int h, const ItemState& s)
{
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    lf.drawPopupMenuItem (g, {w, h}, s.separator, s.active, s.highlighted, s.ticked, s.subMenu, s.text, s.shortcut,
                          nullptr, s.textColour);
    return image;
}

// The thresholds accept strongly red, mostly opaque pixels only, so faint antialiased edges and
// dimmed text are not counted as red.
bool isRed (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60 && c.getAlpha() > 200;
}
} // namespace

TEST (LookAndFeelContextMenu, WhiteMenuWithBlackTextAndLightGreyHighlight)
{
    LookAndFeelContextMenu lf;
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xffe0e0e0u);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::outlineColourId).getARGB(), 0x4c000000u);
    EXPECT_EQ (lf.findColour (juce::Toolbar::backgroundColourId).getARGB(), 0xfff6f8f9u);
    EXPECT_EQ (lf.findColour (midiKeyDownOverlayColourId).getARGB(), 0xffb6b600u);
    // Even a bold 30-point request maps to the regular typeface object from FontManager.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (30.0f, juce::Font::bold)),
               FontManager::getInstance()->getRegularTypeFace (false));
}

TEST (LookAndFeelContextMenu, ItemAndSeparatorHeights)
{
    LookAndFeelContextMenu lf;
    struct Case
    {
        float scale;
        bool separator;
        int standardHeight, height;
    };
    // The expected heights are: 21 at scale 1 and 42 at scale 2 when standardHeight is 0; 15 for a
    // standardHeight of 13 at scale 1; 28 for 24 at scale 2. A separator is 10 high at scale 1 but
    // only 12 at scale 3 with standardHeight 24, so its height does not grow in step with the
    // scale.
    for (const auto& c : {Case{1.0f, false, 0, 21}, Case{1.0f, false, 13, 15}, Case{2.0f, false, 24, 28},
                          Case{2.0f, false, 0, 42}, Case{1.0f, true, 0, 10}, Case{3.0f, true, 24, 12}})
    {
        // The same object is reused, so each case must set scale before measuring.
        lf.scale = c.scale;
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize ("Copy", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.height) << c.scale << " " << c.standardHeight;
        // Separators report a fixed width of 50. Text items only have to be wider than two of
        // their heights, which leaves the exact padding unpinned.
        if (c.separator)
            EXPECT_EQ (w, 50);
        else
            EXPECT_GT (w, 2 * h);
    }
}

TEST (LookAndFeelContextMenu, SeparatorLinesAreInsetFourPixelsAtEveryScale)
{
    LookAndFeelContextMenu lf;
    for (const float s : {1.0f, 2.5f})
    {
        lf.scale = s;
        ItemState state;
        state.separator = true;
        // At both scales the 100 by 10 separator must cover exactly x 4 to 96 and y 4 to 6. The
        // 4-pixel inset and the 2-pixel thickness therefore do not grow with the scale.
        const auto ink = inkBounds (renderItem (lf, 100, 10, state), isVisible);
        EXPECT_EQ (ink, juce::Rectangle<int> (4, 4, 92, 2)) << s;
    }
}

TEST (LookAndFeelContextMenu, HighlightOverridesAPassedTextColour)
{
    LookAndFeelContextMenu lf;
    lf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::blue);
    const auto red = juce::Colours::red;
    ItemState state;
    state.text = "Paste";
    state.textColour = &red;
    // When the item is not highlighted, the textColour passed in is used, so red ink appears.
    EXPECT_FALSE (inkBounds (renderItem (lf, 120, 21, state), isRed).isEmpty());

    state.highlighted = true;
    const auto image = renderItem (lf, 120, 21, state);
    // When the item is highlighted, the passed red must vanish in favour of
    // highlightedTextColourId, which the blue check below confirms.
    EXPECT_TRUE (inkBounds (image, isRed).isEmpty());
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xffe0e0e0u); // the highlight, inside a 1-pixel margin
    // The corner pixel stays transparent, so the highlight is inset and does not fill the whole
    // item.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_FALSE (inkBounds (image, [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 60; }).isEmpty());
}

TEST (LookAndFeelContextMenu, InactiveItemDrawsTickArrowAndTextAtLowAlpha)
{
    LookAndFeelContextMenu lf;
    ItemState state;
    state.text = "Undo";
    state.ticked = true;
    state.subMenu = true;
    state.active = false;
    for (const bool highlighted : {false, true})
    {
        state.highlighted = highlighted;
        // A transparent highlight adds no opaque fill. The maximum alpha then comes only from the
        // tick, the arrow and the text, which must all be dimmed.
        lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::transparentBlack);
        const auto image = renderItem (lf, 150, 21, state);
        int maxAlpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                maxAlpha = juce::jmax (maxAlpha, (int) image.getPixelAt (x, y).getAlpha());
        EXPECT_GT (maxAlpha, 0);
        EXPECT_LE (maxAlpha, 78) << highlighted; // 0.3 of opaque
    }
}

TEST (LookAndFeelContextMenu, TickSubMenuArrowAndShortcutArePlacedInTheirColumns)
{
    LookAndFeelContextMenu lf;
    ItemState state;
    // With no text, tick, arrow or shortcut nothing is drawn, so each later ink box belongs to a
    // single element.
    EXPECT_TRUE (inkBounds (renderItem (lf, 200, 21, state), isVisible).isEmpty());

    // Tick in the left column: r is 19 high, so the column is 23 wide, less 5 on each side.
    state.ticked = true;
    const auto tick = inkBounds (renderItem (lf, 200, 21, state), isVisible);
    EXPECT_GE (tick.getX(), 5);
    // The right bound is the column's end (1 + 23) less the 5-pixel inset, plus one pixel of
    // allowance.
    EXPECT_LE (tick.getRight(), 1 + 23 - 5 + 1);

    state.ticked = false;
    state.subMenu = true;
    const auto arrow = inkBounds (renderItem (lf, 200, 21, state), isVisible);
    // In a 200-wide item the arrow sits in the last 20 pixels.
    EXPECT_GT (arrow.getX(), 180);
    EXPECT_LT (arrow.getWidth(), arrow.getHeight()); // a triangle pointing right

    state.subMenu = false;
    state.shortcut = "Ctrl+Z";
    const auto shortcut = inkBounds (renderItem (lf, 200, 21, state), isVisible);
    // The shortcut is placed to the right, starting past x 120 and ending at least 4 pixels before
    // the item's edge.
    EXPECT_GT (shortcut.getX(), 120);
    EXPECT_LE (shortcut.getRight(), 196);
}

TEST (LookAndFeelContextMenu, TooltipSitsAtOriginAndWrapsAtTwoHundredPixelsAtEveryScale)
{
    LookAndFeelContextMenu lf;
    const juce::String longText ("A fairly long explanation of what this control does, long enough to wrap twice.");
    lf.scale = 1.0f;
    const auto one = lf.getTooltipBounds (longText, {300, 400}, {0, 0, 1000, 1000});
    lf.scale = 2.0f;
    const auto two = lf.getTooltipBounds (longText, {300, 400}, {0, 0, 1000, 1000});
    // Equal bounds at scales 1 and 2 show that the tooltip's wrap width does not follow the scale.
    EXPECT_EQ (one, two);
    EXPECT_EQ (one.getPosition(), juce::Point<int>());
    // A width of at most 206 allows a 200-pixel wrap plus padding, and a height over 40 shows the
    // text took several lines.
    EXPECT_LE (one.getWidth(), 206);
    EXPECT_GT (one.getHeight(), 40);

    const auto shortTip = lf.getTooltipBounds ("Hi", {}, {});
    // A one-line tip is as high as the 14-point regular font plus 6 pixels.
    EXPECT_EQ (shortTip.getHeight(), (int) (FontManager::getRegularFont (14.0f).getHeight() + 6.0f));

    auto image = blankImage (one.getWidth(), one.getHeight());
    {
        juce::Graphics g (image);
        lf.drawTooltip (g, longText, one.getWidth(), one.getHeight());
    }
    // The left-edge pixel equals white with the translucent outline colour laid over it, while (1,
    // 1) is plain background, so the outline is one pixel wide.
    EXPECT_NEAR (image.getPixelAt (0, 10).getRed(),
                 juce::Colours::white.overlaidWith (juce::Colour (0x4c000000)).getRed(), 1);
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xffffffffu);
}

TEST (LookAndFeelContextMenu, ToggleTextIsUnscaledStartsAt26AndIsNotDimmedWhenDisabled)
{
    LookAndFeelContextMenu lf;
    lf.scale = 2.0f;
    Styled<juce::ToggleButton> toggle (lf, 150, 24, "Bypass");
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::red);
    const auto enabled = renderToggle (lf, toggle);
    const auto text = inkBounds (enabled, isRed);
    // Even at scale 2 the text starts between x 26 and 28 and is at most 13 pixels high, so
    // neither its position nor its size is scaled.
    EXPECT_GE (text.getX(), 26);
    EXPECT_LE (text.getX(), 28);
    EXPECT_LE (text.getHeight(), 13);
    EXPECT_GE (inkBounds (enabled, isVisible).getX(), 26); // no tick box

    toggle.setEnabled (false);
    // Disabling the toggle, and then also ticking and highlighting it, must reproduce the enabled
    // pixels exactly.
    EXPECT_TRUE (samePixels (renderToggle (lf, toggle), enabled));
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (samePixels (renderToggle (lf, toggle, true), enabled));
}

TEST (LookAndFeelContextMenu, ComboBoxAndLabelDrawNothingOfTheirOwn)
{
    LookAndFeelContextMenu lf;
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setBounds (0, 0, 100, 30);
    box.addItem ("One", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    auto image = box.createComponentSnapshot (box.getLocalBounds());
    // The snapshot has no visible pixels, so this look-and-feel paints no combo box body or label
    // text.
    EXPECT_TRUE (inkBounds (image, isVisible).isEmpty());
    // The font shrinks for short boxes: 15 high at a box height of 30, and 8.5 at a box height of
    // 10.
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 15.0f);
    box.setSize (100, 10);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 8.5f);
    // Clears the box's look-and-feel pointer before the test ends.
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeelContextMenu, TextButtonTextIsUnscaledAndDimmedWhenDisabled)
{
    LookAndFeelContextMenu lf;
    lf.scale = 3.0f;
    Styled<juce::TextButton> button (lf, 100, 30, "OK");
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    const auto draw = [&]
    {
        auto image = blankImage (100, 30);
        juce::Graphics g (image);
        lf.drawButtonBackground (g, button, juce::Colours::blue, false, false);
        lf.drawButtonText (g, button, false, false);
        return image;
    };
    const auto enabled = draw();
    const auto text = inkBounds (enabled, isRed);
    // At scale 3 the text stays at most 14 pixels high and is centred within 3 pixels of the
    // button's middle.
    EXPECT_LE (text.getHeight(), 14);
    EXPECT_NEAR (text.getCentreX(), 50, 3);
    button.setEnabled (false);
    // Disabled text is dimmed below isRed's alpha threshold, so no red ink is found.
    EXPECT_TRUE (inkBounds (draw(), isRed).isEmpty());
}
