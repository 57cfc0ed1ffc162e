/*
 * Hands a step to the kept thread through `pending`: run() stores the step's address, does half 0
 * itself, then waits until the thread has done half 1 and set `pending` back to null. That wait
 * keeps the caller's function alive while it is used and lets run() read `secondFailure` without
 * the lock. There is one slot, so calls to run() must not overlap.
 */
#include "ParallelPair.h"

#include <immintrin.h>

ParallelPair::ParallelPair() : second ([this] { serveSecondStep(); })
{
}

ParallelPair::~ParallelPair()
{
    {
        // Set under the lock, so that the thread cannot test its condition, miss the notice and
        // then sleep for good.
        const std::lock_guard<std::mutex> hold (lock);
        quitting = true;
    }
    changed.notify_all();
    second.join();
}

template <typename Condition>
void ParallelPair::waitFor (const Condition& done)
{
    // A few microseconds of spinning, counted rather than timed: reading a
    // clock in the loop cost a quarter of a busy machine's time.
    for (int spin = 0; spin < spinsBeforeSleeping; ++spin)
    {
        if (done())
            return;
        _mm_pause();
    }
    std::unique_lock<std::mutex> hold (lock);
    changed.wait (hold, done);
}

void ParallelPair::run (const std::function<void (int half)>& step)
{
    secondFailure = nullptr;
    {
        const std::lock_guard<std::mutex> hold (lock);
        pending = &step;
    }
    changed.notify_all();

    std::exception_ptr firstFailure;
    try
    {
        step (0);
    }
    catch (...)
    {
        firstFailure = std::current_exception();
    }

    waitFor ([this] { return pending.load() == nullptr; });
    // When both halves throw, half 0's failure is the one passed on.
    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);
    if (secondFailure != nullptr)
        std::rethrow_exception (secondFailure);
}

void ParallelPair::serveSecondStep()
{
    for (;;)
    {
        waitFor ([this] { return pending.load() != nullptr || quitting.load(); });
        if (quitting)
            return;

        try
        {
            (*pending.load()) (1);
        }
        catch (...)
        {
            secondFailure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> hold (lock);
            pending = nullptr;
        }
        changed.notify_all();
    }
}
