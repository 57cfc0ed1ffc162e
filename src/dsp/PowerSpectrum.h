#pragma once

#include <vector>

namespace DSP
{
// The power of each bin of a Hann-windowed frame, by FFTW. Allocates when
// made; measuring a frame does not.
class PowerSpectrum
{
public:
    explicit PowerSpectrum (int frameSize);
    ~PowerSpectrum();
    PowerSpectrum (const PowerSpectrum&) = delete;
    PowerSpectrum& operator= (const PowerSpectrum&) = delete;

    int size() const noexcept { return frameSize; }

    // Bins 0 to frameSize / 2 of `frame` (frameSize samples).
    const std::vector<float>& of (const float* frame) noexcept;

private:
    int frameSize;
    std::vector<float> window, power;
    float* timeBuffer = nullptr;
    void* spectrum = nullptr;
    void* plan = nullptr;
};
}
