#pragma once

// Runs JUCE's message loop from a test on the message thread. The product is built without
// modal loops, which also removes MessageManager::runDispatchLoopUntil; this is the same loop.

#include "WaitLimit.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The platform's dispatch of one queued message, defined in JUCE's Linux messaging code.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace orvel::test
{
using host::waitLimitMs;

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

/** Dispatches messages until `done` holds, for at most timeoutMs milliseconds (by default the
    limit of a wait for something that will happen); the result is done's last value. Message
    thread only. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = waitLimitMs())
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return done();
        runMessageLoopFor (5);
    }
    return true;
}
} // namespace orvel::test
