#pragma once

#include "editor/OwnedMessageBoxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** One of the product's alert boxes: a title, a message and one button, placed over its owner
    (or free standing without one). The editor and its dialogs ask for every alert through a
    replaceable function of this type, so tests see each one asked for. Message thread only. */
struct ProductAlert
{
    juce::String title, message;
    juce::String button{"Ok"};
    /** The component the alert is placed over; none for a few of them. */
    juce::Component* owner = nullptr;

    using Show = std::function<void (const ProductAlert&)>;

    /** Shows the alert box without an icon and without waiting, held by `boxes`: it closes with
        them. The owner's look-and-feel draws it. */
    void showIn (OwnedMessageBoxes& boxes) const;

    /** The alert for a change of a setting the user made that could not be saved, with the
        reason of the failure. */
    static ProductAlert settingNotSaved (const juce::Result& failure, juce::Component* owner);
    /** The alert for a preset save that could not be written: `what` names it ("The preset
        \"Bright\""), the failure says why. */
    static ProductAlert presetNotSaved (const juce::String& what, const juce::Result& failure, juce::Component* owner);
};
