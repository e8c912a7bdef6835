#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A read-only text field of the settings sections: no caret, and clicks, drags and
    double-clicks neither move a caret nor select. Its owner sets text, lines and style.
    Message thread only. */
class KX_StaticTextEditor : public juce::TextEditor
{
public:
    KX_StaticTextEditor();
    ~KX_StaticTextEditor() override = default;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
};
