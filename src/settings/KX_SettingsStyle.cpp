/*
 * Free helpers that set colours, fonts, look-and-feel and focus flags on JUCE components for the
 * settings dialog. The theme helpers take a KX_SettingsTheme and a scale. The prepare helpers
 * attach the dialog's look-and-feel and add the component as a visible child. kx_scaleOf supplies
 * the scale the others multiply their font sizes by.
 */
#include "settings/KX_SettingsStyle.h"

#include "settings/KX_Fonts.h"
#include "settings/KX_SettingsLF.h"

// The bool parameter is ignored. The heading font is 15 × scale, so a scale of 1.5 gives 22.5.
void kx_themeLabel (juce::Label& label, const KX_SettingsTheme& theme, float scale, bool)
{
    label.setColour (juce::Label::textColourId, theme.text);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setFont (KX_Fonts::getBold (15.0f * scale));
}

void kx_themeTextEditor (juce::TextEditor& editor, const KX_SettingsTheme& theme, float scale)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, theme.text);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Selected text is shown under the accent at 30% alpha over the clear ground.
    editor.setColour (juce::TextEditor::highlightColourId, theme.accent.withAlpha (0.3f));
    // Scrollbar ids are set on the editor itself because a JUCE component with no colour of its
    // own looks it up through its parents, and the editor's inner scrollbars are its descendants.
    editor.setColour (juce::ScrollBar::thumbColourId, theme.accent.withAlpha (0.6f));
    editor.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    // Passing true also makes this the current font, so text appended after theming keeps 13 ×
    // scale.
    editor.applyFontToAllText (KX_Fonts::getRegular (13.0f * scale), true);
}

void kx_themeTextButton (juce::TextButton& button, const KX_SettingsTheme& theme)
{
    button.setColour (juce::TextButton::buttonColourId, theme.panel);
    button.setColour (juce::TextButton::buttonOnColourId, theme.accent);
    button.setColour (juce::TextButton::textColourOnId, theme.text);
    button.setColour (juce::TextButton::textColourOffId, theme.text);
}

void kx_enableHoverOnButtons (juce::Component& parent)
{
    // The hover repaint lets a look-and-feel draw the mouse-over state. With no keyboard focus, a
    // click leaves focus wherever it was.
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            button->setRepaintsOnMouseActivity (true);
            button->setWantsKeyboardFocus (false);
            button->setMouseClickGrabsKeyboardFocus (false);
        }
}

void kx_prepareHeading (juce::Component& parent, juce::Label& label, const juce::String& text,
                        KX_SettingsLF* lookAndFeel)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (lookAndFeel);
    // A zero border lets the heading text start flush at the label's bounds.
    label.setBorderSize (juce::BorderSize<int> (0));
    parent.addAndMakeVisible (label);
}

void kx_prepareStatusText (juce::Component& parent, juce::TextEditor& editor, KX_SettingsLF* lookAndFeel)
{
    editor.setLookAndFeel (lookAndFeel);
    editor.setMultiLine (true, true);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (false);
    editor.setCaretVisible (false);
    // Zero indents and border put the text at the editor's edge, in line with headings prepared
    // the same way.
    editor.setIndents (0, 0);
    editor.setBorder (juce::BorderSize<int> (0));
    parent.addAndMakeVisible (editor);
}

void kx_themeToggle (juce::ToggleButton& toggle, const KX_SettingsTheme& theme)
{
    toggle.setColour (juce::ToggleButton::textColourId, theme.text);
    toggle.setColour (juce::ToggleButton::tickColourId, theme.accent);
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, theme.label);
}

void kx_openInBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

float kx_scaleOf (const KX_SettingsLF* lookAndFeel)
{
    // A null look-and-feel gives 1.0, so sections can lay out before one is attached.
    return lookAndFeel != nullptr ? lookAndFeel->scale : 1.0f;
}
