/*
 * Draws buttons that show one icon-font glyph. Text buttons get the embossed two-pass text at 14 ×
 * scale. Toggle buttons draw a single flat pass at 11 × scale, or 10 for a few glyphs, coloured by
 * toggle state and at half alpha when disabled.
 */
#include "lookandfeel/LookAndFeelOverlaySymbol.h"

#include "editor/FontManager.h"

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawEmbossedButtonText (g, button, FontManager::getIconFont (14.0f * scale));
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The arrows and the up caret are drawn a size smaller so they match the other glyphs' weight.
    const auto text = button.getButtonText();
    // Only a one-character text can match, so longer texts always get the larger size.
    const bool small = text.length() == 1 && (text[0] == 0xf060 || text[0] == 0xf061 || text[0] == 0xf062 ||
                                              text[0] == 0xf063 || text[0] == 0xf0d8);
    g.setFont (FontManager::getIconFont ((small ? 10.0f : 11.0f) * scale));

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);

    // Same margin as the light overlay button: 30 % of the height, capped at 4 unscaled pixels.
    const int m = juce::jmin (button.proportionOfHeight (0.3f), 4);
    g.drawFittedText (text, 1, m, button.getWidth() - 2, button.getHeight() - 2 * m, juce::Justification::centred, 2);
}
