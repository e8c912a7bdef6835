/*
 * Draws overlay tick boxes: the shared rounded face moved 3 px down, and, when ticked, a
 * check-mark glyph drawn twice. The first pass is a faint shadow one pixel further right and down,
 * and the black mark goes over it.
 */
#include "lookandfeel/LookAndFeelOverlayCheckbox.h"

#include "editor/FontAwesomeIcons.h"
#include "lookandfeel/OverlayColours.h"

LookAndFeelOverlayCheckbox::LookAndFeelOverlayCheckbox()
{
    applyTextFieldColours (*this, 0xff111111, 0xff111111);
}

void LookAndFeelOverlayCheckbox::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                              float h, bool ticked, bool, bool isMouseOverButton, bool isButtonDown)
{
    drawAwesomeButtonBackground (g, x, y + 3.0f, w, h, isMouseOverButton, isButtonDown, component.isEnabled());
    if (! ticked)
        return;

    constexpr int checkMark = 0xf00c;
    const float s = scale;
    // The glyph box is grown by 10 × scale on every side, so the 13 × scale glyph is not cut off
    // by a small tick box; jmax keeps the size from going negative.
    const float bw = juce::jmax (0.0f, w + 20.0f * s);
    const float bh = juce::jmax (0.0f, h + 20.0f * s);
    g.setColour (juce::Colour (0x22000000));
    FontAwesomeIcons::drawIcon (g, checkMark, 13.0f * s, {x - 10.0f * s + 2.0f, y + 2.0f - 10.0f * s, bw, bh});
    g.setColour (juce::Colours::black);
    FontAwesomeIcons::drawIcon (g, checkMark, 13.0f * s, {x - 10.0f * s + 1.0f, y + 1.0f - 10.0f * s, bw, bh});
}
