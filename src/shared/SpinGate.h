#pragma once

#include <atomic>
#include <thread>

// A light lock between the audio thread and the message thread: held only for
// short, allocation-free work, so waiting means yielding, never sleeping.
class SpinGate
{
public:
    void enter() noexcept
    {
        for (int expected = 0; ! state.compare_exchange_weak (expected, 1, std::memory_order_acquire); expected = 0)
            std::this_thread::yield();
    }

    // One attempt, for the audio thread: false when somebody holds the gate.
    bool tryEnter() noexcept
    {
        int expected = 0;
        return state.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }

    void leave() noexcept { state.store (0, std::memory_order_release); }

    bool isFree() const noexcept { return state.load (std::memory_order_acquire) == 0; }

    // Yields until nobody holds the gate, without taking it.
    void waitUntilFree() const noexcept
    {
        while (! isFree())
            std::this_thread::yield();
    }

    class Scope
    {
    public:
        explicit Scope (SpinGate& g) noexcept : gate (g) { gate.enter(); }
        ~Scope() { gate.leave(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        SpinGate& gate;
    };

private:
    std::atomic<int> state { 0 };
};
