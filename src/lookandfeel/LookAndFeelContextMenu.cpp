/*
 * Implements the right-click menu style on top of the scalable look-and-feel. The constructor
 * copies the overlay colours and then overwrites a table of them. Fonts come from FontManager: the
 * popup menu font and section headers grow with scale, while button, label and tooltip text stay
 * fixed. Items, separators, scroll arrows and tooltips are measured here but painted by
 * PopupMenuDrawing, which receives this object and, for items, a MenuItemStyle filled in per call.
 * Tooltip sizing and drawing build the same layout, so the tooltip window is sized for exactly the
 * text it shows.
 */
#include "lookandfeel/LookAndFeelContextMenu.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"
#include "lookandfeel/PopupMenuDrawing.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Casts toward zero, so the half added to constants is dropped at scale 1: 4.5f * 1 gives 4, while
// 4.5f * 2 gives 9.
int trunc (float v)
{
    return (int) v;
}
} // namespace

namespace LookAndFeelContextMenuHelpers
{
// Tooltips keep a fixed 14-pixel text and 200-pixel wrap whatever the menu scale.
juce::TextLayout layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, FontManager::getRegularFont (14.0f, false), colour);

    juce::TextLayout layout;
    // Balancing spreads the text over lines of similar width no wider than 200, so a short tip
    // stays on one line and a long one wraps into roughly even lines.
    layout.createLayoutWithBalancedLineLengths (string, 200.0f);
    return layout;
}
} // namespace LookAndFeelContextMenuHelpers

LookAndFeelContextMenu::LookAndFeelContextMenu()
{
    using namespace juce;
    // The overlay style's colours, then what the menu style changes.
    applyOverlayColours (*this);
    // Each id listed here replaces the value applyOverlayColours set; ids not listed keep the
    // overlay value, so swapping these two calls would let the overlay colours win.
    applyColours (*this, {{TextEditor::textColourId, 0xff000000},
                          {PopupMenu::textColourId, 0xff000000},
                          {ComboBox::backgroundColourId, 0xff000000},
                          {AlertWindow::textColourId, 0xff000000},
                          {TextButton::buttonColourId, 0xffffffff},
                          {TextButton::buttonOnColourId, 0xffffffff},
                          {TextButton::textColourOnId, 0xffffffff},
                          {TextButton::textColourOffId, 0xffffffff},
                          {ToggleButton::textColourId, 0xffffffff},
                          {Label::textColourId, 0xffffffff},
                          {ScrollBar::thumbColourId, 0xffffffff},
                          {PopupMenu::backgroundColourId, 0xffffffff},
                          {ComboBox::textColourId, 0xffffffff},
                          {Slider::thumbColourId, 0xffffffff},
                          {TextEditor::highlightColourId, 0xffaaaaaa},
                          {Slider::textBoxHighlightColourId, 0xffaaaaaa},
                          {DirectoryContentsDisplayComponent::highlightColourId, 0xffaaaaaa},
                          {CodeEditorComponent::highlightColourId, 0xffaaaaaa},
                          {ComboBox::outlineColourId, 0xb2808080},
                          {TextPropertyComponent::outlineColourId, 0xb2808080},
                          {ListBox::outlineColourId, 0xb2808080},
                          {Slider::textBoxOutlineColourId, 0xb2808080},
                          {Slider::rotarySliderOutlineColourId, 0x66000000},
                          {TextEditor::backgroundColourId, 0xffe0e0e0},
                          {PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0},
                          {TextEditor::shadowColourId, 0x38000000},
                          {Slider::trackColourId, 0x7fffffff},
                          {AlertWindow::outlineColourId, 0xff666666}});
}

juce::Typeface::Ptr LookAndFeelContextMenu::getTypefaceForFont (const juce::Font&)
{
    // Every Font that asks this look-and-feel for its typeface gets the regular face, whatever
    // style it requests.
    return FontManager::getInstance()->getRegularTypeFace (false);
}

juce::Font LookAndFeelContextMenu::getTextButtonFont (juce::TextButton&)
{
    // Fixed at 14 and not multiplied by scale, unlike the popup menu font.
    return FontManager::getRegularFont (14.0f, false);
}

juce::Font LookAndFeelContextMenu::getLabelFont (juce::Label&)
{
    return FontManager::getRegularFont (14.0f, false);
}

juce::Font LookAndFeelContextMenu::getPopupMenuFont()
{
    // Grows with the menu scale: at scale 1.5 the menu text is 21 high.
    return FontManager::getRegularFont (14.0f * scale, false);
}

juce::Font LookAndFeelContextMenu::getComboBoxFont (juce::ComboBox& box)
{
    // The height is 85% of the box, capped at 15: a 20-pixel box gives 17, which is capped to 15,
    // and a 12-pixel box gives 10.2.
    return juce::Font (getTypefaceForFont ({})).withHeight (juce::jmin (0.85f * (float) box.getHeight(), 15.0f));
}

juce::Label* LookAndFeelContextMenu::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label returned here.
    return new juce::Label();
}

void LookAndFeelContextMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Only a one-pixel inset on each side, because this style's drawComboBox paints nothing and
    // reserves no arrow area.
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelContextMenu::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto h = button.getHeight();
    const juce::Font font (juce::jmin (0.6f * (float) h, 13.0f));
    // The width is the text in a font 60% of the height (at most 13), plus the tick area min(h,
    // 24), plus 8. For h = 20 that gives a 12-high font and text width + 28.
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (h, 24) + 8, h);
}

void LookAndFeelContextMenu::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                        int& width, int& height)
{
    // Separators are 50 wide and half the standard height, or 10 when no standard height is given.
    if (isSeparator)
    {
        width = 50;
        height = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    // The font is shrunk so it fits the standard height: standardHeight 26 caps it at 20, which
    // leaves a 14 font at scale 1 unchanged.
    if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight ((float) standardHeight / 1.3f);
    // Unlike the overlay style, the row height always follows the font and ignores standardHeight:
    // a 14 font gives 21, and the width is the text width + 42.
    height = juce::roundToInt (1.5f * font.getHeight());
    width = font.getStringWidth (text) + 2 * height;
}

void LookAndFeelContextMenu::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelContextMenu::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    PopupMenuDrawing::drawUpDownArrow (g, *this, width, height, isScrollUpArrow);
}

void LookAndFeelContextMenu::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         const juce::String& name)
{
    g.setFont (FontManager::getBoldFont (14.0f * scale, false));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The insets grow with scale (4 and 8 at scale 1). The name sits bottom-left within the top
    // 80% of the header area, on one line.
    g.drawFittedText (name, area.getX() + trunc (4.5f * scale), area.getY(), area.getWidth() - trunc (8.5f * scale),
                      trunc (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

void LookAndFeelContextMenu::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators use fixed colours and return early, before any font work.
    if (isSeparator)
    {
        PopupMenuDrawing::drawSeparator (g, area, 4, juce::Colour (0x20000000), juce::Colour (0x10ffffff));
        return;
    }

    MenuItemStyle style;
    style.font = getPopupMenuFont();
    // The font is capped so the text fits the row: an 18-pixel row allows 13.85, which shrinks a
    // 14 font at scale 1.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;
    if (style.font.getHeight() > maxFontHeight)
        style.font.setHeight (maxFontHeight);
    // Shortcut text is three quarters of the item height and slightly condensed.
    style.shortcutFont = style.font.withHeight (style.font.getHeight() * 0.75f).withHorizontalScale (0.95f);
    style.iconInset = trunc (5.5f * scale);
    // The arrow size is taken from a fresh, uncapped menu font, so the submenu arrow does not
    // shrink when the item text was capped above.
    style.arrowSize = 0.6f * getPopupMenuFont().getAscent();
    style.textRightGap = 3;
    PopupMenuDrawing::drawItem (g, *this, style, area, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText, icon, textColour);
}

void LookAndFeelContextMenu::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                               bool down)
{
    // This class's drawTickBox override is empty, so this call paints nothing unless a subclass
    // overrides it again.
    drawTickBox (g, button, 4.0f, 4.0f, 20.0f, 20.0f, button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setFont (13.0f);
    // The text starts at x = 26, past the 20-wide box at x = 4, and may wrap to 10 lines.
    const auto w = button.getWidth() - 28, h = button.getHeight();
    // A translucent copy one pixel right and down acts as a drop shadow under the real text drawn
    // next.
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), 27, 1, w, h, juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (button.getButtonText(), 26, 0, w, h, juce::Justification::centredLeft, 10);
}

void LookAndFeelContextMenu::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button);
    g.setFont (font);

    // The vertical indent is min(4, 30% of the height). The side margins are min(0.6 × font
    // height, 2 + corner / 2), or corner / 4 on a side joined to another button. Example: a 100×24
    // unjoined button with a 14 font gives yIndent 4, corner 12, f 8, left = right = 8, and a
    // 84×16 text area.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int corner = juce::jmin (button.getWidth(), button.getHeight()) / 2;
    const int f = juce::roundToInt (0.6f * font.getHeight());
    const int left = juce::jmin (f, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int right = juce::jmin (f, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int w = button.getWidth() - left - right, h = button.getHeight() - 2 * yIndent;

    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), left + 1, yIndent + 1, w, h, juce::Justification::centred, 2);

    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // Disabled buttons draw their text at half alpha; the shadow copy above keeps full alpha.
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), left, yIndent, w, h, juce::Justification::centred, 2);
}

juce::Rectangle<int> LookAndFeelContextMenu::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                               juce::Rectangle<int>)
{
    // The layout is built only to measure it, so the colour is irrelevant. Six pixels are added
    // for padding, and the origin is left at 0, 0 for the tooltip window to position.
    const auto layout = LookAndFeelContextMenuHelpers::layoutTooltipText (text, juce::Colours::black);
    return {0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f)};
}

void LookAndFeelContextMenu::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // This rebuilds the same layout with the real text colour, so the drawn text matches the size
    // getTooltipBounds reported.
    PopupMenuDrawing::drawTooltip (
        g, *this,
        LookAndFeelContextMenuHelpers::layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)), width,
        height);
}
