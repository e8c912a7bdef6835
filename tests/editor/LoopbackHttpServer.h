/*
 * The constructor binds a system-chosen port, and one thread serves connections one after another.
 * For each connection it reads up to the header's blank line, stores the request line under the
 * lock, then writes the responder's reply and closes the connection. holdReplies and release keep
 * a request pending; the destructor releases any held reply before stopping the thread.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for tests of the fetcher: it answers each connection from a
// reply function and records the request lines; nothing leaves this machine.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace orvel::test
{
struct HttpReply
{
    int status = 200;
    std::string body;
    juce::String location; // sent as a Location header when not empty
};

class LoopbackHttpServer : private juce::Thread
{
public:
    using Responder = std::function<HttpReply (const juce::String& requestLine)>;

    explicit LoopbackHttpServer (Responder responderIn) : juce::Thread ("loopback http"), responder (responderIn)
    {
        // Port 0 lets the system pick a free port, which getPort reads back. If binding fails, no
        // thread starts and isListening stays false.
        listening = listener.createListener (0, "127.0.0.1");
        if (listening)
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        // Release frees a serve loop waiting on a held reply. Closing the listener makes
        // waitForNextConnection return null, ending run, before stopThread waits up to 4 s.
        release();
        signalThreadShouldExit();
        listener.close();
        stopThread (4000);
    }

    bool isListening() const { return listening; }
    int getPort() const { return listener.getBoundPort(); }
    juce::String url (const juce::String& pathAndQuery) const
    {
        return "http://127.0.0.1:" + juce::String (getPort()) + pathAndQuery;
    }

    /** From now on, replies wait until release() (or the server's end). */
    void holdReplies() { held = true; }
    void release()
    {
        held = false;
        released.signal();
    }

    juce::StringArray getRequests() const
    {
        const juce::ScopedLock sl (lock);
        return requests;
    }

    /** Waits up to timeoutMs until count requests arrived. */
    bool waitForRequests (int count, int timeoutMs) const
    {
        // Polls the request list every 2 ms until the deadline passes.
        const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (timeoutMs);
        while (getRequests().size() < count)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (2);
        }
        return true;
    }

    /** A URL on a port where nothing listens. */
    static juce::String closedPortUrl (const juce::String& pathAndQuery)
    {
        // Binds port 0 to get a port the system just handed out, then closes it so nothing listens
        // there.
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const auto port = probe.getBoundPort();
        probe.close();
        return "http://127.0.0.1:" + juce::String (port) + pathAndQuery;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            if (client == nullptr || threadShouldExit())
                return;
            serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock received;
        char buffer[1024];
        // Only the headers are read. A client that stays silent for 3 s or closes first ends serve
        // with no reply and nothing recorded.
        while (! received.toString().contains ("\r\n\r\n"))
        {
            if (client.waitUntilReady (true, 3000) != 1)
                return;
            const auto n = client.read (buffer, sizeof (buffer), false);
            if (n <= 0)
                return;
            received.append (buffer, size_t (n));
        }

        const auto requestLine = received.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        {
            const juce::ScopedLock sl (lock);
            requests.add (requestLine);
        }
        // Waits in 10 ms steps so that both release and the thread's exit flag are noticed.
        while (held && ! threadShouldExit())
            released.wait (10);

        const auto reply = responder (requestLine);
        const auto& body = reply.body;
        juce::String head = "HTTP/1.1 " + juce::String (reply.status) + " Reply\r\n";
        // Content-Length is the body's byte count; with Connection: close, each connection gets
        // exactly one reply.
        head << "Content-Type: text/plain\r\nContent-Length: " << juce::String ((int) body.size()) << "\r\n";
        if (reply.location.isNotEmpty())
            head << "Location: " << reply.location << "\r\n";
        head << "Connection: close\r\n\r\n";
        const auto text = head.toStdString() + body;
        client.write (text.data(), (int) text.size());
        client.close();
    }

    juce::StreamingSocket listener;
    bool listening = false;
    Responder responder;
    // Atomic because the test thread sets it and the server thread reads it.
    std::atomic<bool> held{false};
    juce::WaitableEvent released;
    // Guards requests, which the server thread appends to and test threads copy.
    juce::CriticalSection lock;
    juce::StringArray requests;
};
} // namespace orvel::test
