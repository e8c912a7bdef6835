/*
 * Implements the overlay look-and-feel: the constructor loads the overlay colours, and the draw
 * methods paint buttons, tick boxes, combo boxes and alert frames as stacked shapes. Each stack is
 * a faint shadow, a white rim, then a face filled with a vertical gradient. Text is embossed by
 * drawing a white copy one pixel off before the coloured copy. Many sizes are constants times
 * scale passed through trunc, so 4.5 becomes 4 at scale 1 and 9 at scale 2. createAlertWindow sets
 * each window's opacity, and drawAlertBox later reads it to choose a square or rounded frame.
 * Tooltip sizing and drawing share one layout builder.
 */
#include "lookandfeel/LookAndFeelOverlay.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

namespace
{
// The one-pixel edge of an alert box drawn square, where no soft shadow can show.
constexpr juce::uint32 squareAlertEdge = 0xffa0a0a0;

// Casts toward zero: trunc(1.5f * 1) is 1 and trunc(1.5f * 2) is 3.
int trunc (float v)
{
    return (int) v;
}

void fillRounded (juce::Graphics& g, float x, float y, float w, float h, float radius)
{
    // Negative sizes from insets on very small components are clamped to zero; for example, w -
    // 4.0f on a 3-pixel-wide button becomes 0.
    g.fillRoundedRectangle (x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h), radius);
}

void fillEllipse (juce::Graphics& g, float x, float y, float w, float h)
{
    g.fillEllipse (x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h));
}

// Vertical gradient fixed in the component's coordinates, independent of the shape it fills.
juce::ColourGradient verticalGradient (uint32_t top, float y1, uint32_t bottom, float y2)
{
    return {juce::Colour (top), 0.0f, y1, juce::Colour (bottom), 0.0f, y2, false};
}

juce::Font regularFont (float height)
{
    return FontManager::getRegularFont (height, false);
}
juce::Font boldFont (float height)
{
    return FontManager::getBoldFont (height, false);
}
} // namespace

LookAndFeelOverlay::LookAndFeelOverlay()
{
    applyOverlayColours (*this);
}

juce::Typeface::Ptr LookAndFeelOverlay::getTypefaceForFont (const juce::Font&)
{
    return FontManager::getInstance()->getRegularTypeFace (false).get();
}

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // The shadow radius grows with scale: 1 at scale 1 and 3 at scale 2. It uses the default
    // offset.
    return std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, trunc (1.5f * scale), {}));
}

void LookAndFeelOverlay::drawAwesomeButtonBackground (juce::Graphics& g, float x, float y, float w, float h,
                                                      bool highlighted, bool down, bool enabled)
{
    // Disabled buttons are drawn into one 40% layer, so the overlapping fills fade together
    // instead of each showing through the next.
    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    g.setColour (juce::Colour (0x33000000));
    fillRounded (g, x, y, w, h, 3.0f * scale);
    // Only the raised state gets the second, offset shadow; a pressed button loses it and looks
    // sunk.
    if (! down)
        fillRounded (g, x + 0.5f, y + 0.5f, w, h, 4.0f * scale);

    g.setColour (juce::Colours::white);
    fillRounded (g, x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 3.0f * scale);

    // The gradient rows are fixed at 2 and h - 4 in component coordinates, not offset by x and y.
    // The pressed, hovered and normal faces differ only in their gradient colours.
    if (down)
        g.setGradientFill (verticalGradient (0xffe7e7e7, 2.0f, 0xffd9d9d9, h - 4.0f));
    else if (highlighted)
        g.setGradientFill (verticalGradient (0xfff9f9f9, 2.0f, 0xffebebeb, h - 4.0f));
    else
        g.setGradientFill (verticalGradient (0xffeaeaea, 2.0f, 0xffdddddd, h - 4.0f));
    fillRounded (g, x + 2.0f, y + 2.0f, w - 4.0f, h - 4.0f, 3.0f * scale);

    if (! enabled)
        g.endTransparencyLayer();
}

void LookAndFeelOverlay::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    // A transparent button colour suppresses the whole face, leaving only the text.
    if (button.findColour (juce::TextButton::buttonColourId).isTransparent())
        return;
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), highlighted,
                                 down, button.isEnabled());
}

juce::Font LookAndFeelOverlay::getTextButtonFont (juce::TextButton&)
{
    return regularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawEmbossedButtonText (juce::Graphics& g, juce::TextButton& button, const juce::Font& font)
{
    // m is the vertical margin, min(30% of the height, 4). o pushes both copies down: at scale 1
    // on a 24-pixel button, m = 4 and o = 1, so the white copy sits at y 5 and the coloured text
    // at y 4, 16 high.
    const int m = juce::jmin (button.proportionOfHeight (0.3f), 4);
    const int o = trunc (1.5f * scale);
    const int w = button.getWidth() - 2;
    const int h = button.getHeight() - 2 * m;
    g.setFont (font);

    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), 1, m + o, w, h, juce::Justification::centred, 2);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    // Disabled text is drawn at half alpha; the white copy keeps full alpha.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 1, m + o - 1, w, h, juce::Justification::centred, 2);
}

void LookAndFeelOverlay::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawEmbossedButtonText (g, button, getTextButtonFont (button));
}

void LookAndFeelOverlay::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    const bool enabled = button.isEnabled();
    if (! enabled)
        g.beginTransparencyLayer (0.5f);

    // The tick box is 15 × scale square at (0, 2). drawTickBox is always told the mouse is over
    // it, so its face uses the lighter gradient unless the button is down.
    const float t = 15.0f * scale;
    drawTickBox (g, button, 0.0f, 2.0f, t, t, button.getToggleState(), enabled, true, down);

    g.setFont (regularFont (14.0f * scale));
    // At scale 1, k = 15 + 3 = 18 and the text starts at x = 22, with width measured from k.
    const int k = trunc (t) + trunc (3.5f * scale);
    const int x = k + trunc (4.5f * scale);
    const int w = button.getWidth() - k;
    const int h = button.getHeight();

    // Here the white copy sits one pixel above the coloured text, the opposite of the button text
    // offset.
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), x, 0, w, h, juce::Justification::centredLeft, 10);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.drawFittedText (button.getButtonText(), x, 1, w, h, juce::Justification::centredLeft, 10);

    if (! enabled)
        g.endTransparencyLayer();
}

void LookAndFeelOverlay::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    const int h = button.getHeight();
    const juce::Font font (juce::jmin (0.6f * (float) h, 13.0f));
    // The width is trunc((min(h, 24) + 0.5) × scale) + the text width in a font of min(0.6h, 13) +
    // trunc(8.5 × scale). For h = 20 at scale 1, that is 20 + the text width + 8.
    const int width = trunc (((float) juce::jmin (h, 24) + 0.5f) * scale) +
                      font.getStringWidth (button.getButtonText()) + trunc (8.5f * scale);
    button.setSize (width, h);
}

void LookAndFeelOverlay::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                      bool ticked, bool, bool isMouseOverButton, bool isButtonDown)
{
    const float s = scale;
    // The drawn circle is 2 × scale larger than the requested w and h, and shifted down by scale.
    const float X = x, Y = y + s, W = w + 2.0f * s, H = h + 2.0f * s;

    g.setColour (juce::Colour (0x22000000));
    fillEllipse (g, X + 1.5f, Y + 2.0f, W - 2.0f, H - 2.0f);
    fillEllipse (g, X + 2.5f, Y + 3.0f, W - 4.0f, H - 4.0f);

    g.setColour (juce::Colours::white);
    fillEllipse (g, X + 2.0f, Y + 2.0f, W - 4.0f, H - 4.0f);

    // The face gradient is lighter only while hovered and not pressed. Its rows use the unenlarged
    // h, so they are fixed regardless of W and H.
    if (! isButtonDown && isMouseOverButton)
        g.setGradientFill (verticalGradient (0xfff9f9f9, 2.0f, 0xffebebeb, h - 4.0f));
    else
        g.setGradientFill (verticalGradient (0xffe7e7e7, 2.0f, 0xffd9d9d9, h - 4.0f));
    fillEllipse (g, X + 3.5f, Y + 3.5f, W - 7.0f, H - 7.0f);

    // The tick is a black dot inset 6 × scale on each side, with a translucent copy one pixel
    // right and down. At scale 1 with a 15-pixel box, W is 17 and the dot is 5 wide.
    if (ticked)
    {
        g.setColour (juce::Colour (0x22000000));
        fillEllipse (g, X + 6.0f * s + 1.0f, Y + 6.0f * s + 1.0f, W - 12.0f * s, H - 12.0f * s);
        g.setColour (juce::Colours::black);
        fillEllipse (g, X + 6.0f * s, Y + 6.0f * s, W - 12.0f * s, H - 12.0f * s);
    }
}

juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType, int numButtons,
                                                          juce::Component* associatedComponent)
{
    auto* window = new juce::AlertWindow (title, message, iconType, associatedComponent);
    // Without a compositor a see-through window shows its unpainted corners black, so there the
    // box is opaque and drawAlertBox paints it square to its edges. Each box decides anew.
    window->setOpaque (! juce::Desktop::canUseSemiTransparentWindows());

    // The shortcut key is the lower-cased first character of a button's text, with no modifiers.
    const auto letter = [] (const juce::String& text)
    { return juce::KeyPress (juce::CharacterFunctions::toLowerCase (text[0]), 0, 0); };
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const juce::KeyPress enter (juce::KeyPress::returnKey);

    const auto key1 = letter (button1);
    // If both buttons start with the same letter, for example "Save" and "Skip", the second gets
    // no letter key, so one keypress never maps to two buttons.
    const auto key2 = letter (button2) == key1 ? juce::KeyPress() : letter (button2);
    // With one button, escape and enter both return 0. With two, enter picks the first (1) and
    // escape the second (0). With three, the buttons return 1, 2 and 0, escape picks the third,
    // and enter picks none. Any other count adds no buttons.
    if (numButtons == 1)
    {
        window->addButton (button1, 0, escape, enter);
    }
    else if (numButtons == 2)
    {
        window->addButton (button1, 1, enter, key1);
        window->addButton (button2, 0, escape, key2);
    }
    else if (numButtons == 3)
    {
        window->addButton (button1, 1, key1);
        window->addButton (button2, 2, key2);
        window->addButton (button3, 0, escape);
    }
    return window;
}

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    drawAlertFrame (g, window.getWidth(), window.getHeight(), window.isOpaque());
    // The text is nudged down by trunc(0.5 × scale): 0 at scale 1 and 1 at scale 2.
    layout.draw (g, textArea.toFloat().translated (0.0f, (float) trunc (0.5f * scale)));
}

void LookAndFeelOverlay::drawAlertFrame (juce::Graphics& g, int width, int height, bool square)
{
    const float s = scale;
    const auto W = (float) width;
    const auto H = (float) height;
    // A square frame uses zero corner radius for every inner fill too, so the opaque window's
    // corners are all painted.
    const float corner = square ? 0.0f : s;

    if (square)
    {
        // Every pixel of an opaque window must be painted: the rim reaches the corners, and a
        // hairline edge takes the soft shadow's place.
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colour (squareAlertEdge));
        g.drawRect (0, 0, width, height);
    }
    else
    {
        // The rounded frame is a soft shadow one pixel lower, then a white rim inset by 2.
        g.setColour (juce::Colour (0x22000000));
        fillRounded (g, 1.0f, 2.0f, W - 2.0f, H - 2.0f, 6.0f * s);
        g.setColour (juce::Colours::white);
        fillRounded (g, 2.0f, 2.0f, W - 4.0f, H - 4.0f, 5.0f * s);
    }
    g.setColour (juce::Colour (0xffeeeeee));
    fillRounded (g, 3.0f, 3.0f, W - 6.0f, H - 6.0f, 4.0f * corner);

    // The header gradient runs from row 8 to row 34 at scale 1, and fills the top trunc(40.5 ×
    // scale) rows of the inner area.
    g.setGradientFill (
        verticalGradient (0xffeeeeee, 2.0f + (float) trunc (6.5f * s), 0xffd1d1d1, 2.0f + (float) trunc (32.5f * s)));
    fillRounded (g, 3.0f, 3.0f, W - 6.0f, (float) trunc (40.5f * s), 4.0f * corner);

    g.setColour (juce::Colour (0xffeeeeee));
    // This flat fill starts at 2 + 33 × scale and covers the lower part of the header rectangle,
    // so the gradient shows only above it.
    g.fillRect (3.5f, 2.0f + 33.0f * s, juce::jmax (0.0f, W - 6.0f), 40.0f * s);

    // At the design scale the fourth line ends the shading; scaled headers need one more to look as deep.
    const float L = 32.0f * s + 2.5f;
    static constexpr uint32_t unscaledShades[] = {0x99000000, 0x55000000, 0x22000000, 0x11000000};
    static constexpr uint32_t scaledShades[] = {0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000};
    // This is an exact float comparison: only a scale of exactly 1 uses the four-line set, and any
    // other scale uses five.
    const bool unscaled = s == 1.0f;
    const uint32_t* shades = unscaled ? unscaledShades : scaledShades;
    const int numShades = unscaled ? 4 : 5;
    for (int i = 0; i < numShades; ++i)
    {
        g.setColour (juce::Colour (shades[i]));
        g.drawLine (3.0f, L + (float) i, W - 3.5f, L + (float) i, 1.0f);
    }
    // Drawn last, on the row of the first shade and slightly wider, so that row ends up white with
    // the darker lines below it.
    g.setColour (juce::Colours::white);
    g.drawLine (2.5f, L, W - 2.5f, L, 1.0f);
}

int LookAndFeelOverlay::getAlertWindowButtonHeight()
{
    // The button height is 22 at scale 1 and 45 at scale 2.
    return trunc (22.5f * scale);
}
juce::Font LookAndFeelOverlay::getAlertWindowMessageFont()
{
    return regularFont (14.0f * scale);
}
juce::Font LookAndFeelOverlay::getAlertWindowFont()
{
    return regularFont (14.0f * scale);
}

void LookAndFeelOverlay::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Disabled editors get a transparent fill, so the parent shows through; the outline below is
    // skipped for them too.
    g.setColour (editor.isEnabled() ? juce::Colours::white : juce::Colours::transparentBlack);
    g.fillRect (0, 0, width, height);
}

void LookAndFeelOverlay::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (! editor.isEnabled())
        return;

    // The focused colour is used only when the editor or a child has focus and the editor is
    // editable; otherwise the outline colour is drawn at 75% alpha.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (focused ? editor.findColour (juce::TextEditor::focusedOutlineColourId)
                         : editor.findColour (juce::TextEditor::outlineColourId).withMultipliedAlpha (0.75f));
    g.drawRect (0, 0, width, height, 1);
    // Opacity is reset before the bevel, which is drawn one pixel taller than the editor, so its
    // bottom row falls outside the drawn area.
    g.setOpacity (1.0f);
    const auto shadow = editor.findColour (juce::TextEditor::shadowColourId);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 1, 2, shadow, shadow, true, true);
}

void LookAndFeelOverlay::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

void LookAndFeelOverlay::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& name)
{
    g.setFont (boldFont (14.0f * scale));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The 12 and 16 pixel insets are fixed, while the font grows with scale.
    g.drawFittedText (name, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}

juce::Font LookAndFeelOverlay::getPopupMenuFont()
{
    return regularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    const auto fh = (float) height;
    // The fade goes from solid background at mid-height to transparent at the far edge: the bottom
    // for the up arrow, the top for the down arrow.
    g.setGradientFill (
        {background, 0.0f, fh * 0.5f, background.withAlpha (0.0f), 0.0f, isScrollUpArrow ? fh : 0.0f, false});
    g.fillRect (1, 1, width - 2, height - 2);

    const float hw = (float) width * 0.5f;
    // The triangle's base is 0.6 × height wide and centred. Its apex is at 30% of the height for
    // the up arrow and at 60% for the down arrow.
    const float y1 = fh * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = fh * (isScrollUpArrow ? 0.3f : 0.6f);
    juce::Path arrow;
    arrow.addTriangle (hw - fh * 0.3f, y1, hw + fh * 0.3f, y1, hw, y2);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.5f));
    g.fillPath (arrow);
}

void LookAndFeelOverlay::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight,
                                                    int& width, int& height)
{
    if (isSeparator)
    {
        // The separator width is 50 at scale 1. Its height is half the standard height, or 10 when
        // none is given.
        width = trunc (50.5f * scale);
        height = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardHeight > 0 && font.getHeight() > (float) standardHeight / 1.3f)
        font.setHeight ((float) standardHeight / 1.3f);
    // A given standard height is used as is. Otherwise a 14 font gives roundToInt(18.2) = 18, and
    // the width is the text width + 36.
    height = standardHeight > 0 ? standardHeight : juce::roundToInt (font.getHeight() * 1.3f);
    width = font.getStringWidth (text) + height * 2;
}

void LookAndFeelOverlay::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The box face reuses the button background and is never drawn as hovered.
    drawAwesomeButtonBackground (g, 0.0f, 0.0f, (float) width, (float) height, false, isButtonDown, box.isEnabled());

    // At scale 1, a = 10, b = 4 and c = 2. The arrow starts 2 pixels into the button area and 10
    // down, and is buttonW - 8 wide and buttonH - 20 tall. A 24-high button area gives a
    // 4-pixel-tall arrow; a smaller one clamps the height to 0.
    const int a = trunc (10.5f * scale), b = trunc (4.5f * scale), c = trunc (2.5f * scale);
    const auto x0 = (float) (buttonX + b - c);
    const auto y0 = (float) (buttonY + a);
    const auto aw = (float) juce::jmax (buttonW - 2 * b, 0);
    const auto ah = (float) juce::jmax (buttonH - 2 * a, 0);
    juce::Path arrow;
    arrow.addTriangle (x0, y0, x0 + aw, y0, x0 + aw / 2.0f, y0 + ah);

    g.setColour (juce::Colours::white);
    // The white copy, shifted down by scale, shows under the grey arrow as an emboss.
    g.fillPath (arrow, juce::AffineTransform::translation (0.0f, scale));
    g.setColour (juce::Colour (0xff808080));
    g.fillPath (arrow);
}

juce::Font LookAndFeelOverlay::getComboBoxFont (juce::ComboBox&)
{
    // The size is fixed at 14 regardless of scale, unlike the label and menu fonts.
    return regularFont (14.0f);
}

juce::Label* LookAndFeelOverlay::createComboBoxTextBox (juce::ComboBox&)
{
    return new juce::Label ({}, {});
}

void LookAndFeelOverlay::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // At scale 1 the text starts at (8, 2) and is 24 narrower and 4 shorter than the box, which
    // keeps it clear of the arrow.
    label.setBounds (trunc (8.5f * scale), trunc (2.5f * scale), box.getWidth() - trunc (24.5f * scale),
                     box.getHeight() - trunc (4.5f * scale));
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelOverlay::drawLabelText (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                        juce::Colour colour, float minScale)
{
    g.setColour (label.isEnabled() ? colour : colour.withMultipliedAlpha (0.5f));
    g.setFont (font);
    // The line count is how many font heights fit the label, at least one: a 40-pixel label with a
    // 14 font allows 2 lines, and a 10-pixel label allows 1.
    const int lines = juce::jmax (1, (int) ((float) label.getHeight() / font.getHeight()));
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), lines,
                      minScale);
}

void LookAndFeelOverlay::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // The background is still filled while editing, but the text is skipped so it does not show
    // under the editor's own text.
    if (label.isBeingEdited())
        return;
    drawLabelText (g, label, getLabelFont (label), label.findColour (juce::Label::textColourId), 1.0f);
}

juce::Font LookAndFeelOverlay::getLabelFont (juce::Label&)
{
    return regularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Only a 2-pixel frame and a bevel are drawn. The slider position and style arguments are
    // ignored, so no track or thumb appears.
    g.setColour (slider.findColour (juce::TextEditor::focusedOutlineColourId));
    g.drawRect (0, 0, width, height, 2);
    g.setOpacity (1.0f);
    const auto shadow = slider.findColour (juce::TextEditor::shadowColourId).withMultipliedAlpha (0.75f);
    juce::LookAndFeel_V2::drawBevel (g, 0, 0, width, height + 2, 4, shadow, shadow, true, true);
}

juce::Label* LookAndFeelOverlay::createSliderTextBox (juce::Slider& slider)
{
    // In LinearBar style the label has no background of its own and the editor background is 70%
    // opaque, so the bar stays visible while editing.
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);

    auto* label = new juce::Label ({}, {});
    label->setFont (regularFont (14.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setSize (50, 20);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : boxBackground);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    return label;
}

juce::TextLayout LookAndFeelOverlay::layoutTooltipText (const juce::String& text, const juce::Colour& colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::left);
    string.append (text, regularFont (14.0f * scale), colour);

    juce::TextLayout layout;
    // The text is left-justified in a scaled font, and the wrap width is 300 at scale 1 and 451 at
    // scale 1.5.
    layout.createLayoutWithBalancedLineLengths (string, (float) trunc (300.5f * scale));
    return layout;
}

juce::Rectangle<int> LookAndFeelOverlay::getTooltipBounds (const juce::String& text, juce::Point<int>,
                                                           juce::Rectangle<int>)
{
    const auto layout = layoutTooltipText (text, juce::Colours::black);
    // The bounds are the layout size with no padding, truncated to whole pixels.
    return {0, 0, (int) layout.getWidth(), (int) layout.getHeight()};
}

void LookAndFeelOverlay::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
    // The layout is rebuilt with the real text colour and fills the whole tooltip, drawn over the
    // outline.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<float> ((float) width, (float) height));
}

void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    const float s = scale;
    // The gradient rows are 6 and 32 at scale 1. The fill is twice the title height, and the flat
    // colour below 33 × scale covers the rest.
    g.setGradientFill (verticalGradient (0xffffffff, (float) trunc (6.5f * s), 0xffd1d1d1, (float) trunc (32.5f * s)));
    g.fillRect (0, 0, w, 2 * h);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0.5f, 33.0f * s + 0.5f, juce::jmax (0.0f, (float) w - 2.0f), 2.0f * (float) h);

    g.setFont (boldFont (16.0f * s));
    // The title starts after titleSpaceX plus 10 pixels at scale 1. A white copy one pixel lower
    // sits under the dark text.
    const int x = trunc (10.5f * s) + titleSpaceX;
    g.setColour (juce::Colours::white);
    g.drawText (window.getName(), x, 1, w, h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff111111));
    g.drawText (window.getName(), x, 0, w, h, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // Only the close button exists; every other type gets nullptr.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    const juce::Colour ink (0xff050505);
    // All three states use the same colour, so the cross gives no hover or press feedback.
    auto* button = new juce::ShapeButton ("close", ink, ink, ink);
    juce::Path cross;
    cross.addLineSegment ({0.25f, 0.25f, 0.75f, 0.75f}, 0.1f);
    cross.addLineSegment ({0.75f, 0.25f, 0.25f, 0.75f}, 0.1f);
    // The cross is drawn in a unit square with 0.1-thick strokes and is resized to the button,
    // keeping its proportions, without a shadow.
    button->setShape (cross, true, true, false);
    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h,
                                                        juce::Button*, juce::Button*, juce::Button* close, bool)
{
    if (close == nullptr)
        return;
    // For a 32-pixel title bar, bw = 28 and bh = 12, and the button sits 7 + 3 pixels in from the
    // right edge at scale 1.
    const int bw = h - h / 8;
    const int bh = (int) (h / 2.6);
    close->setBounds (x + w - bw - bw / 4 - trunc (3.5f * scale), y + bh - 1, bw, bh);
}

void LookAndFeelOverlay::drawPopupMenuItem (juce::Graphics& g, int width, int height, bool isSeparator, bool isActive,
                                            bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            juce::Image* image, const juce::Colour* textColour)
{
    const auto fh = (float) height;
    if (isSeparator)
    {
        const float y = fh * 0.5f;
        g.setColour (juce::Colour (0x55000000));
        g.drawLine (5.0f, y, (float) width - 5.0f, y);
        g.setColour (juce::Colour (0x22ffffff));
        g.drawLine (5.0f, y + 1.0f, (float) width - 5.0f, y + 1.0f);
        return;
    }

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    // Highlighting replaces the item's own text colour with the highlighted text colour.
    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, width - 2, height - 2);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    g.setColour (colour);
    // Inactive items draw the image, tick, text and arrow at 30% opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    if (font.getHeight() > fh / 1.3f)
        font.setHeight (fh / 1.3f);
    g.setFont (font);

    // The left column is 1.25 × height: a 20-pixel row gives 25. An image fills the column;
    // otherwise a tick is scaled into it after trimming a quarter of its width from each side.
    const int leftBorder = (height * 5) / 4;
    const juce::Rectangle<float> strip (2.0f, 1.0f, (float) leftBorder - 4.0f, fh - 2.0f);
    if (image != nullptr)
        g.drawImageWithin (*image, (int) strip.getX(), (int) strip.getY(), (int) strip.getWidth(),
                           (int) strip.getHeight(), juce::RectanglePlacement::centred, false);
    else if (isTicked)
        g.fillPath (getTickShape (1.0f),
                    getTickShape (1.0f).getTransformToScaleToFit (strip.reduced (strip.getWidth() / 4.0f), true));

    // A submenu item reserves a square of the row height on the right for the arrow; other items
    // reserve 4 pixels.
    const int rightBorder = hasSubMenu ? height : 4;
    g.drawFittedText (text, leftBorder, 0, width - leftBorder - rightBorder - 4, height,
                      juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut text shares the label's area but is right-aligned in a font three quarters
        // the height and slightly condensed.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, leftBorder, 0, width - leftBorder - rightBorder - 4, height,
                    juce::Justification::centredRight, true);
    }

    if (hasSubMenu)
    {
        // The arrow points right, starting 0.6 × height from the right edge, 0.2 × height long and
        // spanning the middle 30% of the row.
        const float x = (float) width - fh * 0.6f;
        juce::Path triangle;
        triangle.addTriangle (x, fh * 0.35f, x, fh * 0.65f, x + fh * 0.2f, fh * 0.5f);
        g.fillPath (triangle);
    }
}
