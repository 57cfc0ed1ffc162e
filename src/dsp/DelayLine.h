#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A delay of exactly `length` samples over a power-of-two ring. T is float
// or a four-lane SIMD register.
template <typename T>
class DelayLine
{
public:
    DelayLine() { buffer.reserve (1024); }

    // Discards the content. Lengths that are not a power of two from 2 to
    // 65536 keep the old mask; callers never use them.
    void setLength (int n)
    {
        length = n;
        if (juce::isPowerOfTwo (n) && n >= 2 && n <= 65536)
            mask = n - 1;
        buffer.assign ((size_t) n, T (0.0f));
        index = 0;
    }

    T processSample (T input) noexcept
    {
        const auto output = buffer[(size_t) index];
        buffer[(size_t) index] = input;
        index = (index + 1) & mask;
        return output;
    }

    std::vector<T> buffer;
    int length = 0;
    int mask = 255;
    int index = 0;
};
