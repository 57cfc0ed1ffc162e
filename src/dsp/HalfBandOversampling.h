#pragma once

#include <memory>
#include <vector>

namespace DSP
{
// Rate changes by powers of two through cascaded linear-phase half-band
// FIRs (equiripple, designed by JUCE's FilterDesign): images and aliases
// of the band below 0.45 of the lower rate stay 90 dB down, and that band
// is flat. The steep filter sits at the lowest rate, where it is cheapest.
// prepare allocates; process does not, and takes any block split.
class HalfBandStage;

// A whole number of samples' delay, in place, any block size.
class SampleDelay
{
public:
    void prepare (int samples);
    void reset() noexcept;
    int length() const noexcept { return (int) line.size(); }
    void process (float* samples, int count) noexcept;

private:
    std::vector<float> line, leaving;
    size_t position = 0;
};

// How many stages a factor of 2, 4 or 8 needs; 0 for 1.
int stagesFor (int factor);

// Where the first stage's band ends, of the lower rate: 0.45 as usual; 0.49,
// doubling its taps, for a reconstruction that must see what lies close
// under the rate's half, as a true-peak detector must; 0.25, a fifth of the
// taps, for a signal that holds next to nothing above a quarter of it.
enum class BandEdge
{
    usual,
    close,
    quarter
};

// What an upsampler and a downsampler share: the stages, ordered from the
// lowest rate up, a scratch buffer for the middle ones, and a delay at the
// highest rate.
struct HalfBandCascade
{
    HalfBandCascade();
    ~HalfBandCascade();
    HalfBandCascade (HalfBandCascade&&) noexcept;
    HalfBandCascade& operator= (HalfBandCascade&&) noexcept;

    void prepare (int factor, int maxLowFrames, BandEdge edge, int extraDelay);
    void reset() noexcept;
    // In samples of the highest rate, the delay included.
    int latency() const noexcept;

    int rateFactor = 1;
    SampleDelay delay;
    std::vector<std::unique_ptr<HalfBandStage>> stages;
    std::vector<float> between;
};

class Upsampler
{
public:
    Upsampler();
    ~Upsampler();
    Upsampler (Upsampler&&) noexcept;
    Upsampler& operator= (Upsampler&&) noexcept;

    using BandEdge = DSP::BandEdge;

    // `extraDelay` samples at the output's rate are added after the filters,
    // so that signals raised with different band edges stay in line.
    void prepare (int factor, int maxInputFrames, BandEdge edge = BandEdge::usual, int extraDelay = 0);
    void reset() noexcept;
    // A new extra delay for a prepared upsampler, its filters kept.
    void setExtraDelay (int samples) { cascade.delay.prepare (samples); }

    // How late the output is, in samples of the output's rate, the extra delay included.
    int latency() const noexcept;

    // `frames` input frames in, frames × the factor out. A factor of 1 copies.
    void process (const float* input, int frames, float* output) noexcept;

private:
    HalfBandCascade cascade;
};

class Downsampler
{
public:
    Downsampler();
    ~Downsampler();
    Downsampler (Downsampler&&) noexcept;
    Downsampler& operator= (Downsampler&&) noexcept;

    // `extraDelay` samples at the input's rate are added ahead of the
    // filters, so that a chain's latency can be brought to whole output frames.
    void prepare (int factor, int maxOutputFrames, int extraDelay = 0);
    void reset() noexcept;
    // A new extra delay for a prepared downsampler, its filters kept.
    void setExtraDelay (int samples) { cascade.delay.prepare (samples); }

    // How late the output is, in samples of the input's rate, the extra delay included.
    int latency() const noexcept;

    // `frames` × the factor input samples in, `frames` out. The input is used as scratch.
    void process (float* input, int frames, float* output) noexcept;

private:
    HalfBandCascade cascade;
};
}
