/*
 * Paints the settings dialog's controls from two values the dialog writes into this look-and-feel:
 * `scale`, which multiplies every design size, and `theme`, whose text, label and accent colours
 * are the only colours used. A toggle's shape is chosen in this order: the radio-circle style
 * property, then membership of a radio group, and otherwise a check box. Text buttons use the icon
 * typeface when their first character lies above the text range. Slider value boxes get their font
 * and every colour when they are created, so they need no later styling.
 */
#include "settings/KX_SettingsLF.h"

#include "editor/FontAwesomeIcons.h"
#include "settings/KX_CenteredSliderLabel.h"
#include "settings/KX_Fonts.h"

namespace
{
// Text of toggles and buttons, and the side of the check box and radio circle, at scale 1.
constexpr float textHeight = 14.0f;
constexpr float markSize = 14.0f;
// Space between the mark and the toggle text; the text starts at mark plus gap, each truncated on
// its own, e.g. scale 1.5 gives 21 + 12 = 33 pixels.
constexpr float textGap = 8.0f;
// Icon glyphs live above the basic multilingual text range.
constexpr juce::juce_wchar lastTextCharacter = 0xefff;

// Text too wide for its area is cut off rather than shortened with an ellipsis.
void drawToggleText (juce::Graphics& g, const juce::ToggleButton& button, const KX_SettingsTheme& theme, float s,
                     juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (theme.text);
    g.setFont (KX_Fonts::getRegular (textHeight * s));
    g.drawText (button.getButtonText(), area, justification, false);
}
} // namespace

void KX_SettingsLF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const float s = scale;
    const float pad = 1.5f * s;
    const int w = button.getWidth();
    const int h = button.getHeight();
    const bool on = button.getToggleState();
    // A toggle that is on uses the accent even without hover; the inner fills below need `on`, so
    // hover alone only colours the outline.
    const bool hot = highlighted || on;

    // The style property is checked before the radio group, so a circle-styled button inside a
    // group is still drawn as a circle.
    if (button.getProperties()[styleProperty].toString() == radioCircleStyle)
    {
        const float d = markSize * s;
        // The circle is centred on the integer half height, e.g. h 28 at scale 1: d 14, top 14 - 7
        // = 7; the outline width equals `pad`, so it thickens with scale.
        const juce::Rectangle<float> circle (pad, (float) (h / 2) - d / 2.0f, d, d);
        g.setColour (hot ? theme.accent : theme.label);
        g.drawEllipse (circle, pad);
        if (hot && on)
            g.fillEllipse (circle.reduced (d / 4.0f));
        const int offset = (int) (markSize * s) + (int) (textGap * s);
        drawToggleText (g, button, theme, s, {offset, 0, juce::jmax (0, w - offset), h},
                        juce::Justification::centredLeft);
        return;
    }

    // Grouped toggles without the circle style become a push box over the whole button, with the
    // text centred in it.
    if (button.getRadioGroupId() != 0)
    {
        // The clamps keep the box from a negative size when the button is narrower than twice the
        // padding.
        const juce::Rectangle<float> box (pad, pad, juce::jmax (0.0f, (float) w - 2.0f * pad),
                                          juce::jmax (0.0f, (float) h - 2.0f * pad));
        if (hot && on)
        {
            g.setColour (theme.accent.withAlpha (0.15f));
            g.fillRoundedRectangle (box, 3.0f * s);
        }
        g.setColour (hot ? theme.accent : theme.label);
        g.drawRoundedRectangle (box, 3.0f * s, pad);
        drawToggleText (g, button, theme, s, button.getLocalBounds(), juce::Justification::centred);
        return;
    }

    // The check box side is truncated to whole pixels and its top uses integer halves, e.g. scale
    // 1.25 with h 35: n 17, top 17 - 8 = 9.
    const int n = (int) (markSize * s);
    const juce::Rectangle<float> box (pad, (float) (h / 2 - n / 2), (float) n, (float) n);
    g.setColour (hot ? theme.accent : theme.label);
    g.drawRoundedRectangle (box, 2.0f * s, pad);
    if (hot && on)
    {
        // The fill sits 2·s inside each edge, so its side is n - 4·s, clamped at zero for very
        // small scales.
        const float inset = 2.0f * s;
        const float side = juce::jmax (0.0f, (float) n - 4.0f * s);
        g.fillRoundedRectangle (box.getX() + inset, box.getY() + inset, side, side, s);
    }
    const int offset = n + (int) (textGap * s);
    drawToggleText (g, button, theme, s, {offset, 0, juce::jmax (0, w - offset), h}, juce::Justification::centredLeft);
}

void KX_SettingsLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool)
{
    const float s = scale;
    const float pad = 1.5f * s;
    const auto box = button.getLocalBounds().toFloat().reduced (pad);
    const bool on = button.getToggleState();

    // A disabled button always gets a faded label outline, even when on or hovered; only an
    // enabled button that is on gets the faint accent fill.
    if (! button.isEnabled())
        g.setColour (theme.label.withAlpha (0.35f));
    else if (highlighted || on)
    {
        if (on)
        {
            g.setColour (theme.accent.withAlpha (0.15f));
            g.fillRoundedRectangle (box, 3.0f * s);
        }
        g.setColour (theme.accent);
    }
    else
        g.setColour (theme.label);
    g.drawRoundedRectangle (box, 3.0f * s, pad);
}

// The size follows the dialog scale only, whatever the button's height.
juce::Font KX_SettingsLF::getTextButtonFont (juce::TextButton&, int)
{
    return KX_Fonts::getRegular (textHeight * scale);
}

void KX_SettingsLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto text = button.getButtonText();
    if (! button.isEnabled())
        g.setColour (theme.label.withAlpha (0.4f));
    else if (highlighted || button.getToggleState())
        g.setColour (theme.accent);
    else
        g.setColour (theme.text);

    // A first character above `lastTextCharacter` marks an icon glyph, drawn at 16·scale but at
    // most 60% of the button height, e.g. a 20-pixel button at scale 1 gets 12.
    if (text.isNotEmpty() && text[0] > lastTextCharacter)
        g.setFont (juce::Font (FontAwesomeIcons::getTypeface())
                       .withHeight (juce::jmin (16.0f * scale, 0.6f * (float) button.getHeight())));
    else
        g.setFont (getTextButtonFont (button, button.getHeight()));
    g.drawText (text, button.getLocalBounds(), juce::Justification::centred, false);
}

// Keeps whatever font was set on the label instead of substituting the look-and-feel's own.
juce::Font KX_SettingsLF::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

// Draws only a rounded outline of the slider's bounds, inset by 1.5·s; no track or thumb comes
// from here.
void KX_SettingsLF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                      juce::Slider::SliderStyle, juce::Slider&)
{
    const float s = scale;
    g.setColour (theme.label);
    g.drawRoundedRectangle ((float) x + 1.5f * s, (float) y + 1.5f * s, juce::jmax (0.0f, (float) width - 3.0f * s),
                            juce::jmax (0.0f, (float) height - 3.0f * s), 3.0f * s, 1.5f * s);
}

void KX_SettingsLF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                   bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    // Only the thumb is drawn, in 60% accent; the track stays the ground behind it.
    g.setColour (theme.accent.withAlpha (0.6f));
    const float corner = 2.0f * scale;
    // The insets stay one pixel at every scale.
    if (vertical)
        g.fillRoundedRectangle ((float) (x + 1), (float) (thumbStart + 1), (float) juce::jmax (0, width - 2),
                                (float) juce::jmax (0, thumbSize - 2), corner);
    else
        g.fillRoundedRectangle ((float) (thumbStart + 1), (float) (y + 1), (float) juce::jmax (0, thumbSize - 2),
                                (float) juce::jmax (0, height - 2), corner);
}

// Font and colours are copied from the current scale and theme at creation, so an existing box
// keeps them when either changes later.
juce::Label* KX_SettingsLF::createSliderTextBox (juce::Slider&)
{
    auto* label = new KX_CenteredSliderLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    label->setFont (KX_Fonts::getRegular (textHeight * scale));
    label->setColour (juce::Label::textColourId, theme.text);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textWhenEditingColourId, theme.text);
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    // Only while editing is an outline shown, in the accent.
    label->setColour (juce::Label::outlineWhenEditingColourId, theme.accent);
    label->setColour (juce::TextEditor::textColourId, theme.text);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, theme.accent.withAlpha (0.3f));
    label->setColour (juce::TextEditor::highlightedTextColourId, theme.text);
    return label;
}
