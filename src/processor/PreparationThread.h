#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

/** A thread that runs one job each time it is woken: work the audio thread hands off because
    it allocates or takes long. The job runs on this thread only, never twice at once. */
class PreparationThread
{
public:
    /** `job` runs on the thread; it must return soon after being called with nothing to do. */
    explicit PreparationThread (std::function<void()> job);
    /** Stops the thread, after the job in progress. */
    ~PreparationThread();

    /** Message thread: starts the thread; nothing when it runs already. */
    void start();
    /** Any thread, the audio thread included: lets the job run (once more). Never blocks,
        never allocates. */
    void wake() noexcept;

private:
    void run();

    std::function<void()> job;
    std::counting_semaphore<> signal{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
};
