#include "FFTGroupConvolver.h"

#include <algorithm>

namespace DSP
{
template <size_t filterCount>
void FFTGroupConvolver<filterCount>::prepare (int newLength, int newHop)
{
    length = newLength;
    hop = newHop;
    transforms.prepare (length + hop);
    for (auto& spectrum : filterSpectra)
        spectrum.assign ((size_t) transforms.bins(), {});
}

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::setTaps (const std::array<const float*, filterCount>& taps)
{
    const auto size = length + hop;
    for (size_t f = 0; f < taps.size(); ++f)
    {
        // The impulse response is the window order reversed, zero-padded;
        // the transforms do not normalise, so the 1 / size goes in here.
        std::fill (transforms.time, transforms.time + size, 0.0f);
        for (int j = 0; j < length; ++j)
            transforms.time[j] = taps[f][length - 1 - j] / (float) size;
        transforms.forward();
        std::copy (transforms.spectrum, transforms.spectrum + transforms.bins(), filterSpectra[f].begin());
    }
}

template <size_t filterCount>
void FFTGroupConvolver<filterCount>::processHop (const float* window, const std::array<float*, filterCount>& outputs) noexcept
{
    std::copy (window, window + length + hop, transforms.time);
    transforms.forward();

    for (size_t f = 0; f < outputs.size(); ++f)
    {
        // Written out: std::complex's operator* checks for NaNs on every bin.
        const auto* filter = filterSpectra[f].data();
        for (int k = 0; k < transforms.bins(); ++k)
        {
            const auto x = transforms.spectrum[k], h = filter[k];
            transforms.product[k] = { x.real() * h.real() - x.imag() * h.imag(), x.real() * h.imag() + x.imag() * h.real() };
        }
        transforms.inverse();
        // The first `length` outputs wrap around; the rest are the linear
        // convolution.
        std::copy (transforms.time + length, transforms.time + length + hop, outputs[f]);
    }
}

template class FFTGroupConvolver<1>;
template class FFTGroupConvolver<3>;
}
