/*
 * Configures the base text editor as a read-only field with no caret, no select-all on focus and
 * an arrow cursor.
 */
#include "settings/KX_StaticTextEditor.h"

KX_StaticTextEditor::KX_StaticTextEditor() : juce::TextEditor ({}, 0)
{
    setReadOnly (true);
    setCaretVisible (false);
    setSelectAllWhenFocused (false);
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
