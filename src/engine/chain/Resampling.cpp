#include "Resampling.h"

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
}

bool resampleChannels (const float* const* input, int inputFrames, double inputRate, float* const* output, int outputFrames,
                       double outputRate, int channels, const std::function<bool (float)>& keepGoing)
{
    const auto resampler = makeResampler (inputRate, outputRate, channels);
    std::vector<const float*> in ((size_t) channels);
    std::vector<float*> out ((size_t) channels);
    size_t consumed = 0, produced = 0;
    const auto wanted = (size_t) std::max (0, outputFrames);

    while (produced < wanted)
    {
        const auto inputLeft = consumed < (size_t) inputFrames;
        for (size_t c = 0; c < (size_t) channels; ++c)
        {
            in[c] = input[c] + consumed;
            out[c] = output[c] + produced;
        }
        size_t taken = 0, given = 0;
        // No input at all tells the resampler to give out what it still holds.
        const auto error = soxr_process (resampler.get(), inputLeft ? in.data() : nullptr,
                                         inputLeft ? std::min (pieceFrames, (size_t) inputFrames - consumed) : 0, &taken,
                                         out.data(), wanted - produced, &given);
        if (error != nullptr)
            throw std::bad_alloc();
        consumed += taken;
        produced += given;
        if (! inputLeft && given == 0)
            break;
        if (! keepGoing ((float) produced / (float) wanted))
            return false;
    }

    for (size_t c = 0; c < (size_t) channels; ++c)
        std::fill (output[c] + produced, output[c] + wanted, 0.0f);
    return true;
}

std::optional<float> reconstructedPeak (const float* samples, int frames, double rate, const std::function<bool (float)>& keepGoing)
{
    constexpr int oversampling = 8;
    // Twenty bits of precision put the reconstruction far closer than the
    // hundredth of a dB asked of it, at a fraction of the cost of the finest.
    const auto resampler = makeResampler (rate, rate * oversampling, 1, SOXR_HQ);
    std::vector<float> upsampled (pieceFrames * oversampling + 1024);
    float peak = 0.0f;
    size_t consumed = 0;
    for (;;)
    {
        const auto inputLeft = consumed < (size_t) std::max (0, frames);
        const auto* in = samples + consumed;
        auto* out = upsampled.data();
        size_t taken = 0, given = 0;
        if (soxr_process (resampler.get(), inputLeft ? &in : nullptr, inputLeft ? std::min (pieceFrames, (size_t) frames - consumed) : 0,
                          &taken, &out, upsampled.size(), &given)
            != nullptr)
            throw std::bad_alloc();
        consumed += taken;
        for (size_t i = 0; i < given; ++i)
            peak = std::max (peak, std::abs (upsampled[i]));
        if (! inputLeft && given == 0)
            return peak;
        if (! keepGoing (frames > 0 ? (float) consumed / (float) frames : 1.0f))
            return std::nullopt;
    }
}
