#pragma once

// Clicks as a user makes them: presses and releases through the window's peer, so only what is
// visible, enabled and on top at that point receives them.

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvel::test
{
/** A press and release at a point of a component on the desktop, through its window's peer,
    with the global button state following as the platform's event handling sets it. */
inline void clickAt (juce::Component& c, juce::Point<int> local, bool rightButton = false)
{
    auto* peer = c.getPeer();
    jassert (peer != nullptr);
    const auto pos = peer->getComponent().getLocalPoint (&c, local).toFloat();
    const auto button = juce::ModifierKeys (rightButton ? juce::ModifierKeys::rightButtonModifier
                                                        : juce::ModifierKeys::leftButtonModifier);
    const auto t = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    auto send = [&] (juce::ModifierKeys mods, juce::int64 time)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (mouse, pos, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
    };
    send (juce::ModifierKeys(), t);
    send (button, t + 1);
    send (juce::ModifierKeys(), t + 2);
    runMessageLoopFor (30);
}

/** The centre of a child, in its parent's coordinates. */
inline void clickOn (juce::Component& child, bool rightButton = false)
{
    clickAt (*child.getParentComponent(), child.getBounds().getCentre(), rightButton);
}

} // namespace orvel::test
