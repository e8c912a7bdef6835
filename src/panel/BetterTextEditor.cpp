/*
 * Text field whose focus gain and focus loss both run the framework's focus-loss handling.
 */
#include "panel/BetterTextEditor.h"

BetterTextEditor::BetterTextEditor (const juce::String& componentName) : juce::TextEditor (componentName, 0)
{
    setRepaintsOnMouseActivity (false);
}

void BetterTextEditor::focusGained (FocusChangeType cause)
{
    focusChanged (cause);
}

void BetterTextEditor::focusLost (FocusChangeType cause)
{
    focusChanged (cause);
}

void BetterTextEditor::focusChanged (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}
