/*
 * Converts blocks of float samples to 32-bit integers and passes them to an audio writer.
 * writeBlock hands a floating-point writer the buffer as it is; for other writers each channel
 * goes through floatsToIntegers into its own vector. That conversion takes two samples at a time
 * and falls back to integerOf for unusual pairs and an odd last sample, so both ways must give the
 * same results.
 */
#include "IntegerSamples.h"

#include <emmintrin.h>

#include <limits>

namespace
{
int integerOf (float sample) noexcept
{
    // Double, because a float cannot hold 2147483647 exactly. A sample of 0.5 gives 1073741823.5,
    // which rounds to the even 1073741824.
    const double value = sample;
    if (value <= -1.0)
        return std::numeric_limits<int>::min();
    if (value >= 1.0)
        return std::numeric_limits<int>::max();
    return juce::roundToInt (std::numeric_limits<int>::max() * value);
}
}

void floatsToIntegers (const float* samples, int* integers, int count) noexcept
{
    const auto scale = _mm_set1_pd ((double) std::numeric_limits<int>::max());
    const auto lowest = _mm_set1_pd (-1.0), highest = _mm_set1_pd (1.0);
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        // Loads exactly eight bytes, so nothing beyond the pair is read, and needs no alignment.
        const auto pair = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i_u*) (samples + i))));
        // Out of range or NaN: the rare pair goes the scalar way.
        const auto unusual = _mm_or_pd (_mm_or_pd (_mm_cmple_pd (pair, lowest), _mm_cmpge_pd (pair, highest)), _mm_cmpunord_pd (pair, pair));
        // Without this branch the vector conversion would turn a value too large for an int, such
        // as 1.5 times the scale, into the most negative integer.
        if (_mm_movemask_pd (unusual) != 0)
        {
            integers[i] = integerOf (samples[i]);
            integers[i + 1] = integerOf (samples[i + 1]);
            continue;
        }
        _mm_storel_epi64 ((__m128i_u*) (integers + i), _mm_cvtpd_epi32 (_mm_mul_pd (pair, scale)));
    }
    for (; i < count; ++i)
        integers[i] = integerOf (samples[i]);
}

bool writeBlock (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& block, int frames, std::vector<std::vector<int>>& room)
{
    if (writer.isFloatingPoint())
        return writer.writeFromAudioSampleBuffer (block, 0, frames);
    const auto channels = block.getNumChannels();
    room.resize ((size_t) channels);
    // The extra last entry stays null and ends the list for the writer.
    std::vector<const int*> pointers ((size_t) channels + 1, nullptr);
    for (int c = 0; c < channels; ++c)
    {
        auto& integers = room[(size_t) c];
        // At least one element, so that data() is not null for an empty block and does not end the
        // list early.
        integers.resize ((size_t) std::max (frames, 1));
        floatsToIntegers (block.getReadPointer (c), integers.data(), frames);
        pointers[(size_t) c] = integers.data();
    }
    return writer.write (pointers.data(), frames);
}
