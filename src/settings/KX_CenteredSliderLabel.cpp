/*
 * Centres the editor opened for typing, matching the displayed value.
 */
#include "settings/KX_CenteredSliderLabel.h"

void KX_CenteredSliderLabel::editorShown (juce::TextEditor* editor)
{
    editor->setJustification (juce::Justification::centred);
}
