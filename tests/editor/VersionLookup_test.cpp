/*
 * Tests a version lookup against a version server on this machine whose answer to every request is
 * the fixture's reply field, so a test sets reply before it starts a lookup. Each test starts a
 * fetch with checkProductUpdateExists, waits for the fetcher thread to end, then checks what
 * landed in the store's "last_update_check" section, the answer and failure counts, and the texts
 * passed to onUpdateText. The store is rebuilt over an emptied settings folder for each test and
 * marked as already running version "1.0.4".
 */
#include "editor/VersionLookup.h"

#include "LoopbackHttpServer.h"
#include "MessageLoop.h"
#include "params/ParamList.h"
#include "params/UberParamManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using orvel::test::HttpReply;
using orvel::test::LoopbackHttpServer;

// Milliseconds in an hour, 60 * 60 * 1000; "25 hours ago" below is now minus 90,000,000.
constexpr juce::int64 hourMs = 3600000;

/** The product's store over an empty settings folder, and a version server on this machine
    that answers every lookup with reply. */
struct VersionLookupTest : public ::testing::Test
{
    // Not the first run of this build, unless a test says so.
    VersionLookupTest() { store->setConfigValue ("current_version", "version", "1.0.4"); }

    // The store goes first, so the settings folder is deleted and the last instance cleared only
    // once no manager refers to them.
    ~VersionLookupTest() override
    {
        store.reset();
        reset();
    }

    static std::unique_ptr<UberParamManager> makeStore()
    {
        // Emptied before the manager is built, so no settings left by an earlier test reach it.
        reset();
        return std::make_unique<UberParamManager> (OrvelProcessor::initParameters(), "Orvel.conf");
    }

    static void reset()
    {
        juce::File (ParamList::getConfigFileFullPath ({})).deleteRecursively();
        UberParamManager::cleanupLastInstance();
    }

    juce::String config (const char* section, const char* key)
    {
        // Starts empty and is returned as is when getConfigValue writes nothing, which is how a
        // test sees a key that was never stored.
        juce::String value;
        store->getConfigValue (section, key, value);
        return value;
    }

    // The server's base URL; the lookup adds "/api/version.php?p=Orvel" to it, as the first test
    // checks.
    std::unique_ptr<VersionLookup> makeLookup() { return std::make_unique<VersionLookup> (*store, server.url ("")); }

    /** Runs the message loop until the lookup's fetch has ended (bounded). */
    static void waitFor (VersionLookup& lookup)
    {
        // The wait is bounded; the assertion after it fails the test when the bound ran out with
        // the fetch still going, though it returns only from waitFor.
        orvel::test::runMessageLoopUntil ([&] { return ! lookup.getFetcher().isThreadRunning(); });
        ASSERT_FALSE (lookup.getFetcher().isThreadRunning());
    }

    // Declared before reply and server, so it exists before either and is built by makeStore,
    // which empties the settings first.
    std::unique_ptr<UberParamManager> store = makeStore();
    HttpReply reply{200, "1.0.4", {}};
    // Reads reply at each request, not when built, so a change to reply between lookups takes
    // effect on the next one.
    LoopbackHttpServer server{[this] (const juce::String&) { return reply; }};
};

TEST_F (VersionLookupTest, AsksTheVersionPathForTheProduct)
{
    auto lookup = makeLookup();
    EXPECT_EQ (lookup->getLookupUrl().toString (true), server.url ("/api/version.php?p=Orvel"));
    // Built without a base URL it names the public server; only the URL is compared, nothing is
    // sent.
    EXPECT_EQ (VersionLookup (*store).getLookupUrl().toString (true),
               "https://quillon.example/api/version.php?p=Orvel");

    lookup->checkProductUpdateExists (true);
    waitFor (*lookup);
    EXPECT_EQ (server.getRequests(), juce::StringArray ("GET /api/version.php?p=Orvel HTTP/1.1"));
}

TEST_F (VersionLookupTest, ReplyIsStoredAndComparedPartByPart)
{
    struct Case
    {
        const char* reply;
        bool available;
        const char* latest;
    };
    const Case cases[] = {
        {"1.0.5", true, "1.0.5"}, {"1.0.4", false, "1.0.4"}, {"1.1", true, "1.1"}, {"1.0.4.1", true, "1.0.4.1"},
        {"1.0", false, "1.0.4"},  {"0.9.9", false, "0.9.9"}, {"2", true, "2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        // Before the lookup, whose callback adds to it.
        juce::StringArray texts;
        auto lookup = makeLookup();
        lookup->onUpdateText = [&] (const juce::String& t) { texts.add (t); };
        reply = {200, c.reply, {}};
        const auto before = juce::Time::currentTimeMillis();

        lookup->checkProductUpdateExists (true);
        waitFor (*lookup);

        EXPECT_EQ (lookup->isUpdateAvailable(), c.available);
        EXPECT_EQ (lookup->getLatestVersion(), juce::String (c.latest));
        EXPECT_EQ (config ("last_update_check", "version"), juce::String (c.reply));
        EXPECT_GE (config ("last_update_check", "time").getLargeIntValue(), before);
        // A lookup that found a version reports exactly one text, an empty one.
        EXPECT_EQ (texts, juce::StringArray (""));
        EXPECT_EQ (lookup->getAnswerCount(), 1);
        EXPECT_EQ (lookup->getFailureCount(), 0);
    }
}

TEST_F (VersionLookupTest, ReplyIsTrimmedBeforeItIsStored)
{
    auto lookup = makeLookup();
    reply = {200, "  1.0.5\r\n", {}};

    lookup->checkProductUpdateExists (true);
    waitFor (*lookup);

    EXPECT_EQ (config ("last_update_check", "version"), "1.0.5");
    EXPECT_EQ (lookup->getLatestVersion(), "1.0.5");
    EXPECT_TRUE (lookup->isUpdateAvailable());
}

TEST_F (VersionLookupTest, UnknownOrEmptyReplyStoresNothing)
{
    struct Case
    {
        std::string reply;
        bool availableAfter;
        const char* updateText;
    };
    // An empty body never reaches the result: the fetcher reports it as a fault. Any text that
    // is not a dotted number (an error page served with status 200, a word in a part, an
    // endless number) counts as "Unknown".
    const Case cases[] = {
        {"Unknown product", false, ""},
        {"", true, "http error status: 200"},
        {"<html><body>Service unavailable</body></html>", false, ""},
        {"1.x", false, ""},
        {"1.x.5", false, ""},
        {"1..5", false, ""},
        {".5", false, ""},
        {"1.0.5 beta", false, ""},
        {std::string (33, '9'), false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reply);
        // A newer version stored and refreshed makes an update available first, so each case shows
        // whether its failed lookup clears that.
        store->setConfigValue ("last_update_check", "version", "1.0.6");
        juce::StringArray texts;
        auto lookup = makeLookup();
        lookup->refreshLocalProductUpdateInfo();
        ASSERT_TRUE (lookup->isUpdateAvailable());
        lookup->onUpdateText = [&] (const juce::String& t) { texts.add (t); };
        reply = {200, c.reply, {}};

        lookup->checkProductUpdateExists (true);
        waitFor (*lookup);

        EXPECT_EQ (lookup->getAnswerCount(), 1);
        EXPECT_EQ (lookup->getFailureCount(), 1) << "no version is a failed lookup";
        EXPECT_EQ (lookup->isUpdateAvailable(), c.availableAfter);
        EXPECT_EQ (config ("last_update_check", "version"), "1.0.6");
        // A failed lookup never stamps the time of the check.
        EXPECT_EQ (config ("last_update_check", "time"), "");
        // An empty expected text means the callback was never called.
        EXPECT_EQ (texts, c.updateText[0] == 0 ? juce::StringArray() : juce::StringArray (c.updateText));
    }
}

TEST_F (VersionLookupTest, FaultKeepsTheStoredReplyAndReportsTheStatus)
{
    store->setConfigValue ("last_update_check", "version", "1.0.6");
    juce::StringArray texts;
    auto lookup = makeLookup();
    lookup->onUpdateText = [&] (const juce::String& t) { texts.add (t); };
    reply = {404, "gone", {}};

    lookup->checkProductUpdateExists (true);
    waitFor (*lookup);

    EXPECT_EQ (texts, juce::StringArray ("http error status: 404"));
    EXPECT_EQ (lookup->getFailureCount(), 1);
    EXPECT_EQ (config ("last_update_check", "version"), "1.0.6");
    // The stored "1.0.6" stays the latest, but no update shows, as nothing refreshed the local
    // info.
    EXPECT_EQ (lookup->getLatestVersion(), "1.0.6");
    EXPECT_FALSE (lookup->isUpdateAvailable());
}

TEST_F (VersionLookupTest, UnreachableServerIsAQuietFault)
{
    juce::StringArray texts;
    VersionLookup lookup (*store, LoopbackHttpServer::closedPortUrl (""));
    lookup.onUpdateText = [&] (const juce::String& t) { texts.add (t); };

    lookup.checkProductUpdateExists (true);
    waitFor (lookup);

    // Status 0 is what a server that cannot be reached reports.
    EXPECT_EQ (texts, juce::StringArray ("http error status: 0"));
    EXPECT_FALSE (lookup.isUpdateAvailable());
}

TEST_F (VersionLookupTest, WithoutForceALookupHappensOnlyWhenTheStoredReplyIsADayOld)
{
    struct Case
    {
        const char* what;
        juce::String storedTime;
        bool asks;
    };
    const auto now = juce::Time::currentTimeMillis();
    // A stored time under 24 hours old skips the request; a missing or unparsable time asks, and a
    // time in the far future never reaches a day's age.
    const Case cases[] = {
        {"twelve hours ago", juce::String (now - 12 * hourMs), false},
        {"25 hours ago", juce::String (now - 25 * hourMs), true},
        {"never", {}, true},
        {"not a number", "soon", true},
        {"far future", "9223372036854775807", false},
    };
    // The server keeps every request across the cases, so the expected count adds up case by case.
    int expectedRequests = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        store->setConfigValue ("last_update_check", "time", c.storedTime);
        auto lookup = makeLookup();

        lookup->checkProductUpdateExists (false);
        waitFor (*lookup);

        expectedRequests += c.asks ? 1 : 0;
        EXPECT_EQ (server.getRequests().size(), expectedRequests);
    }

    // Forcing ignores the age.
    store->setConfigValue ("last_update_check", "time", juce::String (now));
    // Built after a time of now was stored, so only force can make it ask.
    auto lookup = makeLookup();
    lookup->checkProductUpdateExists (true);
    waitFor (*lookup);
    EXPECT_EQ (server.getRequests().size(), expectedRequests + 1);
}

TEST_F (VersionLookupTest, AnOpeningEditorStartsFromTheStoredVersions)
{
    {
        SCOPED_TRACE ("first run of a new build");
        // A stored current version other than the build's, 1.0.3 against 1.0.4, is the first run
        // of a new build: the constructor rewrites both values to 1.0.4 and drops the stored
        // 1.2.0.
        store->setConfigValue ("current_version", "version", "1.0.3");
        store->setConfigValue ("last_update_check", "version", "1.2.0");
        VersionLookup lookup (*store);
        EXPECT_EQ (config ("current_version", "version"), "1.0.4");
        EXPECT_EQ (config ("last_update_check", "version"), "1.0.4");
        EXPECT_EQ (lookup.getLatestVersion(), "1.0.4");
        EXPECT_FALSE (lookup.isUpdateAvailable());
    }
    {
        SCOPED_TRACE ("newer reply stored earlier");
        store->setConfigValue ("last_update_check", "version", "1.1.0");
        VersionLookup lookup (*store);
        EXPECT_EQ (lookup.getLatestVersion(), "1.1.0");
        EXPECT_FALSE (lookup.isUpdateAvailable()); // only after this editor's own lookup
        lookup.refreshLocalProductUpdateInfo();
        EXPECT_TRUE (lookup.isUpdateAvailable());
        lookup.clearUpdateAvailable();
        EXPECT_FALSE (lookup.isUpdateAvailable());
    }
    {
        SCOPED_TRACE ("empty settings");
        // Settings deleted and a new store made, so the lookup starts with no stored versions at
        // all.
        reset();
        store = makeStore();
        VersionLookup lookup (*store);
        EXPECT_EQ (lookup.getLatestVersion(), "1.0.4");
        // With nothing stored, the constructor writes the build's version as the current one.
        EXPECT_EQ (config ("current_version", "version"), "1.0.4");
    }
}
} // namespace
