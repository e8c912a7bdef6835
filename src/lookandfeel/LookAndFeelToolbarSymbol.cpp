/*
 * Draws toolbar buttons whose text is a single icon-font glyph. Push buttons get a glyph sized
 * from the button height and scale, with a soft shadow while resting and a small drop while
 * pressed. Toggles use the shared face and shadowed text from the base class, with a glyph height
 * chosen per glyph.
 */
#include "lookandfeel/LookAndFeelToolbarSymbol.h"

#include "editor/FontAwesomeIcons.h"

namespace
{
// Truncates toward zero, so scaled pixel offsets round down; for example, 1.5 × 1.5 = 2.25 becomes
// 2.
int trunc (float v)
{
    return (int) v;
}

juce::Font iconFont (float height)
{
    return juce::Font (FontAwesomeIcons::getTypeface()).withHeight (height);
}

// Arrows and the heart are narrow glyphs, the comment bubble a wide one.
float symbolToggleGlyphHeight (const juce::String& text)
{
    // Only single-character texts are looked up; any other text, including an empty one, gets the
    // default of 12.4.
    if (text.length() == 1)
    {
        switch (text[0])
        {
        case 0xf060:
        case 0xf061:
        case 0xf062:
        case 0xf063:
        case 0xf0d8:
        case 0xf004:
            return 10.0f;
        case 0xf27e:
            return 13.0f;
        default:
            break;
        }
    }
    return 12.4f;
}
} // namespace

void LookAndFeelToolbarSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // The height is half the button height, capped at 18 × scale; for example, a 40 px button at
    // scale 1 gives min(20, 18) = 18.
    g.setFont (iconFont (juce::jmin (0.5f * (float) button.getHeight(), 18.0f * scale)));

    const int inset = trunc (1.5f * scale);
    // The pressed drop truncates, so it is 0 below scale 2 and 1 px at scale 2.
    const int d = down ? trunc (0.5f * scale) : 0;
    const int w = button.getWidth() - trunc (2.5f * scale), h = button.getHeight() - trunc (0.5f * scale);
    const auto on = button.findColour (juce::TextButton::textColourOnId).withAlpha (1.0f);
    const auto& glyph = button.getButtonText();

    // Lit glyphs sit flat; resting ones get a soft shadow below and to the right.
    if (down || button.getToggleState() || (highlighted && button.isEnabled()))
    {
        g.setColour (on);
    }
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f));
        g.drawFittedText (glyph, inset + 1, inset + 1, w, h, juce::Justification::centred, 2);
        // A hovered button that is disabled reaches this branch and gets the shadow, but the glyph
        // still takes the on colour.
        g.setColour (highlighted ? on : button.findColour (juce::TextButton::textColourOffId).withAlpha (0.65f));
    }
    g.drawFittedText (glyph, inset, inset + d, w, h, juce::Justification::centred, 2);
}

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawToggleFace (g, button, down);
    // The per-glyph height is multiplied by the scale; for example, a two-character text at scale
    // 1.5 gives 12.4 × 1.5 = 18.6.
    g.setFont (iconFont (symbolToggleGlyphHeight (button.getButtonText()) * scale));
    drawShadowedText (g, button, juce::Colour (0x99000000));
}
