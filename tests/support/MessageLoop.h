#pragma once

// Runs JUCE's message loop from a test on the message thread. The product is built without
// modal loops, which also removes MessageManager::runDispatchLoopUntil; this is the same loop.

#include <juce_events/juce_events.h>

namespace juce
{
// The platform's dispatch of one queued message, defined in JUCE's Linux messaging code.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvel::test
{
/** Dispatches messages for about ms milliseconds. Message thread only. */
inline void runMessageLoopFor (int ms)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + ms;
    for (;;)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
        if (juce::Time::currentTimeMillis() >= end)
            break;
    }
}
} // namespace orvel::test
