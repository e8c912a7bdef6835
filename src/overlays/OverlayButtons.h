#pragma once

#include "overlays/WindowOverlay.h"

#include <initializer_list>

namespace orvel::overlays
{
/** Wires the dialog's buttons to it in its overlay style, shown. */
inline void addDialogButtons (WindowOverlay& dialog, juce::LookAndFeel& style,
                              std::initializer_list<juce::Button*> buttons)
{
    for (auto* b : buttons)
    {
        b->addListener (&dialog);
        b->setLookAndFeel (&style);
        dialog.addAndMakeVisible (b);
    }
}

/** Detaches borrowed styles so dialog and style may go in either order. */
inline void releaseDialogButtons (std::initializer_list<juce::Button*> buttons)
{
    for (auto* b : buttons)
        b->setLookAndFeel (nullptr);
}

/** Sizes the dialog to its design size at the current scale. */
inline void applyDesignSize (WindowOverlay& dialog, juce::Point<float> design)
{
    dialog.setSize (dialog.scaled (design.x), dialog.scaled (design.y));
}
} // namespace orvel::overlays

namespace orvel::overlays
{
/** A question's answer: confirming names the choice before the close request, cancelling only closes. */
inline void answerQuestion (WindowOverlay& dialog, juce::Button* clicked, juce::Button& confirm, juce::Button& cancel,
                            const juce::String& action)
{
    if (clicked == &confirm)
    {
        dialog.sendActionMessage (action);
        dialog.sendChangeMessage();
    }
    else if (clicked == &cancel)
    {
        dialog.sendChangeMessage();
    }
}
} // namespace orvel::overlays

namespace orvel::overlays
{
/** The small questions' buttons: a wide confirm reaching slightly into the right margin, cancel left of it. */
inline void layoutSmallQuestion (WindowOverlay& d, juce::Button& confirm, juce::Button& cancel)
{
    confirm.setBounds (d.getWidth() - d.margin - d.insetX - d.scaled (105.5f),
                       d.getHeight() - d.insetY - d.margin - d.scaled (23.5f), d.scaled (110.5f), d.scaled (26.5f));
    cancel.setBounds (confirm.getX() - d.scaled (2.5f) - d.scaled (80.5f), confirm.getY(), d.scaled (80.5f),
                      d.scaled (26.5f));
}
} // namespace orvel::overlays
