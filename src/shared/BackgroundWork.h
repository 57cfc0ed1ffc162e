#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// Work on a thread of its own whose result the message thread picks up
// when it polls, so that no screen waits for it. Starting again, forget()
// or destruction stops and joins the work under way; its result is dropped.
// requestStop() asks it to stop without waiting: its result, stopped or
// finished first, still comes.
template <typename Result>
class BackgroundWork
{
public:
    using Work = std::function<std::optional<Result> (const std::atomic<bool>& stopRequested)>;

    BackgroundWork() = default;
    ~BackgroundWork() { forget(); }
    BackgroundWork (const BackgroundWork&) = delete;
    BackgroundWork& operator= (const BackgroundWork&) = delete;

    void start (Work work)
    {
        forget();
        stopRequested = false;
        worker = std::thread ([this, work = std::move (work)]
        {
            auto done = work (stopRequested);
            const std::lock_guard<std::mutex> lock (resultLock);
            result = std::move (done);
        });
    }

    void forget()
    {
        stopRequested = true;
        if (worker.joinable())
            worker.join();
        const std::lock_guard<std::mutex> lock (resultLock);
        result.reset();
    }

    void requestStop() { stopRequested = true; }

    // The result of finished work, given once; nothing before.
    std::optional<Result> takeResult()
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        return std::exchange (result, std::nullopt);
    }

private:
    std::thread worker;
    std::atomic<bool> stopRequested { false };
    std::mutex resultLock;
    std::optional<Result> result;
};
