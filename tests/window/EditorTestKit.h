#pragma once

// Driving a real editor window as a user does: mouse presses through the window's peer, keys on
// the open (modal) popup menu, and the message loop in between.

#include "HostedEditor.h"
#include "MessageLoop.h"
#include "MouseClicks.h"
#include "PrivateDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orvel::test
{
/** Points this process at an X server of its own before its first window: on a display shared
    with other programs, one of them can take the focus, and JUCE closes an open menu when its
    process loses the focus. The server lives until the process ends. */
inline bool usePrivateDisplay()
{
    static orvel::host::PrivateDisplay display (1280, 1024);
    return display.isRunning();
}

/** The open popup menu (menus are modal while open), or null. */
inline juce::Component* openMenu()
{
    return juce::Component::getCurrentlyModalComponent();
}

struct MenuEntry
{
    juce::String text;
    bool ticked = false;
};

/** The entries of the open menu in order: section headers and items with their text, separators
    as empty texts. */
inline std::vector<MenuEntry> menuEntries()
{
    std::vector<MenuEntry> entries;
    if (auto* menu = openMenu())
        for (auto* child : menu->getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                entries.push_back ({handler->getTitle(), handler->getCurrentState().isChecked()});
    return entries;
}

/** Walks `steps` entries down the open menu and picks that entry (or dismisses it with
    Escape when steps is negative), then lets the menu's result arrive. */
inline bool pickFromMenu (int steps)
{
    auto* menu = openMenu();
    if (menu == nullptr)
        return false;
    if (steps < 0)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    else
    {
        for (int i = 0; i < steps; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }
    runMessageLoopFor (50);
    return true;
}

/** Waits for a menu to open after an asynchronous request. */
inline bool waitForMenu (int timeoutMs = waitLimitMs())
{
    return runMessageLoopUntil ([] { return openMenu() != nullptr; }, timeoutMs);
}
} // namespace orvel::test
