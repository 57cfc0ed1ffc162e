#include "FFTGroupConvolver.h"

#include "FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>

namespace DSP
{
template <size_t filterCount>
FFTGroupConvolver<filterCount>::~FFTGroupConvolver()
{
    release();
}

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::release()
{
    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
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

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::prepare (int newLength)
{
    release();
    length = newLength;
    const auto size = 2 * length;
    bins = size / 2 + 1;

    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
    timeBuffer = fftwf_alloc_real ((size_t) size);
    inputSpectrum = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) bins));
    productSpectrum = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) bins));
    forward = fftwf_plan_dft_r2c_1d (size, timeBuffer, reinterpret_cast<fftwf_complex*> (inputSpectrum), FFTW_ESTIMATE);
    inverse = fftwf_plan_dft_c2r_1d (size, reinterpret_cast<fftwf_complex*> (productSpectrum), timeBuffer, FFTW_ESTIMATE);
    for (auto& spectrum : filterSpectra)
        spectrum.assign ((size_t) bins, {});
}

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::setTaps (const std::array<const float*, filterCount>& taps)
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

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::processHop (const float* window, const std::array<float*, filterCount>& outputs) noexcept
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

template class FFTGroupConvolver<1>;
template class FFTGroupConvolver<3>;
}
