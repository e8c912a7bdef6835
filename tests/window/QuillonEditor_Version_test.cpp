// The version lookup as the editor runs it, against a version server inside the test: the
// replies, the once-a-day rule, the update banner of the tick and its action.

#include "../editor/LoopbackHttpServer.h"
#include "EditorFixture.h"
#include "SettingsFiles.h"
#include "StoppedLockHolder.h"
#include "editor/ProductAddresses.h"

#include <algorithm>

using namespace orvel::test;

namespace
{
constexpr juce::int64 hourMs = 3600000, dayMs = 24 * hourMs;
constexpr juce::int64 fixedNow = 1800000000000; // a moment in 2027

struct Version : public EditorTest
{
    Version()
    {
        store().setConfigValue ("current_version", "version", "1.0.4");
        editor = openEditor();
        editor->getVersionLookup().setEndpoint (server.url (""));
        editor->setClock ([this] { return now; });
        editor->launchUrl = [this] (const juce::URL& url) { launched.add (url.toString (true)); };
    }
    ~Version() override { editor.reset(); }

    void lookup (bool force)
    {
        editor->checkProductUpdateExists (force);
        ASSERT_TRUE (pumpUntil ([&] { return ! editor->getVersionLookup().getFetcher().isThreadRunning(); }));
        runMessageLoopFor (10);
    }

    /** Starts a forced lookup and runs the message loop until it has ended; returns the longest
        that one message held the message thread, in seconds (the reply is handed over while the
        message thread is held). */
    double longestHoldDuringALookup()
    {
        editor->checkProductUpdateExists (true);
        const auto& fetcher = editor->getVersionLookup().getFetcher();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) waitLimitMs();
        double longest = 0.0;
        while (fetcher.isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        {
            bool dispatched = false;
            longest =
                std::max (longest, secondsTaken ([&] { dispatched = juce::dispatchNextMessageOnSystemQueue (true); }));
            if (! dispatched)
                juce::Thread::sleep (1);
        }
        EXPECT_FALSE (fetcher.isThreadRunning());
        return longest;
    }

    void setGlobal (int index, int value)
    {
        auto* p = processor->getGlobalParams()[index];
        p->setNormalizedValue (p->logicalToNormalized (value), true, 0xffff);
    }

    /** Runs the tick on which the update banner is tested. */
    void tickAtBannerPhase()
    {
        editor->updateBannerPhase = 99;
        editor->tick();
    }

    juce::int64 now = fixedNow;
    HttpReply reply{200, "1.0.4", {}};
    LoopbackHttpServer server{[this] (const juce::String&) { return reply; }};
    std::unique_ptr<TestEditor> editor;
    juce::StringArray launched;
};

TEST_F (Version, RepliesDecideTheLatestVersionAndWhatIsStored)
{
    struct Case
    {
        int status;
        const char* body;
        bool available;
        const char* latest;
        const char* stored;
    };
    const Case cases[] = {
        {200, "1.0.5", true, "1.0.5", "1.0.5"},                       // newer
        {200, "1.0.4", false, "1.0.4", "1.0.4"},                      // equal
        {200, "1.0", false, "1.0.4", "1.0"},                          // shorter, equal as far as it goes
        {200, "1.0.5\n", true, "1.0.5", "1.0.5"},                     // trailing newline
        {200, "<html>Gateway error</html>", false, "1.0.4", "1.0.4"}, // garbage
        {503, "1.0.9", false, "1.0.4", "1.0.4"},                      // failing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        store().setConfigValue ("last_update_check", "version", "1.0.4");
        editor->getVersionLookup().refreshLocalProductUpdateInfo();
        const int answers = editor->getVersionLookup().getAnswerCount();
        reply = {c.status, c.body, {}};
        lookup (true);
        EXPECT_EQ (editor->getVersionLookup().getAnswerCount(), answers + 1);
        EXPECT_EQ (editor->isUpdateAvailable(), c.available);
        EXPECT_EQ (editor->getLatestVersion(), juce::String (c.latest));
        EXPECT_EQ (config ("last_update_check", "version"), juce::String (c.stored));
    }
    EXPECT_TRUE (server.getRequests()[0].startsWith ("GET /api/version.php?p=Orvel "));
}

TEST_F (Version, WithoutForceOneLookupADay)
{
    struct Case
    {
        juce::int64 storedAgo;
        bool asks;
    };
    for (const auto& c : {Case{12 * hourMs, false}, Case{dayMs, false}, Case{dayMs + 1, true}})
    {
        SCOPED_TRACE (c.storedAgo);
        store().setConfigValue ("last_update_check", "time", juce::String (now - c.storedAgo));
        const int before = server.getRequests().size();
        lookup (false);
        EXPECT_EQ (server.getRequests().size(), before + (c.asks ? 1 : 0));
    }
    // A stored reply records the injected time.
    reply = {200, "1.0.5", {}};
    lookup (true);
    EXPECT_EQ (config ("last_update_check", "time"), juce::String (now));
}

// A reply while another process holds the settings lock and is stopped (a frozen host): storing
// it is nobody's request and waits for nobody, so the message thread is held no longer than for a
// reply with the lock free; the reply counts at once, and once that process goes on, the reply
// and its time are in the file.
TEST_F (Version, AReplyWhileAStoppedProcessHoldsTheSettingsLockHoldsUpNothingAndLandsLater)
{
    const double free = longestHoldDuringALookup();
    ASSERT_EQ (productConfOnDisk ("last_update_check", "version"), "1.0.4");
    ASSERT_EQ (productConfOnDisk ("last_update_check", "time"), juce::String (now));

    StoppedLockHolder holder;
    ASSERT_TRUE (holder.ok);
    reply = {200, "1.0.5", {}};
    now += hourMs;
    const double held = longestHoldDuringALookup();
    EXPECT_LT (held, free + lockWaitRuledOutSeconds)
        << "seconds the message thread was held, against " << free << " with the lock free";
    EXPECT_TRUE (editor->isUpdateAvailable());
    EXPECT_EQ (editor->getLatestVersion(), "1.0.5");
    EXPECT_EQ (config ("last_update_check", "time"), juce::String (now)) << "as the settings dialogs read it";
    EXPECT_EQ (productConfOnDisk ("last_update_check", "version"), "1.0.4") << "written while the lock was held";

    holder.resume();
    EXPECT_TRUE (pumpUntil (
        [this]
        {
            return productConfOnDisk ("last_update_check", "version") == "1.0.5" &&
                   productConfOnDisk ("last_update_check", "time") == juce::String (now);
        }))
        << settingsFolder().getChildFile ("Orvel.conf").loadFileAsString();
}

TEST_F (Version, UpdateBannerShowsOnceADayAndOpensTheProductPage)
{
    setGlobal (QuillonAudioProcessor::showUpdateNotifications, 1);
    reply = {200, "1.0.5", {}};
    lookup (true);
    ASSERT_TRUE (editor->isUpdateAvailable());

    // Not at other phases of the cycle.
    editor->updateBannerPhase = 0;
    editor->tick (50);
    EXPECT_EQ (editor->getBanner(), nullptr);

    // Shown exactly 24 hours after the last one: not yet (the rule is strictly later).
    store().setConfigValue ("last_update_check", "last_popup_time", juce::String (now - dayMs));
    tickAtBannerPhase();
    EXPECT_EQ (editor->getBanner(), nullptr);
    EXPECT_TRUE (editor->isUpdateAvailable());

    now += 1;
    tickAtBannerPhase();
    ASSERT_NE (editor->getBanner(), nullptr);
    EXPECT_EQ (editor->getBanner()->getText(), "Version 1.0.5 now available! Click here to open the product page.");
    EXPECT_EQ (config ("last_update_check", "last_popup_time"), juce::String (now));
    EXPECT_FALSE (editor->isUpdateAvailable()) << "announced once per reply";
    EXPECT_FALSE (editor->getBanner()->isTimerRunning()) << "stays until closed";

    editor->actionListenerCallback ("updateNotificationBanner_download");
    EXPECT_EQ (launched, juce::StringArray (ProductAddresses::productPage));
}

TEST_F (Version, UpdateBannerWaitsWhileAnotherBannerShowsOrNotificationsAreOff)
{
    reply = {200, "1.0.5", {}};
    lookup (true);
    ASSERT_TRUE (editor->isUpdateAvailable());

    setGlobal (QuillonAudioProcessor::showUpdateNotifications, 0);
    tickAtBannerPhase();
    EXPECT_EQ (editor->getBanner(), nullptr);

    setGlobal (QuillonAudioProcessor::showUpdateNotifications, 1);
    editor->showBanner (juce::Colours::red, "other", {}, true, 0);
    auto* other = editor->getBanner();
    tickAtBannerPhase();
    EXPECT_EQ (editor->getBanner(), other);
    EXPECT_TRUE (editor->isUpdateAvailable()) << "tried again 200 ticks later";

    editor->removeBanner();
    tickAtBannerPhase();
    ASSERT_NE (editor->getBanner(), nullptr);
    EXPECT_TRUE (editor->getBanner()->getText().startsWith ("Version 1.0.5"));
}
} // namespace
