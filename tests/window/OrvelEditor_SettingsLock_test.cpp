// Orvel made and its editor opened as a host does while another process holds the settings lock
// and is stopped (a frozen host, a save stalled on a network home folder): nothing the user did
// not ask for waits for that process, whatever the opening stores (a user whose settings are all
// stored, a user after an update, a new user); a save the user asks for meanwhile fails with the
// reason; once that process goes on, what was postponed is in the files.

#include "OpenOrvelEditor.h"
#include "SettingsFiles.h"
#include "StoppedLockHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace orvel::test;

namespace
{
enum class User
{
    settingsStored,
    afterAnUpdate,
    newUser
};

/** Whether both files hold what an opening stores, as a new user's opening leaves them. */
bool openingsSettingsStored()
{
    return globalConfOnDisk ("sliderMode") != "<missing>" &&
           productConfOnDisk ("rendering", "always_highest_quality") == "no" &&
           productConfOnDisk ("refreshRate", "fps") == "60" && productConfOnDisk ("ui_scale", "scale") == "1.0" &&
           productConfOnDisk ("current_version", "version") == "1.0.4" &&
           productConfOnDisk ("last_update_check", "version") == "1.0.4" &&
           productConfOnDisk ("theme", "selected") == "Classic";
}

/** The settings folder as the user's last run left it. */
void leaveSettingsOf (User user)
{
    FreshSettingsFolder::reset();
    if (user != User::newUser)
        OpenOrvelEditor once;
    if (user == User::afterAnUpdate)
    {
        auto root = juce::parseXML (settingsFolder().getChildFile ("Orvel.conf"));
        ASSERT_NE (root, nullptr);
        root->getChildByName ("current_version")->setAttribute ("version", "1.0.3");
        root->getChildByName ("last_update_check")->setAttribute ("version", "1.0.3");
        ASSERT_TRUE (ParamList::writeSettingsFile (*root, settingsFolder().getChildFile ("Orvel.conf")));
    }
    UberParamManager::cleanupLastInstance(); // as in a host that starts now
}

/** Seconds each of a host's steps took. */
struct Times
{
    double instance = 0, opening = 0, prepare = 0;
};

constexpr Times slowest{1e9, 1e9, 1e9};

void keepFastest (Times& fastest, const Times& taken)
{
    fastest.instance = std::min (fastest.instance, taken.instance);
    fastest.opening = std::min (fastest.opening, taken.opening);
    fastest.prepare = std::min (fastest.prepare, taken.prepare);
}

/** A host's steps: a new instance, its editor's opening and prepareToPlay. */
struct Steps
{
    Steps()
    {
        taken.instance =
            secondsTaken ([this] { processor.reset (dynamic_cast<OrvelProcessor*> (createPluginFilter())); });
        taken.opening = secondsTaken (
            [this]
            {
                editor.reset (processor->createEditorIfNeeded());
                editor->addToDesktop (0);
                editor->setVisible (true);
            });
        taken.prepare = secondsTaken ([this] { processor->prepareToPlay (48000.0, 512); });
    }
    ~Steps()
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<OrvelProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Times taken;
};
} // namespace

TEST (OrvelEditorSettingsLock, NothingTheUserDidNotAskForWaitsForAStoppedHolderAndWhatWasPostponedLands)
{
    ASSERT_TRUE (usePrivateDisplay());
    const std::pair<const char*, User> users[] = {
        {"settings stored", User::settingsStored},
        {"after an update", User::afterAnUpdate},
        {"a new user", User::newUser},
    };
    for (const auto& [what, user] : users)
    {
        SCOPED_TRACE (what);
        const FreshSettingsFolder fresh;
        // The fastest of a few rounds of each: a loaded machine only adds to a step's time, and
        // a step that waits for the holder loses that wait in every round.
        constexpr int rounds = 3;
        Times free = slowest, fastestHeld = slowest;
        for (int i = 0; i < rounds; ++i)
        {
            leaveSettingsOf (user);
            keepFastest (free, Steps().taken);
        }
        for (int i = 1; i < rounds; ++i)
        {
            leaveSettingsOf (user);
            StoppedLockHolder holder;
            ASSERT_TRUE (holder.ok);
            keepFastest (fastestHeld, Steps().taken);
        }
        leaveSettingsOf (user);

        StoppedLockHolder holder;
        ASSERT_TRUE (holder.ok);
        Steps held;
        keepFastest (fastestHeld, held.taken);
        EXPECT_LT (fastestHeld.instance, free.instance + lockWaitRuledOutSeconds) << "a new instance";
        EXPECT_LT (fastestHeld.opening, free.opening + lockWaitRuledOutSeconds) << "the editor's opening";
        EXPECT_LT (fastestHeld.prepare, free.prepare + lockWaitRuledOutSeconds) << "prepareToPlay";
        runMessageLoopFor (300); // the editor's first ticks and the retries while the holder is stopped
        EXPECT_EQ (held.processor->getUberParamManager().setConfigValue ("theme", "selected", "Dark").getErrorMessage(),
                   SettingsFileLock::busyReason)
            << "the user's save";

        holder.resume();
        // As soon as they land; the bound only allows for a loaded machine.
        for (int i = 0; i < 6000 && ! openingsSettingsStored(); ++i)
            runMessageLoopFor (10);
        EXPECT_TRUE (openingsSettingsStored()) << settingsFolder().getChildFile ("Orvel.conf").loadFileAsString();
    }
}
