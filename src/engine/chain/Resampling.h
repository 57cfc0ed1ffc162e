#pragma once

#include <functional>
#include <optional>

// Band-limited rate conversion through libsoxr at its very high quality,
// linear phase: alias and image products lie far below -120 dB and the
// passband is flat to 20 kHz, between any of the usual rates.
//
// Fills `outputFrames` frames of each output channel from `inputFrames`
// frames of the matching input channel: output frame j is the input's
// moment j / outputRate, and past the input's end the input is silence.
// `keepGoing` hears the share done between pieces of work and stops it by
// answering false; the result is then false. Throws std::bad_alloc when the
// resampler cannot be made.
bool resampleChannels (const float* const* input, int inputFrames, double inputRate, float* const* output, int outputFrames,
                       double outputRate, int channels, const std::function<bool (float share)>& keepGoing);

// Fills up to `frames` frames of each channel with the next input; fewer
// only at its end.
using ResamplerInput = std::function<int (float* const* channels, int frames)>;

// The same from input read as it is needed, about `inputFrames` long (for
// the share done), so that it need not be held whole.
bool resampleChannels (const ResamplerInput& input, int inputFrames, double inputRate, float* const* output, int outputFrames,
                       double outputRate, int channels, const std::function<bool (float share)>& keepGoing);

// The largest magnitude of the channel's band-limited reconstruction, from
// silence to silence, found by resampling it to eight times its rate: what a
// converter or a lossy encoder will make of it, within a hundredth of a dB.
// Nothing when `keepGoing` answers false.
std::optional<float> reconstructedPeak (const float* samples, int frames, double rate,
                                        const std::function<bool (float share)>& keepGoing);
