/*
 * Draws the dark variant's faceless text buttons. The text is bold at 14 × scale, in the button's
 * on or off text colour for its toggle state, and at 70 % alpha when disabled. It is drawn in one
 * flat pass with no emboss.
 */
#include "lookandfeel/LookAndFeelOverlayButtonDark.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

LookAndFeelOverlayButtonDark::LookAndFeelOverlayButtonDark()
{
    applyOverlayButtonColours (*this, 0xff000000, 0xaa000000);
}

juce::Font LookAndFeelOverlayButtonDark::getTextButtonFont (juce::TextButton&)
{
    return FontManager::getBoldFont (14.0f * scale, false);
}

void LookAndFeelOverlayButtonDark::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The margin is 30 % of the height capped at int(4.5 × scale), for example 9 px at scale 2, so
    // this cap grows with scale.
    const int n = juce::jmin (button.proportionOfHeight (0.3f), (int) (4.5f * scale));
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.7f);
    g.setFont (getTextButtonFont (button));
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), 1, n, button.getWidth() - 2, button.getHeight() - 2 * n,
                      juce::Justification::centred, 2);
}
