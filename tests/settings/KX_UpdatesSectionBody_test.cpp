// The Updates section: the wording of the stored result, the lookup toggle, and a search
// against a loopback version server: searching, up to date, newer, failure.

#include "../editor/LoopbackHttpServer.h"
#include "SettingsTestHelpers.h"
#include "settings/KX_UpdatesSectionBody.h"

#include <gtest/gtest.h>

using namespace orvel::test;

namespace
{
// Checks the Updates section's status text, download button and lookup toggle. The stored result
// is written through the processor's settings, and the section's clock is pinned to a fixed now.
// Live searches run against a loopback server whose replies can be held, so the searching state
// can be seen before the answer arrives. Each search is driven by clicking the check button and
// pumping the message loop until polling stops.
constexpr juce::int64 now = 1'800'000'000'000;
// All times are in milliseconds, matching currentTimeMillis and the stored check time.
constexpr juce::int64 minute = 60'000, hour = 60 * minute, day = 24 * hour;

class UpdatesTest : public ProcessorTest
{
protected:
    // Writes the version and the time of the last check as text, just as a finished search would.
    void store (const juce::String& version, const juce::String& time)
    {
        auto& config = processor->getUberParamManager();
        config.setConfigValue ("last_update_check", "version", version);
        config.setConfigValue ("last_update_check", "time", time);
    }
    // Pins the clock before refreshUpdateText so that the age shown is measured from the fixed
    // now.
    std::unique_ptr<KX_UpdatesSectionBody> makeSection (KX_SettingsEditor* editor)
    {
        auto section = std::make_unique<KX_UpdatesSectionBody> (&lf, editor, processor.get());
        section->currentTimeMillis = [] { return now; };
        section->refreshUpdateText();
        return section;
    }
    juce::String status (KX_UpdatesSectionBody& s) { return s.getStatusText().getText(); }

    KX_SettingsLF lf;
    TestSettingsEditor editor;
};
} // namespace

// Ages floor to the largest whole unit: 90 minutes shows as 1 hour, 23h59m as 23 hours, 5 minutes
// 10 ms as 5 minutes, and 30.5 s as 30 seconds. Anything under one second, or in the future, reads
// as just a moment. An empty version or time means no search was ever made.
TEST_F (UpdatesTest, WordingOfTheStoredResult)
{
    struct Row
    {
        const char* version;
        juce::String time;
        const char* text;
    };
    const juce::String up = "Product is up to date.\nSearched for updates ";
    // "garbage" is read as time 0, so 1.8e12 ms divided by 86.4e6 ms per day floors to 20833 days.
    // The negative extreme expects the exact count (about 106751991167 days for the stored
    // magnitude plus 20833 for now), computed without overflowing.
    const Row rows[] = {
        {"", "", "Haven't searched for updates yet."},
        {"1.0.4", "", "Haven't searched for updates yet."},
        {"1.0.4", juce::String (now - 90 * minute), "Product is up to date.\nSearched for updates 1 hour(s) ago."},
        {"1.0.4", juce::String (now - 23 * hour - 59 * minute),
         "Product is up to date.\nSearched for updates 23 hour(s) ago."},
        {"1.0.4", juce::String (now - day), "Product is up to date.\nSearched for updates 1 day(s) ago."},
        {"1.0.4", juce::String (now - 5 * minute - 10),
         "Product is up to date.\nSearched for updates 5 minute(s) ago."},
        {"1.0.4", juce::String (now - 30'500), "Product is up to date.\nSearched for updates 30 second(s) ago."},
        {"1.0.4", juce::String (now - 999), "Product is up to date.\nSearched for updates just a moment ago."},
        {"1.0.4", juce::String (now + hour), "Product is up to date.\nSearched for updates just a moment ago."},
        {"1.0.4", "garbage", "Product is up to date.\nSearched for updates 20833 day(s) ago."},
        // A damaged stored time, beyond what a difference or a count of days in int can hold.
        {"1.0.4", "-9223372036854775807", "Product is up to date.\nSearched for updates 106752012000 day(s) ago."},
        {"1.0.4", "9223372036854775807", "Product is up to date.\nSearched for updates just a moment ago."},
    };
    // No row sets updateAvailable, so the download button stays disabled in every case.
    for (const auto& row : rows)
    {
        store (row.version, row.time);
        auto section = makeSection (&editor);
        EXPECT_EQ (status (*section), row.text) << row.time;
        EXPECT_FALSE (section->getDownloadButton().isEnabled());
    }
}

// The text names the stored version only when the editor reports that an update is available; only
// then is the download button enabled.
TEST_F (UpdatesTest, AKnownUpdateNamesItsVersionAndOffersTheDownload)
{
    store ("2.1.0", juce::String (now - hour));
    editor.updateAvailable = true;
    auto section = makeSection (&editor);
    EXPECT_EQ (status (*section), "A product update is available!\nPlease download version 2.1.0");
    ASSERT_TRUE (section->getDownloadButton().isEnabled());

    std::vector<juce::String> opened;
    // Captures the URL instead of opening a browser.
    section->launchUrl = [&] (const juce::URL& url) { opened.push_back (url.toString (false)); };
    clickAndWait (section->getDownloadButton());
    EXPECT_EQ (opened, std::vector<juce::String> ({KX_UpdatesSectionBody::downloadAddress}));
}

// The toggle writes checkForUpdate to the shared file as soon as it is clicked, leaves
// showUpdateNotifications alone, and a section built over another processor reads the new value.
TEST_F (UpdatesTest, LookupToggleWritesTheSharedSettingAtOnce)
{
    auto section = makeSection (&editor);
    EXPECT_FALSE (section->getLookupToggle().getToggleState());
    clickAndWait (section->getLookupToggle());
    EXPECT_EQ (globalConfOnDisk ("checkForUpdate"), "yes");
    EXPECT_EQ (globalConfOnDisk ("showUpdateNotifications"), "no") << "the notification setting is not this toggle's";

    OrvelProcessor other;
    KX_UpdatesSectionBody seenElsewhere (&lf, &editor, &other);
    EXPECT_TRUE (seenElsewhere.getLookupToggle().getToggleState());

    clickAndWait (section->getLookupToggle());
    EXPECT_EQ (globalConfOnDisk ("checkForUpdate"), "no");
}

TEST_F (UpdatesTest, SearchAgainstTheVersionServer)
{
    struct Row
    {
        HttpReply reply;
        const char* shown;
        bool download;
    };
    // A 200 reply carrying the current version counts as up to date, and a newer one offers the
    // download. Any non-200 status shows failedText, whatever the body says.
    const Row rows[] = {
        {{200, "1.0.4", {}}, "Product is up to date.\nSearched for updates just a moment ago.", false},
        {{200, "1.2.0", {}}, "A product update is available!\nPlease download version 1.2.0", true},
        {{500, "", {}}, KX_UpdatesSectionBody::failedText, false},
        {{404, "Not here", {}}, KX_UpdatesSectionBody::failedText, false},
    };
    for (const auto& row : rows)
    {
        // Replies are held so the request can arrive and be counted while the section still shows
        // searchingText.
        LoopbackHttpServer server ([&] (const juce::String&) { return row.reply; });
        ASSERT_TRUE (server.isListening());
        server.holdReplies();
        TestSettingsEditor lookupEditor (processor->getUberParamManager(), server.url (""));
        KX_UpdatesSectionBody section (&lf, &lookupEditor, processor.get());

        clickAndWait (section.getCheckButton());
        ASSERT_TRUE (pumpUntil ([&] { return server.getRequests().size() == 1; }));
        // A further 50 ms of pumping shows that the section stays in the searching state until the
        // reply is released.
        pump (50);
        EXPECT_EQ (section.getStatusText().getText(), KX_UpdatesSectionBody::searchingText);
        EXPECT_TRUE (section.isPolling());

        server.release();
        ASSERT_TRUE (pumpUntil ([&] { return ! section.isPolling(); })) << row.reply.status;
        EXPECT_EQ (section.getStatusText().getText(), row.shown) << row.reply.status;
        EXPECT_EQ (section.getDownloadButton().isEnabled(), row.download);
        // The request identifies the product through the p query parameter.
        EXPECT_TRUE (server.getRequests()[0].contains ("p=Orvel"));
    }
}

// The first search finishes normally. The second is held long enough for three poll intervals,
// showing that the earlier finished reply is not taken as the second search's answer.
TEST_F (UpdatesTest, AnOldReplyDoesNotEndANewSearch)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, "1.0.4", {}}; });
    TestSettingsEditor lookupEditor (processor->getUberParamManager(), server.url (""));
    KX_UpdatesSectionBody section (&lf, &lookupEditor, processor.get());
    clickAndWait (section.getCheckButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! section.isPolling(); }));

    server.holdReplies();
    clickAndWait (section.getCheckButton());
    ASSERT_TRUE (pumpUntil ([&] { return server.getRequests().size() == 2; }));
    pump (3 * KX_UpdatesSectionBody::pollIntervalMs);
    EXPECT_EQ (section.getStatusText().getText(), KX_UpdatesSectionBody::searchingText)
        << "the reply processed before the click is not the answer";
    server.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! section.isPolling(); }));
    EXPECT_TRUE (section.getStatusText().getText().startsWith ("Product is up to date."));
}

// A URL on a closed port gives no reply, and that ends in failedText rather than leaving the
// section polling.
TEST_F (UpdatesTest, NoServerCountsAsAFailure)
{
    TestSettingsEditor lookupEditor (processor->getUberParamManager(), LoopbackHttpServer::closedPortUrl (""));
    KX_UpdatesSectionBody section (&lf, &lookupEditor, processor.get());
    clickAndWait (section.getCheckButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! section.isPolling(); }));
    EXPECT_EQ (section.getStatusText().getText(), KX_UpdatesSectionBody::failedText);
}

// With no editor the section shows no status, and the check button starts no search.
TEST_F (UpdatesTest, WithoutAnEditorTheSectionStaysQuiet)
{
    KX_UpdatesSectionBody section (&lf, nullptr, processor.get());
    EXPECT_TRUE (section.getStatusText().getText().isEmpty());
    clickAndWait (section.getCheckButton());
    EXPECT_FALSE (section.isPolling());
    EXPECT_TRUE (section.getStatusText().getText().isEmpty());
}

// At scale 1 and 259 wide, the check button sits at y = 78 (22 tall), the download button 4 px
// below it at 104, and the lookup toggle at 160, ending at 182.
TEST (UpdatesSection, LayoutNeeds182AtScale1)
{
    KX_SettingsLF lf;
    KX_UpdatesSectionBody section (&lf, nullptr, nullptr);
    section.setSize (259, 220);
    EXPECT_EQ (section.getCheckButton().getBounds(), juce::Rectangle<int> (0, 78, 259, 22));
    EXPECT_EQ (section.getDownloadButton().getY(), 104);
    EXPECT_EQ (section.getLookupToggle().getBounds(), juce::Rectangle<int> (0, 160, 259, 22));
}
