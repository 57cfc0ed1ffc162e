/*
 * Runs one function on a new thread while the calling thread wakes at intervals to call another,
 * and returns once the first is done and its thread joined.
 */
#include "WatchedWork.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

bool runWatched (const std::function<void()>& work, const std::function<void()>& watch)
{
    std::mutex lock;
    std::condition_variable ended;
    auto finished = false;
    std::thread worker;
    try
    {
        worker = std::thread ([&]
                              {
                                  work();
                                  const std::lock_guard<std::mutex> hold (lock);
                                  finished = true;
                                  ended.notify_all();
                              });
    }
    catch (const std::system_error&)
    {
        // Only a failed thread start lands here: an exception from `work` would be raised on the
        // worker and end the process.
        return false;
    }

    // The predicate also catches an end that came while `watch` ran, when nobody was waiting for
    // the notification.
    for (std::unique_lock<std::mutex> hold (lock); ! ended.wait_for (hold, std::chrono::milliseconds (50), [&] { return finished; });)
    {
        hold.unlock();
        watch();
        hold.lock();
    }
    worker.join();
    return true;
}
