#pragma once

// Saves the user asks for, made on a disk without room and with room, and the alerts they ask
// for: one "… could not be saved: File too large." when full, none with room.

#include "FileSizeLimit.h"
#include "MessageLoop.h"
#include "editor/ProductAlert.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvel::test
{
/** Runs change while every file this process writes is limited to 16 bytes (shorter than any
    settings file, so each save fails with "File too large") when full, else with room; then lets
    the messages it posted run. */
inline void withDisk (bool full, const std::function<void()>& change)
{
    {
        std::optional<FileSizeLimit> limit;
        if (full)
        {
            limit.emplace (16);
            ASSERT_TRUE (limit->ok);
        }
        change();
    }
    runMessageLoopFor (30);
}

/** With room no alert; when full exactly one, with the title, the message "<what> could not be
    saved: File too large." and the owner given. */
inline void expectSaveAlerts (bool full, const std::vector<ProductAlert>& alerts, const juce::String& title,
                              const juce::String& what, const juce::Component* owner)
{
    if (! full)
    {
        EXPECT_TRUE (alerts.empty()) << alerts.front().message;
        return;
    }
    ASSERT_EQ (alerts.size(), 1u) << "once, also for a change that saves several times";
    EXPECT_EQ (alerts[0].title, title);
    EXPECT_EQ (alerts[0].message, what + " could not be saved: File too large.");
    EXPECT_EQ (alerts[0].button, "Ok");
    EXPECT_EQ (alerts[0].owner, owner);
}

inline void expectSettingAlerts (bool full, const std::vector<ProductAlert>& alerts, const juce::Component* owner)
{
    expectSaveAlerts (full, alerts, "Setting not saved", "The setting", owner);
}
} // namespace orvel::test
