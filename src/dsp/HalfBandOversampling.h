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

// How many stages a factor of 2, 4 or 8 needs; 0 for 1.
int stagesFor (int factor);

class Upsampler
{
public:
    Upsampler();
    ~Upsampler();
    Upsampler (Upsampler&&) noexcept;
    Upsampler& operator= (Upsampler&&) noexcept;

    // A band edge of 0.49 of the rate rather than 0.45 doubles the first
    // stage's taps: for a reconstruction that must see what lies close under
    // the rate's half, as a true-peak detector must.
    enum class BandEdge
    {
        usual,
        close
    };

    void prepare (int factor, int maxInputFrames, BandEdge edge = BandEdge::usual);
    void reset() noexcept;

    int factor() const noexcept { return rateFactor; }
    // How late the output is, in samples of the output's rate.
    int latency() const noexcept;

    // `frames` input frames in, frames × factor() out. A factor of 1 copies.
    void process (const float* input, int frames, float* output) noexcept;

private:
    int rateFactor = 1;
    std::vector<std::unique_ptr<HalfBandStage>> stages;
    std::vector<float> between; // the middle stages' output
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

    int factor() const noexcept { return rateFactor; }
    // How late the output is, in samples of the input's rate, the extra delay included.
    int latency() const noexcept;

    // `frames` × factor() input samples in, `frames` out. The input is used as scratch.
    void process (float* input, int frames, float* output) noexcept;

private:
    int rateFactor = 1;
    int delay = 0;
    std::vector<float> delayLine;
    std::vector<std::unique_ptr<HalfBandStage>> stages;
    std::vector<float> between;
};
}
