/*
 * Gives every overlay its scale handling and two text helpers. Each helper draws the text twice:
 * first a light copy one pixel lower, then the real colour on top, so the text looks pressed into
 * the panel.
 */
#include "overlays/AbstractOverlay.h"

#include "editor/FontManager.h"

AbstractOverlay::AbstractOverlay()
{
    // The overlay's own painting is kept as an image and redrawn only after a repaint of the
    // overlay.
    setBufferedToImage (true);
}

void AbstractOverlay::setScale (float newScale)
{
    // Passing the same scale again returns early, which skips the re-layout and the repaint.
    if (newScale == scale)
        return;
    scale = newScale;
    resized();
    repaint();
}

void AbstractOverlay::drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                bool bold, juce::Justification justification, bool useColour, juce::Colour colour,
                                float fontHeight)
{
    g.setFont (bold ? FontManager::getBoldFont (fontHeight, false) : FontManager::getRegularFont (fontHeight, false));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawText (text, x, y + 1, width, height, justification, true);
    // Without useColour the text is drawn in a fixed half-transparent black, and the colour
    // argument is ignored.
    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawMultiLineText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                         int maximumLineWidth, juce::Colour colour)
{
    g.setFont (FontManager::getRegularFont (14.0f * scale, false));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawMultiLineText (text, x, baselineY + 1, maximumLineWidth, juce::Justification::left, 0.0f);
    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maximumLineWidth, juce::Justification::left, 0.0f);
}
