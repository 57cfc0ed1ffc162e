#pragma once

#include "RealTransforms.h"

#include <array>
#include <complex>
#include <vector>

namespace DSP
{
// FIRs of one length run on the same input, sample by sample, by uniformly
// partitioned overlap-save: the filters are cut into partitions of
// `partition` taps, and every `partition` inputs one forward transform
// feeds a delay line of spectra that each filter's partitions weigh, then
// one inverse transform per filter. The outputs are late by one partition;
// for 512 taps at 128 it costs about a fifth of direct convolution.
// prepare allocates; setTaps and process do not, so new taps can be set on
// the audio thread, between two samples, with the history kept.
template <size_t filterCount>
class PartitionedConvolver
{
public:
    // `length` a multiple of `partition`. Starts silent.
    void prepare (int length, int partition);

    // Taps in window order, as for direct convolution: tap i weighs the
    // input length - 1 - i samples back.
    void setTaps (const std::array<const float*, filterCount>& taps) noexcept;

    // Each filter's output for `frames` inputs, `partition` frames late.
    void process (const float* input, int frames, const std::array<float*, filterCount>& outputs) noexcept;

    int latencyFrames() const noexcept { return partition; }

private:
    void transformHop() noexcept;

    int length = 0, partition = 0, partitions = 0, bins = 0;
    int filled = 0; // inputs of the current hop gathered so far
    int newest = 0; // the ring's slot of the newest input spectrum
    std::vector<float> window;                                              // the last hop's inputs, then this one's
    std::array<std::vector<float>, filterCount> pendingOutputs;             // the last hop's outputs
    // Spectra as separate real and imaginary parts, for wide vector units.
    struct Spectra
    {
        std::vector<float> real, imag; // partitions × bins

        void assign (size_t size);
        void store (int slot, int bins, const std::complex<float>* spectrum) noexcept;
    };
    Spectra inputSpectra;                              // a ring
    std::array<Spectra, filterCount> filterSpectra;
    std::vector<float> sumReal, sumImag;
    RealTransforms transforms;
};
}
