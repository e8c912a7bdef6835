#pragma once

#include "lookandfeel/LfTextEditor.h"
#include "overlays/WindowOverlay.h"
#include "panel/BetterTextEditor.h"

#include <functional>

/** Shows the current state as a text code to copy or send by e-mail; an optional preset name is
    written into the code. Closes only through the window's close button. */
class SharePresetOverlay : public WindowOverlay, public juce::TextEditor::Listener
{
public:
    explicit SharePresetOverlay (const juce::String& title);
    ~SharePresetOverlay() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

    /** Takes the editor's state code and empties the name. */
    void reset (const juce::String& code);

    /** The code for the name now in the name field. */
    juce::String getPreset() const;

    /** The "mailto:" link the e-mail button opens. */
    juce::URL getEmailUrl() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void setScale (float newScale) override;

    LfTextEditor codeLookAndFeel;
    juce::TextButton copyButton{"Copy to Clipboard"};
    juce::TextButton emailButton{"Share via e-mail"};
    juce::TextEditor codeEditor;
    BetterTextEditor nameEditor;
    juce::String stateCode;

    /** Opens a link with the desktop's handler; replaceable so nothing is launched in tests. */
    std::function<void (const juce::URL&)> launchUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

protected:
    juce::Point<float> getDesignSize() const override { return {440.5f, 370.5f}; }
};
