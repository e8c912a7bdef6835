/*
 * Look-and-feel for light grey text fields and their labels. Each label is filled with its own
 * background colour and framed one pixel wide, and the font size follows the overlay's scale.
 */
#include "lookandfeel/LfTextEditor.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

LfTextEditor::LfTextEditor()
{
    applyTextFieldColours (*this, 0xff111111, 0xff111111);
}

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // The outline is drawn in a fully transparent colour, so the field shows no frame.
    g.setColour (juce::Colours::transparentBlack);
    g.drawRect (0, 0, width, height, 1);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The background fills the whole label in both states, so the text and frame lie over it.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    if (label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else
    {
        // Unlike the help bubble, the text keeps the label's own text colour.
        drawLabelText (g, label, getLabelFont (label), label.findColour (juce::Label::textColourId),
                       label.getMinimumHorizontalScale());
        g.setColour (juce::Colours::black);
    }
    g.drawRect (label.getLocalBounds(), 1);
}

juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    return FontManager::getRegularFont (15.0f * scale, false);
}
