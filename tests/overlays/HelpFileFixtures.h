#pragma once

// The user's help file of the older hover help, and the alert that reports a bad one.

#include "overlays/DynamicHelpOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::test
{
/** The user help file for one test; removed again when the test ends. */
struct UserHelpFile
{
    explicit UserHelpFile (const juce::String& content)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
    }
    ~UserHelpFile() { file.deleteFile(); }
    juce::File file = DynamicHelpOverlay::getUserHelpFile();
};

/** The first alert window on the desktop, or null. */
inline juce::AlertWindow* findAlert()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* a = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            return a;
    return nullptr;
}
} // namespace orvel::test
