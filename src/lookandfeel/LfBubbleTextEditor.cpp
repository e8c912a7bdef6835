/*
 * Look-and-feel for the white help bubble: the text field is filled white with no outline, and
 * labels get black text with a one-pixel frame. The font size follows the overlay's scale.
 */
#include "lookandfeel/LfBubbleTextEditor.h"

#include "editor/FontManager.h"
#include "lookandfeel/OverlayColours.h"

LfBubbleTextEditor::LfBubbleTextEditor()
{
    applyTextFieldColours (*this, 0xff000000, 0xff000000);
}

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the label is edited, no text is drawn, since the editor shows it; only the frame is
    // drawn, in the label's outline colour.
    if (label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else
    {
        // The bubble is always white, so its text is black whatever the label asks for.
        drawLabelText (g, label, getLabelFont (label), juce::Colours::black, label.getMinimumHorizontalScale());
        g.setColour (juce::Colours::black);
    }
    g.drawRect (label.getLocalBounds(), 1);
}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&)
{
    // A 15-point regular font times scale, for example 30 at scale 2.
    return FontManager::getRegularFont (15.0f * scale, false);
}
