#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs a step twice at once, as step (0) on the calling thread and step (1)
// on one thread kept for the object's life, so a job does not start a
// thread for every block: the two channels of a block, or two measurements
// of one. A failure on either side (memory running out) reaches the caller
// once both have ended. Steps come every fraction of a millisecond, so each
// side spins a bounded number of times for the other before it sleeps on a
// condition (a futex): waking a sleeping thread took 25 µs a step, but on a
// busy machine a longer spin takes the core another thread needed.
class ParallelPair
{
public:
    ParallelPair();
    ~ParallelPair();

    void run (const std::function<void (int half)>& step);

    ParallelPair (const ParallelPair&) = delete;
    ParallelPair& operator= (const ParallelPair&) = delete;

private:
    void serveSecondStep();
    static constexpr int spinsBeforeSleeping = 200;

    // Until `done` holds: spinning at first, then asleep until told.
    template <typename Condition>
    void waitFor (const Condition& done);

    std::mutex lock;
    std::condition_variable changed;
    std::atomic<const std::function<void (int)>*> pending { nullptr };
    std::exception_ptr secondFailure;
    std::atomic<bool> quitting { false };
    std::thread second;
};
