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

/** A drag as the mouse makes it through the window's peer: a press at the slider's centre, four
    moves of 3 pixels up and a release 12 pixels up, then the messages it posted run. */
inline void dragUp (juce::Slider& slider)
{
    auto* peer = slider.getPeer();
    jassert (peer != nullptr);
    const auto start = peer->getComponent().getLocalPoint (&slider, slider.getLocalBounds().getCentre()).toFloat();
    const auto t = juce::Time::currentTimeMillis();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    peer->handleMouseEvent (mouse, start, left, 1.0f, 0.0f, t);
    for (int i = 1; i <= 4; ++i)
        peer->handleMouseEvent (mouse, start.translated (0, -3.0f * (float) i), left, 1.0f, 0.0f, t + i * 20);
    peer->handleMouseEvent (mouse, start.translated (0, -12.0f), {}, 1.0f, 0.0f, t + 100);
    runMessageLoopFor (50);
}

} // namespace orvel::test
