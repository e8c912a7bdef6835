#pragma once

#include "MessageLoop.h"
#include "RenderTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvel::test
{
/** Records every change and action message, in the order they arrive on the message thread. */
struct MessageLog : juce::ChangeListener, juce::ActionListener
{
    juce::StringArray events;
    std::function<void()> onChange;

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        events.add ("close");
        if (onChange)
            onChange();
    }
    void actionListenerCallback (const juce::String& action) override { events.add (action); }
};

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = orvel::test::waitLimitMs())
{
    return orvel::test::runMessageLoopUntil (condition, timeoutMs);
}

inline void pump (int ms)
{
    orvel::test::runMessageLoopFor (ms);
}

/** A mouse event on the component, pressed at downPos and released at pos. */
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now,
                             1, false);
}

/** Whether a pixel is about the given colour (alpha-weighted over transparent black). */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}
} // namespace orvel::test
