#pragma once

#include "editor/OrderedListenerList.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>

/** Fetches one URL on a background thread so that the editor never waits for the network. The
    result or the fault reaches the listeners on the fetch thread while it holds the message
    manager lock, so they may touch components; progress reaches them without that lock. The
    message thread stands still meanwhile: a listener must not wait for anything there, another
    program's settings lock included. One fetch at a time; a start call while one runs is dropped. */
class AsyncUrl : public juce::Thread, public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A non-empty reply with a status below 400 (text mode). */
        virtual void asyncUrlResult (AsyncUrl*, const juce::String& /*text*/) {}
        virtual void asyncUrlDownloadResult (AsyncUrl*) {}
        /** The decoded body (image mode); invalid when it could not be read. */
        virtual void asyncUrlImageResult (AsyncUrl*, const juce::Image&) {}
        /** No connection ("0"), an empty body or a status of 400 or above, as decimal text. */
        virtual void asyncUrlFault (AsyncUrl*, const juce::String& status) = 0;
        /** Sending progress 0..1, on the fetch thread without the message manager lock. */
        virtual void asyncUrlProgress (AsyncUrl*, float /*fraction*/) {}
    };

    enum Mode
    {
        textMode = 0,
        imageMode = 1
    };

    /** The allowance a stopping owner gives a running fetch. */
    static constexpr int STOP_TIMEOUT_MS = 2000;
    static constexpr int MAX_REDIRECTS = 5;

    AsyncUrl();
    /** Asks a running fetch to abort and stops it, with the allowance above. */
    ~AsyncUrl() override;

    /** Message thread; a listener must be removed before it is destroyed. */
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Starts a GET of url in text mode, unless a fetch is running. */
    void retrieveFullText (const juce::URL& url);
    /** Starts a GET of url in image mode, unless a fetch is running; keeps an earlier abort. */
    void retrieveImage (const juce::URL& url);

    /** Asks the running fetch to stop; it then tells nobody. */
    void requestAbortUpload();
    bool shouldAbortUpload() const noexcept { return abortRequested.load(); }

    /** -1 once a fetch was started, 0 while connecting, then the HTTP status. */
    int getStatusCode() const noexcept { return statusCode.load(); }
    Mode getMode() const noexcept { return mode; }
    /** The body of the last text fetch; kept until the next fetch. Read it from a listener call
        or while no fetch runs. */
    const juce::String& getResultText() const noexcept { return resultText; }

    void run() override;

private:
    struct ProgressForwarder;

    void start (const juce::URL& url, Mode newMode);
    bool shouldStop() const { return shouldAbortUpload() || threadShouldExit(); }
    /** Opens the stream and reads the body into resultText (text mode) or image. */
    void fetch (juce::Image& image);

    OrderedListenerList<Listener, juce::CriticalSection> listeners;
    Mode mode = textMode;
    std::atomic<int> statusCode{-1};
    juce::URL url;
    juce::String resultText;
    std::atomic<bool> abortRequested{false};

    // The stream of the running fetch, so an abort can cut a connection that stalls.
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE (AsyncUrl)
};
