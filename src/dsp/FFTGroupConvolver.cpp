#include "FFTGroupConvolver.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>

namespace DSP
{
namespace
{
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
}

FFTGroupConvolver::~FFTGroupConvolver()
{
    release();
}

void FFTGroupConvolver::release()
{
    const std::lock_guard<std::mutex> hold (plannerLock());
    if (forward != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (forward));
    if (inverse != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (inverse));
    fftwf_free (timeBuffer);
    fftwf_free (inputSpectrum);
    fftwf_free (productSpectrum);
    forward = inverse = nullptr;
    timeBuffer = nullptr;
    inputSpectrum = productSpectrum = nullptr;
}

void FFTGroupConvolver::prepare (int newLength)
{
    release();
    length = newLength;
    const auto size = 2 * length;
    bins = size / 2 + 1;

    const std::lock_guard<std::mutex> hold (plannerLock());
    timeBuffer = fftwf_alloc_real ((size_t) size);
    inputSpectrum = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) bins));
    productSpectrum = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) bins));
    forward = fftwf_plan_dft_r2c_1d (size, timeBuffer, reinterpret_cast<fftwf_complex*> (inputSpectrum), FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d (size, reinterpret_cast<fftwf_complex*> (productSpectrum), timeBuffer, FFTW_ESTIMATE);
    for (auto& spectrum : filterSpectra)
        spectrum.assign ((size_t) bins, {});
}

void FFTGroupConvolver::setTaps (const std::array<const float*, 3>& taps)
{
    const auto size = 2 * length;
    for (size_t f = 0; f < taps.size(); ++f)
    {
        // The impulse response is the window order reversed, zero-padded;
        // the transforms do not normalise, so the 1 / size goes in here.
        std::fill (timeBuffer, timeBuffer + size, 0.0f);
        for (int j = 0; j < length; ++j)
            timeBuffer[j] = taps[f][length - 1 - j] / (float) size;
        fftwf_execute (static_cast<fftwf_plan> (forward));
        std::copy (inputSpectrum, inputSpectrum + bins, filterSpectra[f].begin());
    }
}

void FFTGroupConvolver::processHop (const float* window, const std::array<float*, 3>& outputs) noexcept
{
    std::copy (window, window + 2 * length, timeBuffer);
    fftwf_execute (static_cast<fftwf_plan> (forward));

    for (size_t f = 0; f < outputs.size(); ++f)
    {
        // Written out: std::complex's operator* checks for NaNs on every bin.
        const auto* filter = filterSpectra[f].data();
        for (int k = 0; k < bins; ++k)
        {
            const auto x = inputSpectrum[k], h = filter[k];
            productSpectrum[k] = { x.real() * h.real() - x.imag() * h.imag(), x.real() * h.imag() + x.imag() * h.real() };
        }
        fftwf_execute (static_cast<fftwf_plan> (inverse));
        // The first half wraps around; the second is the linear convolution.
        std::copy (timeBuffer + length, timeBuffer + 2 * length, outputs[f]);
    }
}
}
