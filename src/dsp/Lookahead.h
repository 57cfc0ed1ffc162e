#pragma once

#include <algorithm>
#include <vector>

namespace DSP
{
// Empties the ring for a new length; allocates only when it grows.
template <typename T>
void clearLookahead (std::vector<T>& ring, int& writeIndex, int length)
{
    ring.assign ((size_t) std::max (0, length), T (0));
    writeIndex = 0;
}

// The delay pushThroughLookahead gives a ring of `length` slots.
inline int lookaheadDelay (int length) noexcept
{
    return length < 1 ? 0 : std::max (1, length - 1);
}

// Stores x in a lookahead ring of `length` slots and gives back the sample
// it displaces: a delay of length - 1 samples (one sample when length is 1),
// none when the ring is empty.
template <typename T>
T pushThroughLookahead (T* ring, int& writeIndex, int length, T x) noexcept
{
    if (length < 1)
        return x;

    auto next = writeIndex + 1;
    if (next >= length)
        next = 0;
    const auto delayed = ring[next];
    ring[writeIndex] = x;
    writeIndex = next;
    return delayed;
}

// The last `by` samples of a block brought to its front, the rest moved up
// behind them: as std::rotate, but as whole moves through a small piece of
// the stack, where std::rotate swaps a sample at a time.
template <typename T>
void rotateRight (T* block, int frames, int by) noexcept
{
    constexpr int piece = 256;
    T held[piece];
    for (int left = by; left > 0;)
    {
        const auto step = std::min (left, piece);
        std::copy (block + frames - step, block + frames, held);
        std::copy_backward (block, block + frames - step, block + frames);
        std::copy (held, held + step, block);
        left -= step;
    }
}

// pushThroughLookahead over a block, in place, as whole moves rather than a
// sample at a time. The ring is first turned so that its oldest sample
// comes first, which pushThroughLookahead reads as the same ring.
template <typename T>
void delayBlockThroughLookahead (T* ring, int& writeIndex, int length, T* signal, int frames) noexcept
{
    if (length < 1 || frames < 1)
        return;
    std::rotate (ring, ring + (writeIndex + 1) % length, ring + length);
    writeIndex = length - 1;
    const auto delay = lookaheadDelay (length);
    if (frames >= delay)
    {
        std::swap_ranges (ring, ring + delay, signal + frames - delay);
        rotateRight (signal, frames, delay);
    }
    else
    {
        std::swap_ranges (ring, ring + frames, signal);
        std::rotate (ring, ring + frames, ring + delay);
    }
}
}
