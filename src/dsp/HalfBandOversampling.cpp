#include "HalfBandOversampling.h"
#include "Lanes.h"
#include "VectorClones.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cassert>

namespace DSP
{
namespace
{
// Work is done in pieces of this many low-rate frames, small enough to stay in cache.
constexpr int piece = 256;

// The first stage carries the band edge: flat to 0.45 of the low rate, 90 dB
// down from 0.55. Later stages only keep images of that band away, so their
// transitions are wide and their filters short.
double transitionWidth (int stage, BandEdge edge)
{
    if (stage > 0 || edge == BandEdge::quarter)
        return 0.25;
    return edge == BandEdge::close ? 0.02 : 0.05;
}
constexpr double stopbandDb = -90.0;
}

int stagesFor (int factor)
{
    switch (factor)
    {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return 0;
    }
}

// One 2× step of a half-band FIR of 4n + 3 taps: every other tap is zero but
// the centre one (½, at 2n + 1), so one branch of the polyphase pair is a
// plain delay and the other holds the 2n + 2 remaining taps.
class HalfBandStage
{
public:
    HalfBandStage (int index, int maxLowFrames, BandEdge edge)
    {
        const auto design = *juce::dsp::FilterDesign<double>::designFIRLowpassHalfBandEquirippleMethod (
            transitionWidth (index, edge), stopbandDb);
        const auto* taps = design.getRawCoefficients();
        const auto length = (int) design.getFilterOrder() + 1;
        n = (length - 3) / 4;
        for (int j = 0; j <= n; ++j)
            pairTaps.push_back ((float) taps[2 * (size_t) j]);
        history = 2 * n + 1;
        line.assign ((size_t) history + (size_t) std::min (piece, maxLowFrames), 0.0f);
        otherLine.assign ((size_t) n + 1 + (size_t) std::min (piece, maxLowFrames), 0.0f);
        sums.assign ((size_t) std::min (piece, maxLowFrames), 0.0f);
    }

    // In samples of the high rate.
    int latency() const noexcept { return 2 * n + 1; }

    void reset() noexcept
    {
        std::fill (line.begin(), line.end(), 0.0f);
        std::fill (otherLine.begin(), otherLine.end(), 0.0f);
    }

    void up (const float* input, int frames, float* output) noexcept
    {
        for (int done = 0; done < frames; done += piece)
        {
            const auto count = std::min (piece, frames - done);
            std::copy_n (input + done, count, line.data() + history);
            filterBranch (count);
            auto* out = output + 2 * (size_t) done;
            for (size_t k = 0; k < (size_t) count; ++k)
            {
                out[2 * k] = 2.0f * sums[k];
                out[2 * k + 1] = line[(size_t) (history - n) + k];
            }
            std::copy (line.begin() + count, line.begin() + count + history, line.begin());
        }
    }

    void down (const float* input, int frames, float* output) noexcept
    {
        const auto otherHistory = n + 1;
        for (int done = 0; done < frames; done += piece)
        {
            const auto count = std::min (piece, frames - done);
            const auto* in = input + 2 * (size_t) done;
            for (size_t k = 0; k < (size_t) count; ++k)
            {
                line[(size_t) history + k] = in[2 * k];
                otherLine[(size_t) otherHistory + k] = in[2 * k + 1];
            }
            filterBranch (count);
            for (int k = 0; k < count; ++k)
                output[done + k] = sums[(size_t) k] + 0.5f * otherLine[(size_t) k];
            std::copy (line.begin() + count, line.begin() + count + history, line.begin());
            std::copy (otherLine.begin() + count, otherLine.begin() + count + otherHistory, otherLine.begin());
        }
    }

private:
    // sums[k] = Σ branch[j] · line[history + k − j]. The branch is
    // symmetric, so each pair of taps alike takes one product of the sum of
    // its two samples, summed in the order of j: thirty-two outputs at a
    // time, held in four registers of eight over all the pairs (AVX2 ones
    // where the processor has them; the same sums). Four sums in flight
    // keep the adder busy while each waits on its last. They are vectors of
    // their own, not an array: the array was cleared in memory for every
    // block, which cost the short filters as much as their sums.
    VELMORA_AVX2_CLONES
    void filterBranch (int count) noexcept
    {
        const auto pairs = pairTaps.size();
        const auto last = 2 * n + 1;
        const auto* newest = line.data() + history;
        int k = 0;
        for (; k + 32 <= count; k += 32)
        {
            EightLanes first {}, second {}, third {}, fourth {};
            const auto* near = newest + k;
            const auto* far = newest + k - last;
            for (size_t j = 0; j < pairs; ++j, --near, ++far)
            {
                const auto tap = pairTaps[j];
                first += tap * (eightAt (near) + eightAt (far));
                second += tap * (eightAt (near + 8) + eightAt (far + 8));
                third += tap * (eightAt (near + 16) + eightAt (far + 16));
                fourth += tap * (eightAt (near + 24) + eightAt (far + 24));
            }
            auto* out = sums.data() + k;
            eightAt (out) = first;
            eightAt (out + 8) = second;
            eightAt (out + 16) = third;
            eightAt (out + 24) = fourth;
        }
        for (; k < count; ++k)
        {
            float sum = 0.0f;
            for (size_t j = 0; j < pairs; ++j)
                sum += pairTaps[j] * (newest[k - (int) j] + newest[k - (last - (int) j)]);
            sums[(size_t) k] = sum;
        }
    }

    int n = 0;
    int history = 0;
    // The first half of the branch's 2n + 2 taps; the second mirrors it.
    std::vector<float> pairTaps;
    std::vector<float> line, otherLine, sums;
};

void SampleDelay::prepare (int samples)
{
    line.assign ((size_t) std::max (0, samples), 0.0f);
    leaving.assign (line.size(), 0.0f);
    position = 0;
}

void SampleDelay::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    position = 0;
}

void SampleDelay::process (float* samples, int count) noexcept
{
    const auto delay = line.size();
    if (delay == 0)
        return;
    if ((size_t) count < delay)
    {
        for (int i = 0; i < count; ++i)
        {
            std::swap (samples[i], line[position]);
            if (++position == delay)
                position = 0;
        }
        return;
    }
    // A block at least as long as the delay moves along whole: the held
    // samples, oldest first, then the block's, less its last `delay`.
    const auto length = (size_t) count;
    std::copy (samples + length - delay, samples + length, leaving.begin());
    std::copy_backward (samples, samples + length - delay, samples + length);
    std::rotate_copy (line.begin(), line.begin() + (std::ptrdiff_t) position, line.end(), samples);
    std::swap (line, leaving);
    position = 0;
}

HalfBandCascade::HalfBandCascade() = default;
HalfBandCascade::~HalfBandCascade() = default;
HalfBandCascade::HalfBandCascade (HalfBandCascade&&) noexcept = default;
HalfBandCascade& HalfBandCascade::operator= (HalfBandCascade&&) noexcept = default;

void HalfBandCascade::prepare (int factor, int maxLowFrames, BandEdge edge, int extraDelay)
{
    const auto count = stagesFor (factor);
    rateFactor = 1 << count;
    delay.prepare (extraDelay);
    stages.clear();
    for (int s = 0; s < count; ++s)
        stages.push_back (std::make_unique<HalfBandStage> (s, maxLowFrames << s, edge));
    between.assign ((size_t) std::max (0, maxLowFrames * rateFactor / 2), 0.0f);
}

void HalfBandCascade::reset() noexcept
{
    delay.reset();
    for (auto& stage : stages)
        stage->reset();
}

int HalfBandCascade::latency() const noexcept
{
    auto samples = delay.length();
    for (size_t s = 0; s < stages.size(); ++s)
        samples += stages[s]->latency() * (rateFactor >> (s + 1));
    return samples;
}

Upsampler::Upsampler() = default;
Upsampler::~Upsampler() = default;
Upsampler::Upsampler (Upsampler&&) noexcept = default;
Upsampler& Upsampler::operator= (Upsampler&&) noexcept = default;

void Upsampler::prepare (int factor, int maxInputFrames, BandEdge edge, int extraDelay)
{
    cascade.prepare (factor, maxInputFrames, edge, extraDelay);
}

void Upsampler::reset() noexcept
{
    cascade.reset();
}

int Upsampler::latency() const noexcept
{
    return cascade.latency();
}

void Upsampler::process (const float* input, int frames, float* output) noexcept
{
    if (cascade.stages.empty())
    {
        std::copy_n (input, frames, output);
        cascade.delay.process (output, frames);
        return;
    }
    // Stages alternate between the output and the scratch buffer so that the
    // last one lands in the output.
    const auto count = (int) cascade.stages.size();
    const float* from = input;
    auto length = frames;
    for (int s = 0; s < count; ++s)
    {
        auto* into = (count - s) % 2 == 1 ? output : cascade.between.data();
        cascade.stages[(size_t) s]->up (from, length, into);
        from = into;
        length *= 2;
    }
    cascade.delay.process (output, length);
}

Downsampler::Downsampler() = default;
Downsampler::~Downsampler() = default;
Downsampler::Downsampler (Downsampler&&) noexcept = default;
Downsampler& Downsampler::operator= (Downsampler&&) noexcept = default;

void Downsampler::prepare (int factor, int maxOutputFrames, int extraDelay)
{
    cascade.prepare (factor, maxOutputFrames, BandEdge::usual, extraDelay);
}

void Downsampler::reset() noexcept
{
    cascade.reset();
}

int Downsampler::latency() const noexcept
{
    return cascade.latency();
}

void Downsampler::process (float* input, int frames, float* output) noexcept
{
    const auto samples = frames * cascade.rateFactor;
    cascade.delay.process (input, samples);
    if (cascade.stages.empty())
    {
        std::copy_n (input, frames, output);
        return;
    }
    const auto count = (int) cascade.stages.size();
    auto* from = input;
    auto length = samples;
    for (int s = count - 1; s >= 0; --s)
    {
        length /= 2;
        // Never in place: the highest stage writes the scratch buffer, the next the input.
        auto* into = s == 0 ? output : ((count - 1 - s) % 2 == 0 ? cascade.between.data() : input);
        cascade.stages[(size_t) s]->down (from, length, into);
        from = into;
    }
}
}
