#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>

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
