/*
 * Draws the state-B toggle by the shared face, then B bright and A dimmed; hover is not shown.
 */
#include "lookandfeel/LookAndFeelToolbarBA.h"

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    drawToggleFace (g, button, down);
    drawStateLetters (g, button, false);
}
