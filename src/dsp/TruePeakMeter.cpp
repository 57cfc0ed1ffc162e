#include "TruePeakMeter.h"

#include <algorithm>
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
}

TruePeakMeter::TruePeakMeter (double sampleRate)
    : phaseStep (sampleRate < 88200.0 ? 1 : sampleRate < 176400.0 ? 2 : 0)
{
}

// Each phase's output for the window ending at `newest`: tap j meets the
// sample j places back.
float TruePeakMeter::interpolatedPeak (const std::array<float, 2 * taps>& samples, int newest) const noexcept
{
    float result = 0.0f;
    const auto* window = samples.data() + newest + taps; // window[-j] is the sample j places back
    for (int phase = 0; phaseStep > 0 && phase < 4; phase += phaseStep)
    {
        float sum = 0.0f;
        for (int j = 0; j < taps; ++j)
            sum += phases[phase][j] * window[-j];
        result = std::max (result, std::abs (sum));
    }
    return result;
}

void TruePeakMeter::process (const float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        highest = std::max (highest, std::abs (samples[i]));
        position = (position + 1) % taps;
        history[(size_t) position] = history[(size_t) (position + taps)] = samples[i];
        highest = std::max (highest, interpolatedPeak (history, position));
    }
}

float TruePeakMeter::peak() const noexcept
{
    // The filter still rings over the last samples: flush it with silence.
    auto flushed = history;
    auto newest = position;
    auto result = highest;
    for (int i = 0; i < taps - 1; ++i)
    {
        newest = (newest + 1) % taps;
        flushed[(size_t) newest] = flushed[(size_t) (newest + taps)] = 0.0f;
        result = std::max (result, interpolatedPeak (flushed, newest));
    }
    return result;
}

float truePeakOf (const float* samples, int numSamples, double sampleRate) noexcept
{
    TruePeakMeter meter (sampleRate);
    meter.process (samples, numSamples);
    return meter.peak();
}
