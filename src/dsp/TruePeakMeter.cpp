#include "TruePeakMeter.h"

#include "Lanes.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// ITU-R BS.1770-4 Annex 2: the four phases of the 4× interpolation filter.
constexpr float phases[4][12] = {
    { 0.0017089843750f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
      0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f },
    { -0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
      0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f },
    { -0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
      0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f },
    { -0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
      0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.0017089843750f },
};

// The largest of values that are never negative: two registers of running
// maxima, since one would wait on itself at every step.
float largestOf (const float* values, int count) noexcept
{
    using namespace DSP;
    FloatLanes first {}, second {};
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        first = largerOf (first, lanesAt (values + i));
        second = largerOf (second, lanesAt (values + i + 4));
    }
    first = largerOf (first, second);
    auto largest = std::max ({ first[0], first[1], first[2], first[3] });
    for (; i < count; ++i)
        largest = std::max (largest, values[i]);
    return largest;
}
}

TruePeakMeter::TruePeakMeter (double sampleRate)
    : phaseStep (sampleRate < 88200.0 ? 1 : sampleRate < 176400.0 ? 2 : 0)
{
}

// Each phase as a whole-block FIR (tap j meets the sample j places back),
// summed tap by tap for each output in turn: the compiler vectorises it
// across outputs with the sums held in registers, eight at once where the
// processor has AVX2 (the same sums, in the same order). Each output's
// magnitude joins its sample's running maximum at once, so the block is
// searched for its largest value only once. Nothing here calls out: the
// AVX2 form then ends by marking the vector registers' upper halves unused,
// which a call from inside it had not, and SSE code after it, even on
// another thread, had run at half speed.
VELMORA_AVX2_CLONES
void TruePeakMeter::interpolate (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        largestAt[(size_t) i] = std::abs (samples[i]);
    for (int phase = 0; phaseStep > 0 && phase < 4; phase += phaseStep)
    {
        const auto& coefficients = phases[phase];
        for (int i = 0; i < numSamples; ++i)
        {
            auto sum = 0.0f;
            for (int j = 0; j < taps; ++j)
                sum += coefficients[j] * window[(size_t) (taps - 1 + i - j)];
            largestAt[(size_t) i] = std::max (largestAt[(size_t) i], std::abs (sum));
        }
    }
}

void TruePeakMeter::processBlock (const float* samples, int numSamples) noexcept
{
    std::copy (samples, samples + numSamples, window.begin() + taps - 1);
    interpolate (samples, numSamples);
    highest = std::max (highest, largestOf (largestAt.data(), numSamples));
    std::copy (window.begin() + numSamples, window.begin() + numSamples + taps - 1, window.begin());
}

void TruePeakMeter::process (const float* samples, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += blockSize)
        processBlock (samples + start, std::min (blockSize, numSamples - start));
}

float TruePeakMeter::peak() const noexcept
{
    // The filter still rings over the last samples: flush a copy with silence.
    auto flushed = *this;
    const std::array<float, taps - 1> silence {};
    flushed.process (silence.data(), (int) silence.size());
    return flushed.highest;
}

float truePeakOf (const float* samples, int numSamples, double sampleRate) noexcept
{
    TruePeakMeter meter (sampleRate);
    meter.process (samples, numSamples);
    return meter.peak();
}
