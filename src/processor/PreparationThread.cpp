/*
 * Runs the job on its own thread once for each release of the semaphore; the destructor sets the
 * stop flag, then releases once more so that the waiting loop wakes, sees the flag and returns
 * before the join.
 */
#include "processor/PreparationThread.h"

PreparationThread::PreparationThread (std::function<void()> jobToRun) : job (std::move (jobToRun)) {}

PreparationThread::~PreparationThread()
{
    if (thread.joinable())
    {
        stopping = true;
        signal.release();
        thread.join();
    }
}

void PreparationThread::start()
{
    if (! thread.joinable())
        thread = std::thread ([this] { run(); });
}

void PreparationThread::wake() noexcept
{
    signal.release();
}

void PreparationThread::run()
{
    for (;;)
    {
        signal.acquire();
        if (stopping)
            return;
        job();
    }
}
