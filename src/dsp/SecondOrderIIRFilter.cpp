/*
 * Filters each channel with a second-order section that keeps two doubles of state per channel in
 * z1 and z2. The constructor takes the 48 kHz coefficients apart into an angle, a q and three
 * gains, from which prepare builds the active coefficients for its rate. prepare also sizes and
 * clears the state, so it comes before any filtering. process and processInSeries share one
 * arithmetic, written once for a single channel and once for two lanes, and carry the state from
 * block to block.
 */
#include "SecondOrderIIRFilter.h"

#include <algorithm>
#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

SecondOrderIIRFilter::SecondOrderIIRFilter (double b0In, double b1In, double b2In, double a1In, double a2In)
    : b0 (b0In), b1 (b1In), b2 (b2In), a1 (a1In), a2 (a2In),
      activeB0 (b0In), activeB1 (b1In), activeB2 (b2In), activeA1 (a1In), activeA2 (a2In)
{
    // Undoes the formulas in prepare: in terms of its k and h, d is 4k²h and e is 4h, so the root
    // of their ratio is k. Both must be positive, as they are for a stable section.
    const auto d = 1.0 + a1 + a2;
    const auto e = 1.0 - a1 + a2;
    const auto k = std::sqrt (d / e);
    // 2 - 2 × a2 is 4kh / q, so dividing by e leaves k / q, and k over that is q.
    q = k / ((2.0 - 2.0 * a2) / e);
    angle = std::atan (k);
    // The high and low gains are the response at half the sample rate and at zero frequency; the
    // band gain weighs the middle term. A numerator of 1, -2, 1 gives 0 for both band and low.
    prototypeHighGain = (b0 - b1 + b2) / e;
    prototypeBandGain = (b0 - b2) / (1.0 - a2);
    prototypeLowGain = (b0 + b1 + b2) / d;
}

void SecondOrderIIRFilter::prepare (double sampleRate, int channelCount)
{
    numChannels = channelCount;
    z1.assign ((size_t) channelCount, 0.0);
    z2.assign ((size_t) channelCount, 0.0);

    // At the design rate the given coefficients are used as they are, with no rounding from the
    // way through the prototype.
    if (sampleRate == 48000.0)
    {
        activeB0 = b0;
        activeB1 = b1;
        activeB2 = b2;
        activeA1 = a1;
        activeA2 = a2;
        return;
    }

    // The angle is proportional to corner frequency over sample rate, so at 96 kHz it is half of
    // that at 48 kHz. It has to stay below π/2, where the tangent has its pole.
    const auto k = std::tan (angle * 48000.0 / sampleRate);
    // Scales the coefficients so that the leading one of the denominator is 1, which step relies
    // on by leaving it out.
    const auto h = 1.0 / (1.0 + k / q + k * k);
    activeB0 = (prototypeHighGain + k * prototypeBandGain / q + k * k * prototypeLowGain) * h;
    activeB1 = 2.0 * (k * k * prototypeLowGain - prototypeHighGain) * h;
    activeB2 = (prototypeHighGain - k * prototypeBandGain / q + k * k * prototypeLowGain) * h;
    activeA1 = 2.0 * (k * k - 1.0) * h;
    activeA2 = (1.0 - k / q + k * k) * h;
}

namespace
{
// One step of the direct form II section; outputs within ±1e-8 become 0.
struct Section
{
    explicit Section (const SecondOrderIIRFilter& filter)
        : b0 (filter.activeB0), b1 (filter.activeB1), b2 (filter.activeB2), a1 (filter.activeA1), a2 (filter.activeA2)
    {
    }

    double b0, b1, b2, a1, a2;

    float step (float x, double& s1, double& s2) const noexcept
    {
        const auto w = x - a1 * s1 - a2 * s2;
        const auto y = b1 * s1 + b0 * w + b2 * s2;
        // The older value moves first; setting s1 before this would lose it.
        s2 = s1;
        s1 = w;
        return (float) (std::abs (y) <= 1.0e-8 ? 0.0 : y);
    }
};
}

void SecondOrderIIRFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const Section section (*this);
    // Channels beyond the prepared ones have no state and are left untouched.
    const auto channels = std::min (buffer.getNumChannels(), numChannels);
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = section.step (samples[i], z1[(size_t) c], z2[(size_t) c]);
    }
}

#if JUCE_USE_SSE_INTRINSICS
namespace
{
// A section for both channels at once, one in each lane: the same
// arithmetic as Section, with half the instructions.
struct PairedSection
{
    // Reads the state of channels 0 and 1, so the filter must be prepared for at least two.
    PairedSection (const SecondOrderIIRFilter& filter)
        : b0 (_mm_set1_pd (filter.activeB0)), b1 (_mm_set1_pd (filter.activeB1)), b2 (_mm_set1_pd (filter.activeB2)),
          a1 (_mm_set1_pd (filter.activeA1)), a2 (_mm_set1_pd (filter.activeA2)),
          s1 (_mm_setr_pd (filter.z1[0], filter.z1[1])), s2 (_mm_setr_pd (filter.z2[0], filter.z2[1]))
    {
    }

    // Rounded to float, as Section's result is.
    __m128d step (__m128d x) noexcept
    {
        // The operations keep the order of Section's, so that both round alike.
        const auto w = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (a1, s1)), _mm_mul_pd (a2, s2));
        const auto y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (b1, s1), _mm_mul_pd (b0, w)), _mm_mul_pd (b2, s2));
        s2 = s1;
        s1 = w;
        // -0.0 has only the sign bit set, so clearing that bit gives the absolute value.
        const auto magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), y);
        const auto tiny = _mm_cmple_pd (magnitude, _mm_set1_pd (1.0e-8));
        // Lanes marked tiny have all mask bits set and become 0.
        return _mm_cvtps_pd (_mm_cvtpd_ps (_mm_andnot_pd (tiny, y)));
    }

    // The section works on its own copy of the state, so without this the next block would start
    // from the old one.
    void keepState (SecondOrderIIRFilter& filter) const noexcept
    {
        _mm_storel_pd (&filter.z1[0], s1);
        _mm_storeh_pd (&filter.z1[1], s1);
        _mm_storel_pd (&filter.z2[0], s2);
        _mm_storeh_pd (&filter.z2[1], s2);
    }

    __m128d b0, b1, b2, a1, a2, s1, s2;
};
}
#endif

void SecondOrderIIRFilter::processInSeries (SecondOrderIIRFilter& first, SecondOrderIIRFilter& second, juce::AudioBuffer<float>& buffer) noexcept
{
#if JUCE_USE_SSE_INTRINSICS
    // Both lanes need a channel in the buffer and in each filter; other layouts take the scalar
    // path below.
    if (buffer.getNumChannels() == 2 && first.numChannels == 2 && second.numChannels == 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        PairedSection firstSection (first), secondSection (second);
        const auto through = [left, right] (PairedSection& section, int i)
        {
            // The result is already rounded to float, so this conversion loses nothing.
            const auto output = _mm_cvtpd_ps (section.step (_mm_setr_pd (left[i], right[i])));
            _mm_store_ss (left + i, output);
            // The shuffle brings the second lane down to where the store reads.
            _mm_store_ss (right + i, _mm_shuffle_ps (output, output, 1));
        };
        // One section over the whole buffer, then the other: fed straight
        // from the first, the second held up the processor's queue while it
        // waited for its input.
        for (auto* section : { &firstSection, &secondSection })
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                through (*section, i);
        firstSection.keepState (first);
        secondSection.keepState (second);
        return;
    }
#endif
    // Sample by sample through both sections: the second's work on one
    // sample overlaps the first's on the next.
    const Section firstSection (first), secondSection (second);
    const auto channels = std::min ({ buffer.getNumChannels(), first.numChannels, second.numChannels });
    for (int c = 0; c < channels; ++c)
    {
        const auto lane = (size_t) c;
        auto* samples = buffer.getWritePointer (c);
        // Local copies for the length of the loop, written back after it.
        auto firstS1 = first.z1[lane], firstS2 = first.z2[lane], secondS1 = second.z1[lane], secondS2 = second.z2[lane];
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = secondSection.step (firstSection.step (samples[i], firstS1, firstS2), secondS1, secondS2);
        first.z1[lane] = firstS1;
        first.z2[lane] = firstS2;
        second.z1[lane] = secondS1;
        second.z2[lane] = secondS2;
    }
}
