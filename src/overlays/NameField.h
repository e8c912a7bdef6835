#pragma once

#include "editor/FontManager.h"
#include "overlays/WindowOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::overlays
{
/** The characters a preset or instance name may use; everything else typed or pasted is dropped. */
inline const char* const nameCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";
inline constexpr int maxNameLength = 32;

inline void restrictToNameCharacters (juce::TextEditor& field)
{
    field.setInputRestrictions (maxNameLength, nameCharacters);
    field.setWantsKeyboardFocus (true);
}

/** The name dialogs' common layout: the field right of its label, the buttons at the bottom right. */
inline void layoutNameDialog (WindowOverlay& d, juce::TextEditor& field, juce::Button& confirm, juce::Button& cancel)
{
    const int right = d.getWidth(), bottom = d.getHeight();
    field.setBounds (right - d.contentX - d.scaled (232.5f), d.contentY + d.scaled (66.5f), d.scaled (230.5f),
                     d.scaled (20.5f));
    confirm.setBounds (right - d.margin - d.insetX - d.scaled (120.5f), bottom - d.scaled (13.5f) - d.scaled (25.5f),
                       d.scaled (120.5f), d.scaled (26.5f));
    cancel.setBounds (confirm.getX() - d.scaled (2.5f) - d.scaled (80.5f), confirm.getY(), d.scaled (80.5f),
                      d.scaled (26.5f));
}

inline void setNameFont (juce::TextEditor& field, float scale)
{
    field.setFont (FontManager::getRegularFont (14.0f * scale, false));
}

/** The explanation above and the label left of the field. */
inline void paintNameDialog (WindowOverlay& d, juce::Graphics& g, const juce::String& explanation,
                             const juce::String& label)
{
    d.drawMultiLineText (g, explanation, d.contentX, d.contentY + d.scaled (30.5f), d.getWidth() - d.scaled (30.5f),
                         juce::Colours::black);
    d.drawText (g, label, d.contentX, d.scaled (67.5f) + d.contentY, d.scaled (110.5f), d.scaled (21.5f), false,
                juce::Justification::centredLeft, true, juce::Colours::black, 14.0f * d.getScale());
}
} // namespace orvel::overlays
