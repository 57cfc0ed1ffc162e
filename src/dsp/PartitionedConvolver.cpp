/*
 * Convolves one input with several filters through spectra. process writes each input into the
 * second half of a two-hop window while handing out results the last hop left in pendingOutputs.
 * Once the hop is full, transformHop turns the window into one spectrum in a ring, and for each
 * filter sums the products with the partition spectra setTaps stored. prepare sizes everything and
 * must come first. setTaps and transformHop share the buffers of transforms, so they must not
 * overlap in time.
 */
#include "PartitionedConvolver.h"

#include "GroupConvolution.h"

#include <algorithm>

namespace DSP
{
template <size_t filterCount>
void PartitionedConvolver<filterCount>::Spectra::assign (size_t size)
{
    real.assign (size, 0.0f);
    imag.assign (size, 0.0f);
}

template <size_t filterCount>
void PartitionedConvolver<filterCount>::Spectra::store (int slot, int bins, const std::complex<float>* spectrum) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        real[(size_t) (slot * bins + k)] = spectrum[k].real();
        imag[(size_t) (slot * bins + k)] = spectrum[k].imag();
    }
}

template <size_t filterCount>
void PartitionedConvolver<filterCount>::prepare (int newLength, int newPartition)
{
    length = newLength;
    partition = newPartition;
    // For 512 taps at 128 this gives 4 partitions, transforms of 256 samples and 129 bins. A
    // remainder would be dropped, hence the rule that length is a multiple.
    partitions = length / partition;
    transforms.prepare (2 * partition);
    bins = transforms.bins();
    window.assign ((size_t) (2 * partition), 0.0f);
    for (auto& pending : pendingOutputs)
        pending.assign ((size_t) partition, 0.0f);
    inputSpectra.assign ((size_t) (partitions * bins));
    for (auto& filter : filterSpectra)
        filter.assign ((size_t) (partitions * bins));
    sumReal.assign ((size_t) bins, 0.0f);
    sumImag.assign ((size_t) bins, 0.0f);
    filled = 0;
    newest = 0;
}

template <size_t filterCount>
void PartitionedConvolver<filterCount>::setTaps (const std::array<const float*, filterCount>& taps) noexcept
{
    const auto size = 2 * partition;
    for (size_t f = 0; f < taps.size(); ++f)
        for (int p = 0; p < partitions; ++p)
        {
            // Partition p: the impulse response's samples from p × partition on
            // (the window order reversed), zero-padded. The transforms do not
            // normalise, so 1 / size goes in here.
            std::fill (transforms.time, transforms.time + size, 0.0f);
            // The second half stays zero. With 512 taps at 128, p = 1 and j = 0 take tap 383,
            // which weighs the input 128 samples back.
            for (int j = 0; j < partition; ++j)
                transforms.time[j] = taps[f][length - 1 - (p * partition + j)] / (float) size;
            transforms.forward();
            filterSpectra[f].store (p, bins, transforms.spectrum);
        }
}

template <size_t filterCount>
void PartitionedConvolver<filterCount>::process (const float* input, int frames, const std::array<float*, filterCount>& outputs) noexcept
{
    for (int done = 0; done < frames;)
    {
        // Stops at the end of the hop: with a partition of 128 and 100 gathered, 64 frames go as
        // 28, a transform, then 36.
        const auto count = std::min (frames - done, partition - filled);
        // The inputs are taken before the outputs are written, so an output may be the input's own
        // buffer.
        std::copy_n (input + done, count, window.data() + partition + filled);
        for (size_t f = 0; f < outputs.size(); ++f)
            std::copy_n (pendingOutputs[f].data() + filled, count, outputs[f] + done);
        done += count;
        filled += count;
        if (filled == partition)
        {
            transformHop();
            filled = 0;
        }
    }
}

template <size_t filterCount>
void PartitionedConvolver<filterCount>::transformHop() noexcept
{
    std::copy (window.begin(), window.end(), transforms.time);
    // This hop becomes the history of the next, whose inputs overwrite the second half.
    std::copy (window.begin() + partition, window.end(), window.begin());
    transforms.forward();
    newest = newest + 1 == partitions ? 0 : newest + 1;
    inputSpectra.store (newest, bins, transforms.spectrum);

    for (size_t f = 0; f < filterCount; ++f)
    {
        std::fill (sumReal.begin(), sumReal.end(), 0.0f);
        std::fill (sumImag.begin(), sumImag.end(), 0.0f);
        // With 4 partitions and newest at 1, p = 0 to 3 read slots 1, 0, 3 and 2. Slots not
        // reached since prepare hold zeros, which count as silence.
        for (int p = 0; p < partitions; ++p)
        {
            // The spectrum p hops back meets partition p.
            const auto x = (size_t) ((newest - p < 0 ? newest - p + partitions : newest - p) * bins);
            const auto h = (size_t) (p * bins);
            multiplyAccumulateSpectra (inputSpectra.real.data() + x, inputSpectra.imag.data() + x, filterSpectra[f].real.data() + h,
                                       filterSpectra[f].imag.data() + h, sumReal.data(), sumImag.data(), bins);
        }
        // Filled anew for each filter, since FFTW's complex-to-real transform may destroy its
        // input.
        for (int k = 0; k < bins; ++k)
            transforms.product[k] = { sumReal[(size_t) k], sumImag[(size_t) k] };
        transforms.inverse();
        // The first half wraps around; the second is the linear convolution.
        std::copy (transforms.time + partition, transforms.time + 2 * partition, pendingOutputs[f].begin());
    }
}

// The members are defined here rather than in the header, so another filter count needs its own
// line.
template class PartitionedConvolver<3>;
}
