/*
 * Draws the light overlay's faceless buttons, toggles and labels as embossed bold text. Each
 * string is painted twice: first in white one pixel lower, then in its real colour on top, so only
 * a light edge shows under the glyphs. Text buttons use 14 × scale and toggles and labels 16 ×
 * scale. drawLabel only picks the colour and hands the drawing to drawEmbossedLabel.
 */
#include "lookandfeel/LookAndFeelOverlayButton.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

LookAndFeelOverlayButton::LookAndFeelOverlayButton()
{
    applyOverlayButtonColours (*this, 0xffffffff, 0xffffffff);
}

juce::Font LookAndFeelOverlayButton::getTextButtonFont (juce::TextButton&)
{
    return FontManager::getBoldFont (14.0f * scale, false);
}

void LookAndFeelOverlayButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text keeps one look in every state; the button's colours are for the dark variant only.
    const int m = juce::jmin (button.proportionOfHeight (0.3f), 4);
    const int w = button.getWidth() - 2;
    const int h = button.getHeight() - 2 * m;
    // The font is built here rather than through getTextButtonFont, so overriding that method does
    // not change this text.
    g.setFont (FontManager::getBoldFont (14.0f * scale, false));
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), 1, m + 1, w, h, juce::Justification::centred, 2);
    g.setColour (juce::Colour (0xff111111));
    // The dark pass sits one pixel above the white one and covers all of it but its lower edge;
    // the text takes at most two lines.
    g.drawFittedText (button.getButtonText(), 1, m, w, h, juce::Justification::centred, 2);
}

void LookAndFeelOverlayButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    g.setFont (FontManager::getBoldFont (16.0f * scale, false));
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), 0, 1, w, h, juce::Justification::centredLeft, 10);
    // Black while hovered or on, grey otherwise; the down flag is ignored.
    g.setColour (highlighted || button.getToggleState() ? juce::Colours::black : juce::Colour (0xff999999));
    g.drawFittedText (button.getButtonText(), 0, 0, w, h, juce::Justification::centredLeft, 10);
}

void LookAndFeelOverlayButton::drawEmbossedLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font,
                                                  juce::Colour textColour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // While editing, only the background is painted, so no text shows under the editor.
    if (label.isBeingEdited())
        return;

    const auto border = label.getBorderSize();
    const int w = label.getWidth();
    const int h = label.getHeight();
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop() + 1, w, h, label.getJustificationType(), 1,
                      1.0f);
    g.setColour (textColour);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop(), w, h, label.getJustificationType(), 1, 1.0f);
}

void LookAndFeelOverlayButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto colour = label.findColour (juce::Label::textColourId);
    if (! label.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    drawEmbossedLabel (g, label, FontManager::getBoldFont (16.0f * scale, false), colour);
}
