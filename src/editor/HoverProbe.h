#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the hover-help polls read from the desktop on each tick: whether the overlay's window
    has the keyboard focus, the mouse position, the desktop's click and wheel counters and
    whether a drag is under way. Each reader can be replaced, so tests can drive the polls
    without a window manager. Message thread only. */
struct HoverProbe
{
    std::function<bool (juce::Component&)> windowFocused = [] (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr && peer->isFocused();
    };
    std::function<juce::Point<int> (juce::Component&)> mousePosition = [] (juce::Component& c)
    { return c.getMouseXYRelative(); };
    std::function<int()> clickCount = [] { return juce::Desktop::getInstance().getMouseButtonClickCounter(); };
    std::function<int()> wheelCount = [] { return juce::Desktop::getInstance().getMouseWheelMoveCounter(); };
    std::function<bool()> dragging = [] { return juce::Desktop::getInstance().getMainMouseSource().isDragging(); };
};
