/*
 * Base of the framed dialogs: derives the layout metrics from the subclass's design size and the
 * scale, draws the light background with a shaded top edge, and broadcasts a change when a click
 * lands outside the inset frame.
 */
#include "overlays/WindowOverlay.h"

WindowOverlay::WindowOverlay (const juce::String& titleToUse) : title (titleToUse) {}

void WindowOverlay::setScale (float newScale)
{
    AbstractOverlay::setScale (newScale);
    buttonLookAndFeel.scale = newScale;
    symbolLookAndFeel.scale = newScale;
}

void WindowOverlay::resized()
{
    // Insets and the content top go back to 0 on each layout, so subclasses that place content at
    // contentY start at the window top.
    insetX = insetY = 0;
    contentY = 0;
    const auto design = getDesignSize();
    windowWidth = scaled (design.x);
    windowHeight = scaled (design.y);
    margin = contentX = scaled (14.5f);
    contentWidth = windowWidth - 2 * margin;
}

void WindowOverlay::paint (juce::Graphics& g)
{
    drawWindowBackground (g, title);
}

void WindowOverlay::drawWindowBackground (juce::Graphics& g, const juce::String&)
{
    const auto width = (float) getWidth();
    g.fillAll (juce::Colour (0xffeeeeee));

    // Unscaled windows get the tighter four-line shade that sits flush with the left edge.
    const bool unscaled = scale == 1.0f;
    const juce::uint32 fiveLines[] = {0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000};
    const juce::uint32 fourLines[] = {0x99000000, 0x55000000, 0x22000000, 0x11000000};
    // At scale 1 there are four lines starting at x 0; at any other scale there are five, lighter
    // at the end, starting at x 1, on rows 0.5 to 4.5.
    const auto* shades = unscaled ? fourLines : fiveLines;
    const int count = unscaled ? 4 : 5;
    const float startX = unscaled ? 0.0f : 1.0f;
    for (int i = 0; i < count; ++i)
    {
        g.setColour (juce::Colour (shades[i]));
        g.drawLine (startX, (float) i + 0.5f, width - 0.5f, (float) i + 0.5f, 1.0f);
    }

    // Drawn last, this light line lies over the first shade row.
    g.setColour (juce::Colour (0xeeffffff));
    g.drawLine (0.0f, 0.5f, width, 0.5f, 1.0f);
}

void WindowOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.x < insetX || e.x > getWidth() - insetX || e.y < insetY || e.y > getHeight() - insetY)
        sendChangeMessage();
}
