/*
 * Runs a step's two halves at once: half 0 on the caller's thread, half 1 on a thread kept for the
 * object's lifetime. The pending pointer, guarded by the lock, is both the order and the receipt,
 * since the worker clears it when done.
 */
#include "ParallelPair.h"

ParallelPair::ParallelPair() : second ([this] { serveSecondStep(); })
{
}

ParallelPair::~ParallelPair()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        quitting = true;
    }
    changed.notify_all();
    second.join();
}

void ParallelPair::run (const std::function<void (int half)>& step)
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        pending = &step;
        secondFailure = nullptr;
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

    std::unique_lock<std::mutex> hold (lock);
    // Waiting comes before any rethrow: the worker still uses the caller's step through a pointer,
    // which must not outlive this call.
    changed.wait (hold, [this] { return pending == nullptr; });
    if (firstFailure != nullptr)
        std::rethrow_exception (firstFailure);
    if (secondFailure != nullptr)
        std::rethrow_exception (secondFailure);
}

void ParallelPair::serveSecondStep()
{
    std::unique_lock<std::mutex> hold (lock);
    for (;;)
    {
        changed.wait (hold, [this] { return pending != nullptr || quitting; });
        if (quitting)
            return;

        hold.unlock();
        try
        {
            (*pending) (1);
        }
        catch (...)
        {
            secondFailure = std::current_exception();
        }
        hold.lock();
        pending = nullptr;
        changed.notify_all();
    }
}
