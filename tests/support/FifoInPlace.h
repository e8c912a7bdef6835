#pragma once

// A FIFO standing where a file of the user's should be. A reader that opens it the ordinary way
// waits for a writer for ever; so that such a fault fails the test instead of stopping the
// suite, a watchdog plays the writer once a reader has waited far longer than any read takes.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::test
{
class FifoInPlace
{
public:
    /** Makes a FIFO at path (which must not exist); ok tells whether it was made. */
    explicit FifoInPlace (const juce::File& path) : fifo (path.getFullPathName().toStdString())
    {
        ok = ::mkfifo (fifo.c_str(), 0644) == 0;
        if (ok)
            watchdog = std::thread ([this] { watch(); });
    }

    ~FifoInPlace()
    {
        stop = true;
        if (watchdog.joinable())
            watchdog.join();
    }

    FifoInPlace (const FifoInPlace&) = delete;
    FifoInPlace& operator= (const FifoInPlace&) = delete;

    /** Whether a reader was found waiting in the FIFO and had to be let go. */
    bool blockedAReader() const { return released.load(); }

    bool ok = false;

private:
    void watch()
    {
        using namespace std::chrono;
        const auto patience = seconds (20);
        const auto start = steady_clock::now();
        while (! stop)
        {
            std::this_thread::sleep_for (milliseconds (released ? 5 : 50));
            if (! released && steady_clock::now() - start < patience)
                continue;
            // Opening the write end succeeds only while a reader holds the FIFO open; closing
            // it again gives that reader the end of the file.
            const int fd = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                released = true;
                ::close (fd);
            }
        }
    }

    std::string fifo;
    std::atomic<bool> stop{false}, released{false};
    std::thread watchdog;
};
} // namespace orvel::test
