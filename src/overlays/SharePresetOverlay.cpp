/*
 * Dialog content that shows the editor's state code read-only, lets the user write a preset name
 * into it, and copies or e-mails the result. reset must receive the code first; stateCode then
 * holds the code with any typed name and is what both buttons use, while the code field shows
 * getPreset's text. Each edit of the name field rewrites stateCode through textEditorTextChanged,
 * and resized places the fields and buttons on the scaled design size.
 */
#include "overlays/SharePresetOverlay.h"

#include "editor/FontManager.h"
#include "overlays/NameField.h"
#include "overlays/OverlayButtons.h"

using namespace orvel::overlays;

namespace
{
const juce::String productName = "Orvel";
// Attribute placed after the code's first word; getPreset finds an earlier name by a space, this
// text and an opening quote.
const juce::String nameAttribute = "_preset_name=";
} // namespace

SharePresetOverlay::SharePresetOverlay (const juce::String& title) : WindowOverlay (title)
{
    addDialogButtons (*this, overlayLookAndFeel, {&copyButton, &emailButton});

    codeEditor.setMultiLine (true, true);
    codeEditor.setReadOnly (true);
    codeEditor.setSelectAllWhenFocused (true);
    codeEditor.setLookAndFeel (&codeLookAndFeel);
    addAndMakeVisible (codeEditor);

    restrictToNameCharacters (nameEditor);
    nameEditor.addListener (this);
    nameEditor.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colours::grey);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    addAndMakeVisible (nameEditor);

    applyDesignSize (*this, getDesignSize());
}

SharePresetOverlay::~SharePresetOverlay()
{
    // Components drop their look-and-feel pointers here, so none of them points at a style after
    // that style is destroyed.
    releaseDialogButtons ({&copyButton, &emailButton});
    codeEditor.setLookAndFeel (nullptr);
    nameEditor.setLookAndFeel (nullptr);
}

void SharePresetOverlay::reset (const juce::String& code)
{
    stateCode = code;
    codeEditor.setText (getPreset(), true);
    // Cleared without a change broadcast, so textEditorTextChanged does not run and does not
    // rewrite stateCode.
    nameEditor.setText ({}, false);
}

juce::String SharePresetOverlay::getPreset() const
{
    // Example: code ABC DEF with name Pad gives head ABC, rest " DEF" and the result ABC
    // _preset_name="Pad" DEF; on the next run with name Pa, rest is the text after the second
    // quote, so the old name is replaced, not added to.
    const auto head = stateCode.upToFirstOccurrenceOf (" ", false, false);
    const auto rest =
        stateCode.contains (" " + nameAttribute + "\"")
            ? stateCode.fromFirstOccurrenceOf ("\"", false, false).fromFirstOccurrenceOf ("\"", false, false)
            : stateCode.substring (head.length());
    const auto name = nameEditor.getText();
    // An empty name gives head plus rest, which drops an earlier name attribute from the code.
    if (name.isEmpty())
        return head + rest;
    return head + " " + nameAttribute + "\"" + name + "\"" + rest;
}

juce::URL SharePresetOverlay::getEmailUrl() const
{
    const auto body = "This e-mail contains a " + productName +
                      " Preset. To load it, just copy and paste the code below into a " + productName +
                      " instance.\n\n-------- copy code below this line --------\n\n" + stateCode +
                      "\n\n-------- copy code above this line --------\n\n\n";
    return juce::URL ("mailto:").withParameter ("subject", productName + " Preset").withParameter ("body", body);
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    // The second getPreset runs on the updated code and gives the same text, because the name it
    // cuts out is the one it puts back.
    stateCode = getPreset();
    codeEditor.setText (getPreset(), true);
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    WindowOverlay::paint (g);
    const int wrap = getWidth() - scaled (30.5f);
    drawMultiLineText (g, "Copy & paste the following code to share or recall the current plug-in state.",
                       scaled (15.5f), contentY + scaled (30.5f), wrap, juce::Colours::black);
    drawMultiLineText (g,
                       "Optional: By specifying a preset name, this code will automatically try to create a user "
                       "preset (when pasted).",
                       scaled (15.5f), scaled (49.5f) + contentY, wrap, juce::Colours::black);
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();
    const int right = getWidth(), bottom = getHeight();
    codeEditor.setScrollBarThickness (scaled (8.5f));
    codeEditor.setFont (FontManager::getRegularFont (13.0f * scale, false));
    nameEditor.setBounds (scaled (15.5f), scaled (75.5f), right - scaled (30.5f), scaled (20.5f));
    const int buttonWidth = (right - scaled (45.5f)) / 2;
    copyButton.setBounds (scaled (15.5f), bottom - scaled (41.5f), buttonWidth, scaled (26.5f));
    emailButton.setBounds (copyButton.getRight() + scaled (15.5f), bottom - scaled (41.5f), buttonWidth,
                           scaled (26.5f));
    codeEditor.setBounds (scaled (12.5f), scaled (104.5f), right - scaled (24.5f), scaled (215.5f));
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // The selection only marks the whole code for the user; the clipboard gets stateCode
        // itself.
        codeEditor.setHighlightedRegion ({0, stateCode.length()});
        juce::SystemClipboard::copyTextToClipboard (stateCode);
    }
    else if (button == &emailButton)
    {
        launchUrl (getEmailUrl());
    }
}

void SharePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    applyDesignSize (*this, getDesignSize());
    overlayLookAndFeel.scale = scale;
}
