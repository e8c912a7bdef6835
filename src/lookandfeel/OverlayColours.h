#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>

// Colour ids of the MIDI keyboard, whose module the plug-in does not build.
inline constexpr int midiWhiteNoteColourId = 0x1005000;
inline constexpr int midiBlackNoteColourId = 0x1005001;
inline constexpr int midiKeySeparatorLineColourId = 0x1005002;
inline constexpr int midiMouseOverKeyOverlayColourId = 0x1005003;
inline constexpr int midiKeyDownOverlayColourId = 0x1005004;
inline constexpr int midiTextLabelColourId = 0x1005005;
inline constexpr int midiUpDownButtonBackgroundColourId = 0x1004000;
inline constexpr int midiUpDownButtonArrowColourId = 0x1004001;

/** One entry of a look-and-feel's colour table: a JUCE colour id and its ARGB value. */
struct OverlayColour
{
    int id;
    uint32_t argb;
};

/** Applies the light overlay style's 98 colours, one setColour per entry in table order. */
void applyOverlayColours (juce::LookAndFeel& lf);

/** Applies the entries in order, so they replace what an earlier table gave the same ids. */
void applyColours (juce::LookAndFeel& lf, std::initializer_list<OverlayColour> entries);

/** The colours the text-field, check-box and bubble styles change on top of the overlay style:
    light grey fields, white dark-backed menus and combo boxes. */
void applyTextFieldColours (juce::LookAndFeel& lf, uint32_t editorTextColour, uint32_t labelTextColour);

/** The overlay style's 98 colours with the changes of the faceless button styles: white buttons,
    black-and-white fields and dark menus; the text colours of the two button states are given. */
void applyOverlayButtonColours (juce::LookAndFeel& lf, uint32_t textOnColour, uint32_t textOffColour);
