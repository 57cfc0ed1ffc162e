#include "MidSideCorrection.h"

#include "dsp/FFTGroupConvolver.h"
#include "dsp/FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// About a third of a second: a few hertz of resolution, enough to follow
// a third-octave curve in the bass.
int lengthFor (double rate)
{
    int length = 1 << 14;
    while (length < rate * 0.3)
        length *= 2;
    return length;
}

// The impulse response of a zero-phase filter with the curve's gains,
// moved to the middle of `length` taps and windowed (Blackman) so that it
// ends smoothly.
std::vector<float> linearPhaseTaps (const std::vector<double>& curveDb, double rate, int length)
{
    const auto bins = length / 2 + 1;
    std::vector<std::complex<float>> response ((size_t) bins);
    for (int k = 0; k < bins; ++k)
        response[(size_t) k] = (float) (std::pow (10.0, CorrectionCurve::gainDbAt (curveDb, k * rate / length) / 20.0) / length);

    std::vector<float> zeroPhase ((size_t) length);
    {
        const std::lock_guard<std::mutex> hold (DSP::fftwPlannerLock());
        auto* plan = fftwf_plan_dft_c2r_1d (length, reinterpret_cast<fftwf_complex*> (response.data()), zeroPhase.data(), FFTW_ESTIMATE);
        fftwf_execute (plan);
        fftwf_destroy_plan (plan);
    }

    const auto centre = length / 2;
    std::vector<float> taps ((size_t) length, 0.0f);
    for (int n = 1; n < length; ++n)
    {
        const auto offset = n - centre;
        const auto phase = 2.0 * M_PI * offset / length;
        const auto window = 0.42 + 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
        taps[(size_t) n] = (float) (zeroPhase[(size_t) ((offset + length) % length)] * window);
    }
    return taps;
}
}

MidSideCorrection::MidSideCorrection (const CorrectionCurve& curve, double sampleRate)
    : length (lengthFor (sampleRate)), midTaps (linearPhaseTaps (curve.midDb, sampleRate, length)),
      sideTaps (linearPhaseTaps (curve.sideDb, sampleRate, length))
{
}

bool MidSideCorrection::apply (float* left, float* right, int start, int end, const std::function<bool (float)>& progress) const
{
    // The convolver wants its taps newest-weight last: the impulse reversed.
    std::vector<float> midWindowOrder (midTaps.rbegin(), midTaps.rend()), sideWindowOrder (sideTaps.rbegin(), sideTaps.rend());
    DSP::FFTGroupConvolver<1> midFilter, sideFilter;
    midFilter.prepare (length, length);
    sideFilter.prepare (length, length);
    midFilter.setTaps ({ midWindowOrder.data() });
    sideFilter.setTaps ({ sideWindowOrder.data() });

    // Each hop reads `length` new frames behind the last `length`; its
    // outputs are `delay` frames late, so they land on frames already read.
    const auto delay = length / 2;
    std::vector<float> midWindow ((size_t) length * 2, 0.0f), sideWindow ((size_t) length * 2, 0.0f);
    std::vector<float> mid ((size_t) length), side ((size_t) length);
    for (auto hopStart = start; hopStart - delay < end; hopStart += length)
    {
        std::copy (midWindow.begin() + length, midWindow.end(), midWindow.begin());
        std::copy (sideWindow.begin() + length, sideWindow.end(), sideWindow.begin());
        const auto present = std::clamp (end - hopStart, 0, length);
        for (int i = 0; i < present; ++i)
        {
            const auto l = left[hopStart + i], r = right[hopStart + i];
            midWindow[(size_t) (length + i)] = 0.5f * (l + r);
            sideWindow[(size_t) (length + i)] = 0.5f * (l - r);
        }
        std::fill (midWindow.begin() + length + present, midWindow.end(), 0.0f);
        std::fill (sideWindow.begin() + length + present, sideWindow.end(), 0.0f);

        midFilter.processHop (midWindow.data(), { mid.data() });
        sideFilter.processHop (sideWindow.data(), { side.data() });

        const auto firstFrame = std::max (start, hopStart - delay);
        const auto endFrame = std::min (end, hopStart + length - delay);
        for (auto frame = firstFrame; frame < endFrame; ++frame)
        {
            const auto i = (size_t) (frame - (hopStart - delay));
            left[frame] = mid[i] + side[i];
            right[frame] = mid[i] - side[i];
        }
        if (! progress ((float) std::min (1.0, (double) (hopStart + length - start) / std::max (1, end - start))))
            return false;
    }
    return true;
}
