/*
 * Draws a text button's text in combo-box form: regular 14 × scale text on one line, left-aligned
 * and never squeezed, in the ComboBox text colour, with a small down-pointing triangle at the
 * right edge.
 */
#include "lookandfeel/LookAndFeelOverlayComboButton.h"

#include "editor/FontManager.h"

void LookAndFeelOverlayComboButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = scale;
    g.setFont (FontManager::getRegularFont (14.0f * s, false));
    g.setColour (button.findColour (juce::ComboBox::textColourId));
    // 26.5 × scale is kept free on the right for the arrow.
    g.drawFittedText (button.getButtonText(), (int) (8.5f * s), (int) (2.5f * s), button.getWidth() - (int) (26.5f * s),
                      button.getHeight() - (int) (6.5f * s), juce::Justification::centredLeft, 1, 1.0f);

    const auto width = (float) button.getWidth();
    // The arrow's top is the truncated text inset plus 8 × scale, truncated again: scale 1.5 gives
    // 3 + 12 = 15.
    const auto yb = (float) (int) ((float) (int) (2.5f * s) + 8.0f * s);
    juce::Path arrow;
    arrow.addTriangle (width - 12.0f * s, yb, width - 6.0f * s, yb, width - 9.0f * s, yb + 5.0f * s);
    g.fillPath (arrow);
}
