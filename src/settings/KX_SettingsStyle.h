#pragma once

// Styling helpers that the settings dialog and its sections apply to the components they make.
// Message thread only.

#include "settings/KX_SettingsTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Heading style: theme text on a clear ground, semibold 15 × scale. `unused` is kept for the
    callers' signature; every caller passes true. */
void kx_themeLabel (juce::Label& label, const KX_SettingsTheme& theme, float scale, bool unused = true);

/** A clear read-only text: theme text and accent selection, accent scrollbar thumb, Open Sans
    13 × scale for present and later text. */
void kx_themeTextEditor (juce::TextEditor& editor, const KX_SettingsTheme& theme, float scale);

/** The colour ids a text button uses under another look-and-feel than the dialog's. */
void kx_themeTextButton (juce::TextButton& button, const KX_SettingsTheme& theme);

/** Every direct child that is a button repaints on hover and never takes the keyboard focus.
    Deeper descendants are left alone. */
void kx_enableHoverOnButtons (juce::Component& parent);

class KX_SettingsLF;

/** A section heading: text without notification, the dialog's look-and-feel, no border; made a
    visible child of parent. */
void kx_prepareHeading (juce::Component& parent, juce::Label& label, const juce::String& text,
                        KX_SettingsLF* lookAndFeel);

/** A read-only status text of a section: the dialog's look-and-feel, word-wrapped lines, no
    scrollbars, caret, indents or border; made a visible child of parent. */
void kx_prepareStatusText (juce::Component& parent, juce::TextEditor& editor, KX_SettingsLF* lookAndFeel);

/** The toggle colours the sections give their switches. */
void kx_themeToggle (juce::ToggleButton& toggle, const KX_SettingsTheme& theme);

/** Opens a web address in the desktop's browser. The sections keep it in a replaceable
    member, so tests launch nothing. */
void kx_openInBrowser (const juce::URL& url);

/** The dialog scale a section draws at: its look-and-feel's, or 1 without one. */
float kx_scaleOf (const KX_SettingsLF* lookAndFeel);
