#pragma once

#include <array>
#include <atomic>
#include <memory>

// Passes objects made on one thread to the audio thread without a lock. The
// newest offer replaces one not yet taken; the audio thread takes it at the
// start of a block and gives back what it no longer needs, which the offering
// thread frees at its next offer or at the end. The audio thread never
// allocates, frees or waits here.
template <typename T>
class HandOver
{
public:
    HandOver() = default;
    ~HandOver()
    {
        delete pending.load();
        for (auto& slot : returned)
            delete slot.load();
    }

    // Offering thread: the offer not yet taken, if any, taken back.
    std::unique_ptr<T> withdraw() { return std::unique_ptr<T> (pending.exchange (nullptr)); }

    // Offering thread: frees what came back, then offers `next` in place of
    // any offer not yet taken.
    void offer (std::unique_ptr<T> next)
    {
        for (auto& slot : returned)
            delete slot.exchange (nullptr);
        delete pending.exchange (next.release());
    }

    // Audio thread: lets `use` apply the newest offer, if there is one, and
    // gives the offer back afterwards. Between two offers at most two come
    // back (one may still be on its way when an offer frees the slots), so a
    // slot is always free.
    template <typename Use>
    void takeNewest (Use&& use) noexcept
    {
        for (auto& slot : returned)
        {
            if (slot.load (std::memory_order_acquire) != nullptr)
                continue;
            if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            {
                use (*next);
                slot.store (next, std::memory_order_release);
            }
            return;
        }
    }

    HandOver (const HandOver&) = delete;
    HandOver& operator= (const HandOver&) = delete;

private:
    std::atomic<T*> pending { nullptr };
    std::array<std::atomic<T*>, 2> returned {};
};
