/*
 * Draws every label as bold embossed text of 24 times the scale, using the overlay button's shared
 * embossing routine and one fixed colour.
 */
#include "lookandfeel/LookAndFeelBigLabel.h"

#include "editor/FontManager.h"
#include "lookandfeel/LookAndFeelOverlayButton.h"

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LookAndFeelOverlayButton::drawEmbossedLabel (g, label, FontManager::getBoldFont (24.0f * scale, false),
                                                 juce::Colour (0xff111111));
}
