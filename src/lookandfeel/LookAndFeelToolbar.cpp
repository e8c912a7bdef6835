/*
 * Paints the toolbar's controls, menus and tooltips, and picks their colours and fonts. The
 * constructor lays the toolbar colours over the overlay set, and the text fonts come from
 * FontManager's regular font sized by the member scale. Buttons, toggle buttons and combo boxes
 * share one three-layer gradient face, and button labels are drawn twice: a dark copy one pixel
 * down and right, then the coloured text. Menu items, separators, scroll arrows and tooltips go to
 * PopupMenuDrawing with sizes worked out here. drawComboBox rewrites this object's popup
 * background colour while painting, so a popup takes the colour of the last box painted.
 */
#include "lookandfeel/LookAndFeelToolbar.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"
#include "lookandfeel/PopupMenuDrawing.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
// Casts toward zero, so trunc (8.5f * 1.0f) is 8 and trunc (8.5f * 2.0f) is 17; the scaled insets
// below all pass through it.
int trunc (float v)
{
    return (int) v;
}

// Alpha multiplier for text and letters: disabled components draw at half their alpha.
float enabledFactor (const juce::Component& c)
{
    return c.isEnabled() ? 1.0f : 0.5f;
}

juce::Font regularFont (float height)
{
    return FontManager::getRegularFont (height, false);
}

// A linear gradient that changes only along y, because both points sit at x = 0. The y values are
// context coordinates, so a caller's own y offset does not move the gradient; every caller here
// passes 0.
juce::ColourGradient verticalGradient (juce::Colour top, float y1, juce::Colour bottom, float y2)
{
    return {top, 0.0f, y1, bottom, 0.0f, y2, false};
}
} // namespace

// Call order matters: applyOverlayColours comes first, so the toolbar entries listed after it
// replace any overlay values for the same ids.
LookAndFeelToolbar::LookAndFeelToolbar()
{
    using namespace juce;
    // The overlay style's colours, then what the toolbar style changes.
    applyOverlayColours (*this);
    // Each pair is a colour id and an ARGB value, so 0x99808080 is grey with 0x99 alpha.
    applyColours (*this, {{TextEditor::textColourId, 0xff000000},
                          {TextEditor::highlightColourId, 0xff000000},
                          {ComboBox::backgroundColourId, 0xff000000},
                          {Slider::textBoxHighlightColourId, 0xff000000},
                          {AlertWindow::textColourId, 0xff000000},
                          {DirectoryContentsDisplayComponent::highlightColourId, 0xff000000},
                          {CodeEditorComponent::highlightColourId, 0xff000000},
                          {TextButton::buttonOnColourId, 0xffffffff},
                          {TextButton::textColourOnId, 0xffffffff},
                          {TextButton::textColourOffId, 0xffffffff},
                          {ToggleButton::textColourId, 0xffffffff},
                          {TextEditor::backgroundColourId, 0xffffffff},
                          {TextEditor::highlightedTextColourId, 0xffffffff},
                          {Label::textColourId, 0xffffffff},
                          {ScrollBar::thumbColourId, 0xffffffff},
                          {PopupMenu::textColourId, 0xffffffff},
                          {PopupMenu::highlightedTextColourId, 0xffffffff},
                          {ComboBox::textColourId, 0xffffffff},
                          {TextButton::buttonColourId, 0xff666666},
                          {TextEditor::focusedOutlineColourId, 0xff666666},
                          {Slider::thumbColourId, 0xff666666},
                          {AlertWindow::outlineColourId, 0xff666666},
                          {ComboBox::outlineColourId, 0x99808080},
                          {TextPropertyComponent::outlineColourId, 0x99808080},
                          {ListBox::outlineColourId, 0x99808080},
                          {Slider::textBoxOutlineColourId, 0x99808080},
                          {Slider::rotarySliderOutlineColourId, 0x66000000},
                          {PopupMenu::backgroundColourId, 0xff323232},
                          {PopupMenu::headerTextColourId, 0x66ffffff},
                          {PopupMenu::highlightedBackgroundColourId, 0x99222222},
                          {TextEditor::shadowColourId, 0x38000000},
                          {Slider::trackColourId, 0x7fffffff},
                          {Toolbar::separatorColourId, 0x20000000}});
}

// Ignores the requested font and returns the one regular typeface for every request.
juce::Typeface::Ptr LookAndFeelToolbar::getTypefaceForFont (const juce::Font&)
{
    return FontManager::getInstance()->getRegularTypeFace (false);
}

// The height here is fixed at 14, but drawButtonText resets it to 14 × scale before drawing.
juce::Font LookAndFeelToolbar::getTextButtonFont (juce::TextButton&)
{
    return regularFont (14.0f);
}
juce::Font LookAndFeelToolbar::getComboBoxFont (juce::ComboBox&)
{
    return regularFont (14.0f * scale);
}
juce::Font LookAndFeelToolbar::getLabelFont (juce::Label&)
{
    return regularFont (14.0f * scale);
}
juce::Font LookAndFeelToolbar::getPopupMenuFont()
{
    return regularFont (14.0f * scale);
}

// The combo box takes ownership of the returned label. The label is a default one with no settings
// applied here.
juce::Label* LookAndFeelToolbar::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label();
}

// At scale 1 the label starts at x = 8 and is width − 16 wide; at scale 2 it starts at 17 and is
// width − 33 wide. There is a 1 px margin top and bottom. The font is set again on each layout, so
// a scale change takes effect.
void LookAndFeelToolbar::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (trunc (8.5f * scale), 1, box.getWidth() - trunc (16.5f * scale), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options LookAndFeelToolbar::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // No item is forced into view, so a long preset list opens at its top.
    return juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label).withItemThatMustBeVisible (0);
}

// The font is 0.6 × height, capped at 13, and room for the tick is height capped at 24, plus 8. A
// 20 px button gets a 12 px font and text width + 28; a 40 px button gets 13 px and text width +
// 32.
void LookAndFeelToolbar::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const auto h = button.getHeight();
    const juce::Font font (juce::jmin (0.6f * (float) h, 13.0f));
    button.setSize (font.getStringWidth (button.getButtonText()) + juce::jmin (h, 24) + 8, h);
}

// Six shades come from base: outer rim c0→c1, middle c2→c3 and inner face c4→c5. Pressed darkens
// all six by 0.7. Disabled halves the alpha of c0 and the brightness of the rest, and both changes
// can apply together.
void LookAndFeelToolbar::drawAwesomeButtonBackground (juce::Graphics& g, float x, float y, float w, float h, bool,
                                                      bool down, bool enabled, juce::Colour base)
{
    juce::Colour c[] = {base.withMultipliedBrightness (0.52f),
                        base.withMultipliedBrightness (0.34f),
                        base,
                        base.withMultipliedBrightness (0.7f),
                        base.withMultipliedBrightness (0.64f),
                        base.withMultipliedBrightness (0.36f)};
    if (down)
        for (auto& shade : c)
            shade = shade.withMultipliedBrightness (0.7f);
    if (! enabled)
    {
        c[0] = c[0].withMultipliedAlpha (0.5f);
        for (int i = 1; i < 6; ++i)
            c[i] = c[i].withMultipliedBrightness (0.5f);
    }

    // Each later rectangle covers most of the previous one. For w = 100 and h = 24, the outer
    // shows only as a 1 px line at the right and bottom, the middle as a 1 px line at the top and
    // left, and the inner fills the rest.
    const auto radius = 3.0f * scale;
    g.setGradientFill (verticalGradient (c[0], 1.0f, c[1], h - 1.0f));
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 1.0f, radius);
    g.setGradientFill (verticalGradient (c[2], 1.0f, c[3], h - 3.0f));
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 4.0f, h - 2.0f, radius);
    g.setGradientFill (verticalGradient (c[4], 2.0f, c[5], h - 3.0f));
    g.fillRoundedRectangle (x + 2.0f, y + 2.0f, w - 4.0f, h - 3.0f, radius);
}

// The face colour comes from TextButton::buttonColourId, not from the colour argument.
void LookAndFeelToolbar::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), highlighted,
                                 down, button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));
}

void LookAndFeelToolbar::drawToggleFace (juce::Graphics& g, juce::ToggleButton& button, bool down)
{
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), false, down,
                                 button.isEnabled(), button.findColour (juce::TextButton::buttonColourId));
}

// Callers must set the font first. Both copies are centred in width − 2 by height − 2m, where m is
// textIndent, with up to two lines. The shadow keeps its own alpha on disabled buttons, and only
// the text fades.
void LookAndFeelToolbar::drawShadowedText (juce::Graphics& g, juce::Button& button, juce::Colour shadow)
{
    const int m = textIndent (button);
    const int w = button.getWidth() - 2, h = button.getHeight() - 2 * m;
    g.setColour (shadow);
    g.drawFittedText (button.getButtonText(), 2, m + 1, w, h, juce::Justification::centred, 2);

    // Toggled buttons take the on text colour, others the off colour.
    const auto colourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (enabledFactor (button)));
    g.drawFittedText (button.getButtonText(), 1, m, w, h, juce::Justification::centred, 2);
}

void LookAndFeelToolbar::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button).withHeight (14.0f * scale));
    drawShadowedText (g, button, juce::Colour (0x55000000));
}

// A toggle that is on is drawn with the pressed face, the same as one held down.
void LookAndFeelToolbar::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawToggleFace (g, button, down || button.getToggleState());
    g.setFont (14.0f * scale);
    drawShadowedText (g, button, juce::Colour (0x55000000));
}

void LookAndFeelToolbar::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 2.0f);
}

// Disabled editors get no outline. A focused, editable editor gets a 2 px focus outline and a 4 px
// bevel at 75 % of the shadow alpha; otherwise it gets a 1 px outline and a 3 px bevel. The bevel
// rectangle reaches 2 px below the editor's height.
void LookAndFeelToolbar::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
        g.setOpacity (1.0f);
        const auto bevel = shadow.withMultipliedAlpha (0.75f);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, bevel, bevel, true, true);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
        g.setOpacity (1.0f);
        juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 3, shadow, shadow, true, true);
    }
}

// Every box uses the button face whether or not it is open.
void LookAndFeelToolbar::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) width, (float) height, false, false, box.isEnabled(),
                                 box.findColour (juce::TextButton::buttonColourId));
    // The popup list is drawn by this look-and-feel, in the colour of the box that opens it.
    setColour (juce::PopupMenu::backgroundColourId, box.findColour (juce::PopupMenu::backgroundColourId));
}

// The background is filled even while editing, and the text is skipped then so the editor shows
// instead.
void LookAndFeelToolbar::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
        return;

    const auto a = enabledFactor (label);
    const auto font = getLabelFont (label);
    // The line count is how many font heights fit, at least 1: a 40 px label with a 14 px font
    // gets 2 lines.
    const int lines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
    const auto area = label.getLocalBounds();
    g.setFont (font);
    // The dark copy and the coloured text use the same area, and both fade when disabled.
    g.setColour (juce::Colour (0x55000000).withMultipliedAlpha (a));
    g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (a));
    g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
}

void LookAndFeelToolbar::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                    int& width, int& height)
{
    // A separator is 50 wide and half the standard height, or 10 when no standard height is given.
    if (isSeparator)
    {
        width = 50;
        height = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    const auto font = regularFont (14.0f * scale);
    // At scale 1 a 14 px font gives a height of 21 and a width of text width + 42.
    height = juce::roundToInt (1.5f * font.getHeight());
    width = font.getStringWidth (text) + 2 * height;
}

// Uses this object's popup background, which drawComboBox may have just replaced. A 1 px dark
// frame is drawn first, then light lines on the top and left edges over it.
void LookAndFeelToolbar::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawLine (0.0f, 0.0f, (float) width, 0.0f, 1.0f);
    g.drawLine (0.0f, 1.0f, 0.0f, (float) height - 1.0f, 1.0f);
}

void LookAndFeelToolbar::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    PopupMenuDrawing::drawUpDownArrow (g, *this, width, height, isScrollUpArrow);
}

void LookAndFeelToolbar::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& name)
{
    // Header colour is fixed, not read from headerTextColourId. The text sits bottom-left in the
    // top three quarters of the row, inset 4 × scale on each side, on one line.
    g.setFont (FontManager::getBoldFont (14.0f * scale, false));
    g.setColour (juce::Colour (0xffdddddd));
    g.drawFittedText (name, area.getX() + trunc (4.0f * scale), area.getY(), area.getWidth() - trunc (8.0f * scale),
                      trunc (0.75f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

void LookAndFeelToolbar::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The separator is inset trunc (15.5 × scale) at each end, which is 15 px at scale 1.
        PopupMenuDrawing::drawSeparator (g, area, trunc (15.5f * scale), juce::Colour (0x33000000),
                                         juce::Colour (0x22ffffff));
        return;
    }

    MenuItemStyle style;
    style.font = regularFont (14.0f * scale);
    style.shortcutFont = regularFont (11.0f * scale);
    style.iconInset = trunc (4.5f * scale);
    // The submenu arrow's size follows the popup menu font's ascent, so it grows with scale.
    style.arrowSize = 0.6f * getPopupMenuFont().getAscent();
    style.textRightGap = trunc (3.5f * scale);
    PopupMenuDrawing::drawItem (g, *this, style, area, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText, icon, textColour);
}

// Centred, 13 × scale text is wrapped into balanced lines no wider than 360 px at scale 1 or 721
// at scale 2. getTooltipBounds and drawTooltip both build the layout through this function, so the
// measured size and the painted text match.
juce::TextLayout LookAndFeelToolbar::layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, regularFont (13.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, (float) trunc (360.5f * scale));
    return layout;
}

// The parent area is ignored. The box opens 10 px right of and below the cursor at scale 1, and is
// 16 px wider and 8 px taller than the text. Black is passed only because colour does not change
// the measured size.
juce::Rectangle<int> LookAndFeelToolbar::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                           juce::Rectangle<int>)
{
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    const int offset = trunc (10.5f * scale);
    return {screenPos.x + offset, screenPos.y + offset, (int) layout.getWidth() + trunc (16.5f * scale),
            (int) layout.getHeight() + trunc (8.5f * scale)};
}

void LookAndFeelToolbar::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    PopupMenuDrawing::drawTooltip (g, *this, layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)),
                                   width, height);
}

// Draws A left of centre and B right of it, each shifted by k (5 px at scale 1), with the lit
// letter in white and the other in half-alpha white. Disabled buttons halve both.
void LookAndFeelToolbar::drawStateLetters (juce::Graphics& g, juce::ToggleButton& button, bool aBright)
{
    g.setFont (14.0f * scale);
    const int k = trunc (5.5f * scale);
    const int m = textIndent (button);
    const int w = button.getWidth() - 2, h = button.getHeight() - 2 * m;
    const auto a = enabledFactor (button);
    const auto bright = juce::Colours::white.withMultipliedAlpha (a);
    const auto dim = juce::Colours::white.withAlpha (0.5f).withMultipliedAlpha (a);
    const auto shadow = juce::Colour (0x55000000);
    const auto letter = [&] (const char* text, juce::Colour colour, int x, int y)
    {
        g.setColour (colour);
        g.drawFittedText (text, x, y, w, h, juce::Justification::centred, 2);
    };

    // The shadow of a lit A sits 1 px to the right of it. An unlit A's shadow shares its x and
    // only drops 1 px, while B's shadow always shifts 1 px right.
    letter ("A", shadow, (aBright ? 2 : 1) - k, m + 1);
    letter ("A", aBright ? bright : dim, 1 - k, m);
    letter ("B", shadow, k + 2, m + 1);
    letter ("B", aBright ? dim : bright, k + 1, m);
}
