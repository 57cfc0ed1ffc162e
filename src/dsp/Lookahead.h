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
}
