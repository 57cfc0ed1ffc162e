#include "Resampling.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Input is taken a piece at a time so that a long track can be stopped and
// its progress shown.
constexpr size_t pieceFrames = 1 << 16;

using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, decltype (&soxr_delete)>;

Resampler makeResampler (double inputRate, double outputRate, int channels, unsigned long recipe = SOXR_VHQ)
{
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (recipe, 0);
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    Resampler resampler (soxr_create (inputRate, outputRate, (unsigned) channels, &error, &io, &quality, &runtime), soxr_delete);
    if (error != nullptr || resampler == nullptr)
        throw std::bad_alloc();
    return resampler;
}

// Input held whole: pieces are pointers into it.
class HeldInput
{
public:
    HeldInput (const float* const* input, int channelCount, int frames)
        : starts (input, input + channelCount), total ((size_t) std::max (0, frames))
    {
    }

    // Points `in` at the next frames not yet taken and gives how many: 0 at the end.
    size_t next (const float** in) const
    {
        for (size_t c = 0; c < starts.size(); ++c)
            in[c] = starts[c] + consumed;
        return std::min (pieceFrames, total - consumed);
    }
    void advance (size_t taken) { consumed += taken; }
    float share() const { return total > 0 ? (float) consumed / (float) total : 1.0f; }

private:
    std::vector<const float*> starts;
    size_t total;
    size_t consumed = 0;
};

// Input read a piece at a time into a buffer of its own.
class PulledInput
{
public:
    PulledInput (const ResamplerInput& reader, int channels, int frames)
        : read (reader), piece ((size_t) channels, std::vector<float> (pieceFrames)), total ((size_t) std::max (0, frames))
    {
        for (auto& channel : piece)
            pieceStarts.push_back (channel.data());
    }

    size_t next (const float** in)
    {
        if (offset == filled && ! ended)
        {
            filled = (size_t) std::max (0, read (pieceStarts.data(), (int) pieceFrames));
            ended = filled < pieceFrames;
            offset = 0;
        }
        for (size_t c = 0; c < piece.size(); ++c)
            in[c] = piece[c].data() + offset;
        return filled - offset;
    }
    void advance (size_t taken)
    {
        offset += taken;
        consumed += taken;
    }
    float share() const { return total > 0 ? std::min (1.0f, (float) consumed / (float) total) : 1.0f; }

private:
    const ResamplerInput& read;
    std::vector<std::vector<float>> piece;
    std::vector<float*> pieceStarts;
    size_t total, consumed = 0, filled = 0, offset = 0;
    bool ended = false;
};

// Runs the input through the resampler a piece at a time, then lets it give
// out what it still holds. `into` points the output channels where the next
// output goes and gives the room there; `given` hears how many frames came
// out and ends the stream by answering false. True when the resampler had
// nothing more to give.
template <typename Input, typename Into, typename Given>
bool stream (const Resampler& resampler, Input& input, int channels, Into&& into, Given&& given)
{
    std::vector<const float*> in ((size_t) channels);
    std::vector<float*> out ((size_t) channels);
    for (;;)
    {
        const auto available = input.next (in.data());
        const size_t room = into (out.data());
        size_t taken = 0, produced = 0;
        // No input at all tells the resampler to give out what it still holds.
        if (soxr_process (resampler.get(), available > 0 ? in.data() : nullptr, available, &taken, out.data(), room, &produced) != nullptr)
            throw std::bad_alloc();
        input.advance (taken);
        if (available == 0 && produced == 0)
            return true;
        if (! given (produced, input.share()))
            return false;
    }
}

template <typename Input>
bool resampleInto (Input& input, double inputRate, float* const* output, int outputFrames, double outputRate, int channels,
                   const std::function<bool (float)>& keepGoing)
{
    const auto wanted = (size_t) std::max (0, outputFrames);
    if (wanted == 0)
        return true;
    size_t produced = 0;
    auto stopped = false;
    stream (
        makeResampler (inputRate, outputRate, channels), input, channels,
        [&] (float** out)
        {
            for (size_t c = 0; c < (size_t) channels; ++c)
                out[c] = output[c] + produced;
            return wanted - produced;
        },
        [&] (size_t given, float)
        {
            produced += given;
            stopped = ! keepGoing ((float) produced / (float) wanted);
            return ! stopped && produced < wanted;
        });
    if (stopped)
        return false;

    for (size_t c = 0; c < (size_t) channels; ++c)
        std::fill (output[c] + produced, output[c] + wanted, 0.0f);
    return true;
}
}

bool resampleChannels (const float* const* input, int inputFrames, double inputRate, float* const* output, int outputFrames,
                       double outputRate, int channels, const std::function<bool (float)>& keepGoing)
{
    HeldInput held (input, channels, inputFrames);
    return resampleInto (held, inputRate, output, outputFrames, outputRate, channels, keepGoing);
}

bool resampleChannels (const ResamplerInput& input, int inputFrames, double inputRate, float* const* output, int outputFrames,
                       double outputRate, int channels, const std::function<bool (float)>& keepGoing)
{
    PulledInput pulled (input, channels, inputFrames);
    return resampleInto (pulled, inputRate, output, outputFrames, outputRate, channels, keepGoing);
}

std::optional<float> reconstructedPeak (const float* samples, int frames, double rate, const std::function<bool (float)>& keepGoing)
{
    constexpr int oversampling = 8;
    std::vector<float> upsampled (pieceFrames * oversampling + 1024);
    float peak = 0.0f;
    const float* const channels[] = { samples };
    HeldInput input (channels, 1, frames);
    // Twenty bits of precision put the reconstruction far closer than the
    // hundredth of a dB asked of it, at a fraction of the cost of the finest.
    const auto finished = stream (
        makeResampler (rate, rate * oversampling, 1, SOXR_HQ), input, 1,
        [&] (float** out)
        {
            out[0] = upsampled.data();
            return upsampled.size();
        },
        [&] (size_t given, float share)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (upsampled.data(), (int) given);
            peak = std::max ({ peak, range.getEnd(), -range.getStart() });
            return keepGoing (share);
        });
    if (! finished)
        return std::nullopt;
    return peak;
}
