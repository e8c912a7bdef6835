#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The name field of the preset dialogs: a plain single-line text field that does not repaint
    on mouse activity. Gaining the keyboard focus runs the same handling as losing it, so the
    field never selects or scrolls on focus and its listeners hear a focus loss either way.
    Message thread only. */
class BetterTextEditor : public juce::TextEditor
{
public:
    /** A field with that component name and no password character. */
    explicit BetterTextEditor (const juce::String& componentName = {});

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    void focusChanged (FocusChangeType cause);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextEditor)
};
