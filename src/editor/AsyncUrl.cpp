/*
 * Fetches a URL on its own thread, as text or as an image, and reports the result to listeners on
 * the message thread. retrieveFullText and retrieveImage set the mode and URL and start the
 * thread. run calls fetch, then takes the message-manager lock to notify. The stream in flight is
 * published under streamLock so that requestAbortUpload can cancel it from another thread. Upload
 * progress reaches listeners through ProgressForwarder.
 */
#include "editor/AsyncUrl.h"

struct AsyncUrl::ProgressForwarder : public juce::WebInputStream::Listener
{
    explicit ProgressForwarder (AsyncUrl& ownerIn) : owner (ownerIn) {}

    bool postDataSendProgress (juce::WebInputStream&, int bytesSent, int totalBytes) override
    {
        // A total of 0 or less reports 0 rather than dividing by it; for example, 512 of 2048
        // bytes gives 0.25.
        const auto fraction = totalBytes > 0 ? float (bytesSent) / float (totalBytes) : 0.0f;
        owner.listeners.call ([&] (AsyncUrl::Listener& l) { l.asyncUrlProgress (&owner, fraction); });
        // Returning false stops the stream from sending, so an abort request ends an upload in
        // progress.
        return ! owner.shouldAbortUpload();
    }

    AsyncUrl& owner;
};

AsyncUrl::AsyncUrl() : juce::Thread ("url") {}

AsyncUrl::~AsyncUrl()
{
    // The exit signal first: a fetch that has not registered its stream yet sees it there.
    signalThreadShouldExit();
    requestAbortUpload();
    stopThread (STOP_TIMEOUT_MS);
}

void AsyncUrl::retrieveFullText (const juce::URL& urlToFetch)
{
    // A request made while a fetch is running is dropped, not queued.
    if (isThreadRunning())
        return;
    abortRequested = false;
    start (urlToFetch, textMode);
}

void AsyncUrl::retrieveImage (const juce::URL& urlToFetch)
{
    if (isThreadRunning())
        return;
    start (urlToFetch, imageMode);
}

void AsyncUrl::start (const juce::URL& urlToFetch, Mode newMode)
{
    mode = newMode;
    statusCode = -1;
    url = urlToFetch;
    startThread();
}

void AsyncUrl::requestAbortUpload()
{
    abortRequested = true;
    const juce::ScopedLock sl (streamLock);
    if (activeStream != nullptr)
        activeStream->cancel();
}

void AsyncUrl::fetch (juce::Image& image)
{
    juce::WebInputStream stream (url, false);
    stream.withNumRedirectsToFollow (MAX_REDIRECTS);
    {
        // The stream is registered before connect so requestAbortUpload can cancel a connect that
        // blocks. It is cleared under the same lock before this stack stream is destroyed.
        const juce::ScopedLock sl (streamLock);
        activeStream = &stream;
    }

    ProgressForwarder progress (*this);
    if (! shouldStop() && stream.connect (&progress))
    {
        statusCode = stream.getStatusCode();
        if (mode == textMode)
        {
            resultText = stream.readEntireStreamAsString();
        }
        else
        {
            juce::MemoryBlock body;
            stream.readIntoMemoryBlock (body);
            image = juce::ImageFileFormat::loadFrom (body.getData(), body.getSize());
        }
    }

    const juce::ScopedLock sl (streamLock);
    activeStream = nullptr;
}

void AsyncUrl::run()
{
    statusCode = 0;
    juce::Image image;
    if (mode == textMode)
    {
        abortRequested = false;
        resultText.clear();
    }

    fetch (image);
    if (shouldStop())
        return;

    // Fails only when this thread is asked to stop; the listeners are then not told.
    const juce::MessageManagerLock mml (this);
    if (! mml.lockWasGained())
        return;

    if (mode == textMode)
    {
        const auto status = statusCode.load();
        // An empty body, or a status of 400 or more, goes to asyncUrlFault with the status as
        // text, which can be 0 when no connection was made.
        if (resultText.isNotEmpty() && status < 400)
            listeners.call ([this] (Listener& l) { l.asyncUrlResult (this, resultText); });
        else
            listeners.call ([this, status] (Listener& l) { l.asyncUrlFault (this, juce::String (status)); });
    }
    else
    {
        // The image is delivered even when loading failed or nothing was fetched.
        listeners.call ([this, &image] (Listener& l) { l.asyncUrlImageResult (this, image); });
    }
}
