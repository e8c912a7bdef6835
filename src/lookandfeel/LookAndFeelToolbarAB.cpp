/*
 * Draws the state-A toggle by the shared face, then A bright and B dimmed; hover is not shown.
 */
#include "lookandfeel/LookAndFeelToolbarAB.h"

void LookAndFeelToolbarAB::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawToggleFace (g, button, down);
    drawStateLetters (g, button, true);
}
