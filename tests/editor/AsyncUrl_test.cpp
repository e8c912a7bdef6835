/*
 * Tests the background URL fetcher against a loopback HTTP server, running the message loop until
 * the fetch thread has ended. A Recorder listener turns each callback into a short string and
 * notes whether it ran under the message manager lock from a thread other than the message thread.
 * The fixture ties one Recorder to one fetcher for the whole test. Each test starts a fetch, waits
 * for the thread, then compares the recorded events, status code and result text with the server's
 * scripted reply. Held replies let tests act while a request is still in flight: a second start,
 * an abort, a listener removal or destroying the fetcher.
 */
#include "editor/AsyncUrl.h"

#include "LoopbackHttpServer.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using orvel::test::HttpReply;
using orvel::test::LoopbackHttpServer;

/** Records what the fetcher tells it and on which thread, under which lock. */
struct Recorder : public AsyncUrl::Listener
{
    // Events read "result <text>" or "fault <status>", so one string comparison checks both which
    // callback fired and its argument.
    void asyncUrlResult (AsyncUrl*, const juce::String& text) override { record ("result " + text); }
    void asyncUrlFault (AsyncUrl*, const juce::String& status) override { record ("fault " + status); }
    void asyncUrlImageResult (AsyncUrl*, const juce::Image& image) override
    {
        // A picture that failed to decode is still an image event, "image invalid", rather than a
        // fault.
        record (image.isValid() ? "image " + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight())
                                : juce::String ("image invalid"));
    }

    void record (const juce::String& event)
    {
        auto* mm = juce::MessageManager::getInstance();
        // This is true only when the lock is held by a worker thread, which is how the tests show
        // that callbacks come from the fetch thread while holding the lock, not from a posted
        // message.
        underMessageLock = mm->currentThreadHasLockedMessageManager() && ! mm->isThisTheMessageThread();
        events.add (event);
    }

    juce::StringArray events;
    bool underMessageLock = false;
};

/** Runs the message loop (the fetcher needs it for its hand-over) until done or timeoutMs. */
template <typename Predicate> bool pumpUntil (Predicate done)
{
    // Callers assert the result is true, so a predicate that never holds fails the test instead of
    // hanging it.
    return orvel::test::runMessageLoopUntil (done);
}

struct AsyncUrlTest : public ::testing::Test
{
    // The destructor body removes the listener before any member is destroyed, and recorder is
    // declared first, so it also outlives fetcher.
    AsyncUrlTest() { fetcher.addListener (&recorder); }
    ~AsyncUrlTest() override { fetcher.removeListener (&recorder); }

    /** Fetches url as text and waits for the thread's end and the listener calls. */
    void fetchText (const juce::String& url)
    {
        fetcher.retrieveFullText (juce::URL (url));
        // Once the thread has ended, its callbacks have already been recorded, since they run on
        // that thread.
        ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));
    }

    Recorder recorder;
    AsyncUrl fetcher;
};

TEST_F (AsyncUrlTest, ReplyDecidesBetweenResultAndFault)
{
    struct Case
    {
        int status;
        std::string body;
        const char* expected;
    };
    // Going by these cases, a 200 or 399 reply with a body is a result, while an empty body or a
    // 404 or 500 is a fault that reports the status; an empty 200 gives "fault 200".
    const Case cases[] = {
        {200, "1.0.4", "result 1.0.4"}, {404, "not here", "fault 404"}, {200, "", "fault 200"},
        {500, "oops", "fault 500"},     {399, "odd", "result odd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // The recorder and fetcher are shared by all the cases, so the events are cleared each
        // time, and each case starts its own server.
        recorder.events.clear();
        LoopbackHttpServer server ([&] (const juce::String&) { return HttpReply{c.status, c.body, {}}; });
        ASSERT_TRUE (server.isListening());

        fetchText (server.url ("/api/version.php?p=Orvel"));

        EXPECT_EQ (recorder.events, juce::StringArray (c.expected));
        EXPECT_TRUE (recorder.underMessageLock);
        EXPECT_EQ (fetcher.getStatusCode(), c.status);
        // The body is kept as result text even when a fault is reported, for example "oops" with
        // status 500.
        EXPECT_EQ (fetcher.getResultText(), juce::String (c.body));
    }
}

TEST_F (AsyncUrlTest, SendsAPlainGetWithTheUrlParameters)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, "x", {}}; });
    fetchText (server.url ("/api/version.php"));
    // The parameter ends up in the query string of a plain GET, not in a POST body, as the second
    // request line shows.
    fetcher.retrieveFullText (juce::URL (server.url ("/api/version.php")).withParameter ("p", "Orvel"));
    ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));

    EXPECT_EQ (server.getRequests(),
               juce::StringArray ("GET /api/version.php HTTP/1.1", "GET /api/version.php?p=Orvel HTTP/1.1"));
    EXPECT_EQ (recorder.events, juce::StringArray ("result x", "result x"));
}

TEST_F (AsyncUrlTest, UnreachableHostGivesFaultZero)
{
    // With nothing listening, no HTTP status ever arrives, so the fault carries 0.
    fetchText (LoopbackHttpServer::closedPortUrl ("/api/version.php"));
    EXPECT_EQ (recorder.events, juce::StringArray ("fault 0"));
    EXPECT_EQ (fetcher.getStatusCode(), 0);
}

TEST_F (AsyncUrlTest, FollowsRedirectsButNotEndlessly)
{
    LoopbackHttpServer server (
        [] (const juce::String& line)
        {
            if (line.contains ("/start"))
                return HttpReply{302, "", "/final"};
            if (line.contains ("/final"))
                return HttpReply{200, "arrived", {}};
            // Any other path redirects to /loop, so /loop redirects to itself forever.
            return HttpReply{302, "", "/loop"};
        });

    fetchText (server.url ("/start"));
    EXPECT_EQ (recorder.events, juce::StringArray ("result arrived"));

    recorder.events.clear();
    fetchText (server.url ("/loop"));
    // Exactly one fault is reported; its status is not checked, only that the redirect loop ends.
    ASSERT_EQ (recorder.events.size(), 1);
    EXPECT_TRUE (recorder.events[0].startsWith ("fault "));
    // The first request and at most five redirects.
    EXPECT_LE (server.getRequests().size(), 2 + 1 + AsyncUrl::MAX_REDIRECTS);
}

TEST_F (AsyncUrlTest, AStartWhileAFetchRunsIsDropped)
{
    LoopbackHttpServer server ([] (const juce::String& line) { return HttpReply{200, line.toStdString(), {}}; });
    // Held replies keep the first fetch's thread running, so the second start arrives while it is
    // busy.
    server.holdReplies();

    fetcher.retrieveFullText (juce::URL (server.url ("/first")));
    fetcher.retrieveFullText (juce::URL (server.url ("/second")));
    ASSERT_TRUE (server.waitForRequests (1, orvel::test::waitLimitMs()));
    server.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));

    EXPECT_EQ (server.getRequests(), juce::StringArray ("GET /first HTTP/1.1"));
    // The server echoes the request line, so the body shows which of the two requests was served.
    EXPECT_EQ (recorder.events, juce::StringArray ("result GET /first HTTP/1.1"));
}

TEST_F (AsyncUrlTest, AbortDuringTheTransferTellsNobody)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, "late", {}}; });
    server.holdReplies();

    fetcher.retrieveFullText (juce::URL (server.url ("/slow")));
    ASSERT_TRUE (server.waitForRequests (1, orvel::test::waitLimitMs()));
    fetcher.requestAbortUpload();
    // The abort request sets a flag that can be read back.
    EXPECT_TRUE (fetcher.shouldAbortUpload());

    // The stalled connection is cut: the thread ends although the server never answered.
    EXPECT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));
    server.release();
    // After the release, the message loop runs for a short while so that any late callback would
    // be caught; none may arrive.
    orvel::test::runMessageLoopFor (50);
    EXPECT_TRUE (recorder.events.isEmpty());

    // The next text fetch starts afresh.
    LoopbackHttpServer next ([] (const juce::String&) { return HttpReply{200, "again", {}}; });
    // The earlier abort must not stop this fetch.
    fetchText (next.url ("/"));
    EXPECT_EQ (recorder.events, juce::StringArray ("result again"));
}

TEST_F (AsyncUrlTest, ListenerRemovedBeforeTheReplyIsNotCalled)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, "1.0.5", {}}; });
    Recorder other;
    fetcher.addListener (&other);
    server.holdReplies();

    fetcher.retrieveFullText (juce::URL (server.url ("/")));
    ASSERT_TRUE (server.waitForRequests (1, orvel::test::waitLimitMs()));
    // Removing a listener while the request is pending means it gets no callback; the other
    // listener still gets one.
    fetcher.removeListener (&recorder);
    server.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));

    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_EQ (other.events, juce::StringArray ("result 1.0.5"));
    fetcher.removeListener (&other);
}

TEST_F (AsyncUrlTest, DestroyingTheFetcherDuringAStalledFetchStopsItSilently)
{
    LoopbackHttpServer server ([] (const juce::String&) { return HttpReply{200, "never seen", {}}; });
    server.holdReplies();
    Recorder local;
    {
        // The server's reply is never released, so this block ends only if destroying the fetcher
        // cuts the connection.
        AsyncUrl doomed;
        doomed.addListener (&local);
        doomed.retrieveFullText (juce::URL (server.url ("/")));
        ASSERT_TRUE (server.waitForRequests (1, orvel::test::waitLimitMs()));
        // The destructor must cut the stalled connection instead of waiting it out.
    }
    orvel::test::runMessageLoopFor (50);
    EXPECT_TRUE (local.events.isEmpty());
}

TEST_F (AsyncUrlTest, ImageModeDecodesTheBody)
{
    // A transparent 7x5 picture, encoded as PNG, is served as the body.
    juce::Image picture (juce::Image::ARGB, 7, 5, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, png));
    const std::string pngBytes (static_cast<const char*> (png.getData()), png.getDataSize());

    LoopbackHttpServer server (
        [&] (const juce::String& line) {
            return line.contains ("/picture") ? HttpReply{200, pngBytes, {}} : HttpReply{200, "not a picture", {}};
        });

    fetcher.retrieveImage (juce::URL (server.url ("/picture")));
    ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));
    fetcher.retrieveImage (juce::URL (server.url ("/text")));
    ASSERT_TRUE (pumpUntil ([&] { return ! fetcher.isThreadRunning(); }));

    EXPECT_EQ (recorder.events, juce::StringArray ("image 7x5", "image invalid"));
    // The fetcher stays in image mode after image fetches, even one that failed to decode.
    EXPECT_EQ (fetcher.getMode(), AsyncUrl::imageMode);
}
} // namespace
