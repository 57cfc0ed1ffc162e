#pragma once

#include "RealTransforms.h"

#include <array>
#include <complex>
#include <vector>

namespace DSP
{
// FIRs of one length run on the same input by overlap-save: one forward
// transform per hop of `hop` samples, one inverse per filter, each of
// length + hop points. Much cheaper than direct convolution for long
// filters, and cheaper per sample the longer the hop; it works hop by hop,
// so it suits offline blocks, not the realtime chain. prepare allocates;
// processHop does not.
template <size_t filterCount>
class FFTGroupConvolver
{
public:
    void prepare (int length, int hop);

    int hopLength() const noexcept { return hop; }

    // Taps in window order: tap i weighs the input length - 1 - i samples back.
    void setTaps (const std::array<const float*, filterCount>& taps);

    // `window` holds length + hop inputs, oldest first. Writes each
    // filter's outputs for the newest `hop` inputs.
    void processHop (const float* window, const std::array<float*, filterCount>& outputs) noexcept;

private:
    int length = 0, hop = 0;
    RealTransforms transforms;
    std::array<std::vector<std::complex<float>>, filterCount> filterSpectra;
};
}
