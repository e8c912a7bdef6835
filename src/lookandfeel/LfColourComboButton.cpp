/*
 * Draws a rounded swatch in the button's on-text colour instead of text, inset 6 px with 4 px
 * corners, both times scale.
 */
#include "lookandfeel/LfColourComboButton.h"

void LfColourComboButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.findColour (juce::TextButton::textColourOnId));
    g.fillRoundedRectangle (button.getLocalBounds().toFloat().reduced (6.0f * scale), 4.0f * scale);
}
