/*
 * Takes stereo audio through a band split, band compressors, a mid/side stage and an output
 * section of limiters and compressors. The steps share the member `bands`: the split fills low,
 * mid and high, the band compressors sum them into mix, the mid/side stage rewrites mix, and the
 * output section reads mix with mid and high as keys. So both channels must be split before the
 * mid/side stage, and that must end before either is finished. Set-up comes first, since it sizes
 * the buffers; the retuning methods then change taps, ratios, drive and release in place.
 */
#include "MasteringNetwork.h"
#include "dsp/VectorClones.h"

#include <algorithm>

namespace
{
// A biquad's frequency as a share of the rate stays below half of it, so a
// low device rate (8 or 16 kHz) gives a steep filter, not an unstable one.
double belowNyquist (double frequency)
{
    // At 8 kHz the side shelf asks for 5000 / 8000 = 0.625, and gets 0.49, which is 3920 Hz.
    return std::min (frequency, 0.49);
}

// The common term of the compressor ratios: a setting of 0.4 gives 2.2, to which
// setCompressionRatios adds each stage's own offset.
float comp (const ParameterSet& parameters)
{
    return parameters[MasteringParameter::compression] * 5.5f;
}

// The drive spans 8 dB per unit of the parameter: 0.5 means 4 dB, a gain of about 1.58.
float loudnessDrive (const ParameterSet& parameters)
{
    return decibelsToGain (parameters[MasteringParameter::loudness] * 8.0f);
}

// Passed to finishBlock where nobody needs the gain applied to each sample; the noting pass hands
// in a real callback instead.
const auto ignoreGains = [] (int, float) {};

using Detector = DSP::DetectorState<float>;
using Followed = Detector::Followed;

// The keyed compressor's control, the mid and high groups together, in `room`.
template <size_t size>
const float* keyControl (std::array<float, size>& room, const float* mid, const float* high, int frames) noexcept
{
    // Nothing here checks `frames` against `size`: the caller passes chunks of at most
    // dynamicsChunk samples, which is the size of the room it lends.
    for (int i = 0; i < frames; ++i)
        room[(size_t) i] = mid[i] + high[i];
    return room.data();
}
}

// The order matters: the helpers read `settings`, so it is stored first, and setUpOversampling
// reads the lookaheads of the compressors and limiters, so it runs after they are set up.
void MasteringNetwork::setUp (const ParameterSet& parameters, const NetworkSettings& newSettings)
{
    settings = newSettings;
    bands.allocate (settings.maxBlockFrames);
    designFilters (parameters);
    setUpCompressors (parameters);
    setUpLimiters (parameters);
    setUpMonoBassFilter (parameters);

    // Filter states carry over a new set-up, as they do for the realtime chain.
    sideShelf.type = Biquad::highShelf;
    sideShelf.frequency = belowNyquist (5000.0 / settings.sampleRate);
    sideShelf.q = 0.707;
    sideShelf.peakGainDb = 3.0;
    sideShelf.calculateCoefficients();
    setUpOversampling();
}

// Prepares the resamplers around the output section and lines up their delays. The compressors key
// on the raised mid and high groups while working on the raised mix, so all three must arrive at
// the same sample.
void MasteringNetwork::setUpOversampling()
{
    const auto factor = settings.oversampling;
    // A clean master's band compressors follow the crests, between the
    // samples too: on steady tones they were where a beat in what the samples
    // catch of a crest became sidebands, 50 to 65 dB down.
    for (auto& channel : channels)
        for (auto* envelope : { &channel.low.envelope, &channel.mid.envelope, &channel.high.envelope })
            envelope->holdsCrests = factor > 1;
    // At factor 1 the resamplers and raised buffers stay as they are, since finishChannel then
    // reads `bands` directly.
    if (factor <= 1)
        return;
    // finishChannel cuts its pieces by the same function, so the buffers sized here always hold
    // one piece.
    const auto pieceFrames = raisedPieceFrames();
    raisedBands.allocate (pieceFrames * factor);
    for (auto& channel : rates)
    {
        channel.mixUp.prepare (factor, pieceFrames);
        channel.highUp.prepare (factor, pieceFrames);
        // The mid group ends at 4 kHz: where that is under a quarter of the
        // rate, a short filter raises it, delayed to stay in line with the mix.
        auto& mid = channel.midUp;
        mid.prepare (factor, pieceFrames, settings.sampleRate >= 32000.0 ? DSP::BandEdge::quarter : DSP::BandEdge::usual);
        // The high group needs no such delay, because its upsampler is prepared with the same
        // arguments as the mix's.
        mid.setExtraDelay (channel.mixUp.latency() - mid.latency());
        channel.outputDown.prepare (factor, pieceFrames);
        // The raised section's delay is made whole frames of the network's rate.
        const auto raisedLatency = channel.mixUp.latency() + lookaheadDelays() + channel.outputDown.latency();
        // With factor 4 and a latency of 90 raised samples, 90 % 4 = 2, so 2 more make 92, or 23
        // whole frames. The outer modulo turns a full factor into 0 when the latency already
        // divides evenly.
        channel.outputDown.setExtraDelay ((factor - raisedLatency % factor) % factor);
        channel.raisedOutput.assign ((size_t) pieceFrames * (size_t) factor, 0.0f);
    }
}

// Channel 0 speaks for both, since the two are set up with the same values. The sum counts samples
// at the dynamics' rate, so callers must divide by the oversampling to get frames.
int MasteringNetwork::lookaheadDelays() const noexcept
{
    const auto& dynamics = channels[0];
    return DSP::lookaheadDelay (dynamics.loudness.lookaheadSamples) + DSP::lookaheadDelay (dynamics.keyed.lookaheadSamples)
           + DSP::lookaheadDelay (dynamics.output.lookaheadSamples) + DSP::lookaheadDelay (dynamics.glue.lookaheadSamples)
           + DSP::lookaheadDelay (dynamics.midKeyed.lookaheadSamples);
}

int MasteringNetwork::latencyFrames() const noexcept
{
    auto dynamicsLatency = lookaheadDelays();
    // Lookaheads and resampler latencies are both counted in raised samples here, so one division
    // turns their sum into frames.
    if (settings.oversampling > 1)
        dynamicsLatency = (dynamicsLatency + rates[0].mixUp.latency() + rates[0].outputDown.latency()) / settings.oversampling;
    // A linear-phase filter of 512 taps delays by 256 frames; the partitioned split adds its
    // 128-frame partition to that.
    return settings.firLength / 2 + groupedSplitter.addedLatencyFrames() + dynamicsLatency;
}

// Designs only the splitter that the settings select. The plan carries the band gains as well as
// the cutoffs, so a new design brings the gains up to date too.
void MasteringNetwork::designFilters (const ParameterSet& parameters)
{
    const auto plan = BandPlan::forParameters (parameters, settings.realtime);
    using Convolution = GroupedBandSplitter::Convolution;
    switch (settings.bandSplit)
    {
        // Offline blocks can be worked through in whole hops; the realtime chain gets direct
        // convolution, which adds no latency.
        case NetworkSettings::BandSplit::grouped:
            groupedSplitter.design (plan, settings.firLength, settings.sampleRate, settings.maxBlockFrames,
                                    settings.realtime ? Convolution::direct : Convolution::wholeHops);
            break;
        case NetworkSettings::BandSplit::partitioned:
            groupedSplitter.design (plan, settings.firLength, settings.sampleRate, settings.maxBlockFrames, Convolution::partitioned);
            break;
        case NetworkSettings::BandSplit::direct: directSplitter.design (plan, settings.firLength, settings.sampleRate); break;
    }
}

// The band compressors run before any upsampling and so take the plain sample rate; the other
// three sit in the output section and take the raised one. Mixing the two up would scale their
// attack and release times by the oversampling factor.
void MasteringNetwork::setUpCompressors (const ParameterSet& parameters)
{
    const auto rate = settings.dynamicsRate();
    for (auto& channel : channels)
    {
        channel.low.setup (settings.sampleRate, 30.0f, 100.0f, -9.0f, 1.0f, 0.0f);
        channel.mid.setup (settings.sampleRate, 18.0f, 40.0f, -9.5f, 1.0f, 0.0f);
        channel.high.setup (settings.sampleRate, 9.0f, 25.0f, -10.0f, 1.0f, 0.0f);
        channel.keyed.setup (rate, 20.0f, 200.0f, -2.8f, 1.0f, 0.2f);
        channel.glue.setup (rate, 13.0f, 100.0f, -1.9f, 1.0f, 0.5f);
        if (settings.realtime)
            channel.midKeyed.setup (rate, 13.0f, 100.0f, -2.0f, 1.0f, 0.0f);
        else
            channel.midKeyed.setup (rate, 7.0f, 120.0f, -1.8f, 1.0f, 0.0f);
    }
    // The ratios are set by the same method that retunes a running network, so set-up and
    // automation cannot drift apart.
    setCompressionRatios (parameters);
}

void MasteringNetwork::setCompressionRatios (const ParameterSet& parameters) noexcept
{
    const auto c = comp (parameters);
    // A gentler slope for the output section's compressors. With c = 2.2, shared is 6.2 / 5 =
    // 1.24: low gets 3.4, mid 3.5, high 4.0 and glue 2.84, while keyed gets 2.64 in realtime and
    // 1.3 * 1.4 = 1.82 offline.
    const auto shared = (c + 4.0f) / 5.0f;
    for (auto& channel : channels)
    {
        channel.low.ratio = c + 1.2f;
        channel.mid.ratio = c + 1.3f;
        channel.high.ratio = c + 1.8f;
        channel.keyed.ratio = settings.realtime ? shared + 1.4f : ((c + 3.0f) / 4.0f) * 1.4f;
        channel.glue.ratio = shared + 1.6f;
        channel.midKeyed.ratio = settings.realtime ? shared + 1.4f : shared + 1.1f;
    }
}

// The same setting releases twice as slowly in realtime: 2.0 means 160 ms there and 80 ms offline.
float MasteringNetwork::loudnessReleaseMs (const ParameterSet& parameters) const
{
    return parameters[MasteringParameter::loudnessRelease] * (settings.realtime ? 80.0f : 40.0f);
}

void MasteringNetwork::setUpLimiters (const ParameterSet& parameters)
{
    const auto release = loudnessReleaseMs (parameters);
    const auto drive = loudnessDrive (parameters);
    for (auto& channel : channels)
    {
        channel.loudness.setup (settings.dynamicsRate(), release, -0.5f, 1.0f);
        channel.loudness.inputGain = drive;
        // The output limiter's release is fixed and it gets no drive, so the loudness parameters
        // reach it only through the signal.
        channel.output.setup (settings.dynamicsRate(), 44.0f, -0.25f, 1.0f);
    }
}

// Rewrites just the envelope's times and the input gain, leaving the limiter's other set-up values
// alone. It uses the same release and drive helpers as setUpLimiters, so both give the same result
// for the same parameters.
void MasteringNetwork::setLoudness (const ParameterSet& parameters) noexcept
{
    const auto release = loudnessReleaseMs (parameters);
    const auto drive = loudnessDrive (parameters);
    for (auto& channel : channels)
    {
        channel.loudness.envelope.setup (0.0f, release, settings.dynamicsRate());
        channel.loudness.inputGain = drive;
    }
}

// Reaches the grouped splitter, which serves both the grouped and the partitioned split. The plan
// is made with the same realtime flag as in designFilters, so it describes the same kind of split.
void MasteringNetwork::retuneBandSplit (const ParameterSet& parameters) noexcept
{
    groupedSplitter.retune (BandPlan::forParameters (parameters, settings.realtime));
}

void MasteringNetwork::setUpMonoBassFilter (const ParameterSet& parameters)
{
    monoBassFilter.type = Biquad::highpass;
    monoBassFilter.peakGainDb = 0.0;
    monoBassFilter.q = 0.707;
    // The parameter spans 200 Hz per unit: 0.25 means 50 Hz, or about 0.0011 of a 44.1 kHz rate.
    monoBassFilter.frequency = belowNyquist (parameters[MasteringParameter::lowCutStereo] * 200.0f / settings.sampleRate);

    // At 0 Hz the highpass would put a double pole on z = 1, where any
    // leftover state grows without end: the side passes unfiltered instead.
    monoBassActive = monoBassFilter.frequency > 0.0;
    // While the filter is off its state is cleared, so a later set-up that turns it on starts from
    // zero and not from old samples.
    if (monoBassActive)
        monoBassFilter.calculateCoefficients();
    else
        monoBassFilter.z1 = monoBassFilter.z2 = 0.0;
}

void MasteringNetwork::processBlock (float* left, float* right, int frames) noexcept
{
    // The buffers hold maxBlockFrames, so longer input is cut: 10000 frames at 4096 run as 4096,
    // 4096 and 1808. Each chunk is read by the split before finishChannel overwrites it, which is
    // what lets the work happen in place.
    for (int done = 0; done < frames; done += settings.maxBlockFrames)
    {
        const auto chunk = std::min (settings.maxBlockFrames, frames - done);
        splitBlock (left + done, right + done, chunk);
        mixMidSide (chunk);
        finishChannel (0, left + done, chunk);
        finishChannel (1, right + done, chunk);
    }
}

void MasteringNetwork::processFrame (float& left, float& right) noexcept
{
    processBlock (&left, &right, 1);
}

// The direct splitter takes both channels in one call, so its bands are compressed afterwards; the
// grouped one splits and compresses a channel at a time.
void MasteringNetwork::splitBlock (const float* left, const float* right, int frames) noexcept
{
    if (settings.bandSplit != NetworkSettings::BandSplit::direct)
    {
        splitChannel (0, left, frames);
        splitChannel (1, right, frames);
        return;
    }

    directSplitter.process (left, right, frames, bands);
    for (int channel = 0; channel < 2; ++channel)
        compressBands (channel, frames);
}

void MasteringNetwork::splitChannel (int channel, const float* input, int frames) noexcept
{
    groupedSplitter.processChannel (channel, input, frames, bands);
    compressBands (channel, frames);
}

// At factor 4 a piece is at most 16384 / 4 = 4096 frames, and never more than a block.
int MasteringNetwork::raisedPieceFrames() const noexcept
{
    return std::min (settings.maxBlockFrames, raisedPieceSamples / settings.oversampling);
}

// `start` moves through the block's bands only; the raised buffers are refilled from their
// beginning, so they hold one piece at a time.
void MasteringNetwork::raiseForOutputSection (int channel, int start, int frames) noexcept
{
    const auto c = (size_t) channel;
    auto& channelRates = rates[c];
    channelRates.mixUp.process (bands.mix[c].data() + start, frames, raisedBands.mix[c].data());
    channelRates.midUp.process (bands.mid[c].data() + start, frames, raisedBands.mid[c].data());
    channelRates.highUp.process (bands.high[c].data() + start, frames, raisedBands.high[c].data());
}

// Leaves the compressed sum in mix, and the mid and high groups compressed in place, because the
// output section keys on them later. The compressors run on local copies, whose states must be
// handed back with keep or the next block would start from old ones.
void MasteringNetwork::compressBands (int channel, int frames) noexcept
{
    const auto c = (size_t) channel;
    auto& dynamics = channels[c];
    auto low = dynamics.low.running();
    auto mid = dynamics.mid.running();
    auto high = dynamics.high.running();
    auto& lowValues = dynamics.values[0];
    auto& midValues = dynamics.values[1];
    auto& highValues = dynamics.values[2];
    for (int start = 0; start < frames; start += dynamicsChunk)
    {
        const auto n = std::min (dynamicsChunk, frames - start);
        // The low group is compressed into the mix; the others in place.
        auto* mix = bands.mix[c].data() + start;
        const auto* lowBand = bands.low[c].data() + start;
        // Copying first lets the low group be compressed without touching bands.low, and leaves
        // mix ready for the other two to be added.
        std::copy (lowBand, lowBand + n, mix);
        auto* midBand = bands.mid[c].data() + start;
        auto* highBand = bands.high[c].data() + start;
        low.scale (mix, n);
        mid.scale (midBand, n);
        high.scale (highBand, n);
        // Each detector reads its own band and writes its own values, so none waits for another
        // and the three can advance together.
        std::array<Followed, 3> followed { { { &low.detector, mix, lowValues.data(), n },
                                             { &mid.detector, midBand, midValues.data(), n },
                                             { &high.detector, highBand, highValues.data(), n } } };
        Detector::followTogether (followed, 3);
        low.finishBlock (mix, lowValues.data(), n, ignoreGains);
        mid.finishBlock (midBand, midValues.data(), n, ignoreGains);
        high.finishBlock (highBand, highValues.data(), n, ignoreGains);
        for (int i = 0; i < n; ++i)
            mix[i] = mix[i] + midBand[i] + highBand[i];
    }
    dynamics.low.keep (low);
    dynamics.mid.keep (mid);
    dynamics.high.keep (high);
}

void MasteringNetwork::mixMidSide (int frames) noexcept
{
    auto* left = bands.mix[0].data();
    auto* right = bands.mix[1].data();
    // Locals, whose states the compiler keeps in registers across the loop.
    auto monoBass = monoBassFilter;
    auto shelf = sideShelf;
    for (size_t i = 0; i < (size_t) frames; ++i)
    {
        // The side loses its bass below the mono-bass frequency and gains
        // 3 dB above about 5 kHz.
        const auto mid = (float) (((double) left[i] + (double) right[i]) * 0.5);
        // Side is mid - left, that is (right - left) / 2, so left comes back as mid - side and
        // right as mid + side. For 0.8 and 0.2, mid is 0.5 and side -0.3, which gives 0.8 and 0.2
        // again when the filters change nothing.
        const auto side = mid - left[i];
        const auto monoSide = monoBassActive ? (float) monoBass.processSample (side) : side;
        const auto shapedSide = (float) shelf.processSample (monoSide);
        left[i] = mid - shapedSide;
        right[i] = mid + shapedSide;
    }
    // The filters ran on copies, so their states go back to the members; otherwise each block
    // would begin with a jump.
    monoBassFilter = monoBass;
    sideShelf = shelf;
}

// Copies the mix into `output` chunk by chunk and runs the stages there in place, in the order
// loudness, keyed, output, glue, mid-keyed. `mix` itself is only read. The two steps passed in
// decide whether the keyed gains are worked out, noted or replayed.
template <typename KeyedStep, typename MidKeyedStep>
VELMORA_AVX2_TEMPLATE_CLONES
void MasteringNetwork::runOutputSection (int channel, const float* mix, const float* mid, const float* high, float* output,
                                         int frames, KeyedStep keyedStep, MidKeyedStep midKeyedStep)
{
    auto& dynamics = channels[(size_t) channel];
    auto loudness = dynamics.loudness.running();
    auto keyed = dynamics.keyed.running();
    auto outputLimiter = dynamics.output.running();
    auto glue = dynamics.glue.running();
    auto midKeyed = dynamics.midKeyed.running();
    // These are scratch arrays that compressBands uses too; it is done with them before the output
    // section of the same channel starts.
    auto& [loudnessValues, keyedValues, outputValues, glueValues, midKeyedValues] = dynamics.values;
    const auto replaying = mid == nullptr;

    // The stages run a chunk at a time, in a pipeline: while the loudness
    // limiter and the keyed compressor take chunk t, the output limiter takes
    // chunk t − 1, and the glue and mid-keyed compressors chunk t − 2. Their
    // detectors then follow side by side, each sample's five steps at once.
    const auto chunks = (frames + dynamicsChunk - 1) / dynamicsChunk;
    const auto lengthOf = [&] (int chunk) { return std::min (dynamicsChunk, frames - chunk * dynamicsChunk); };
    const auto offsetOf = [] (int chunk) { return (std::ptrdiff_t) chunk * dynamicsChunk; };
    // Two extra turns drain the pipeline. 2500 frames make 3 chunks of 1024, 1024 and 452, and t
    // runs from 0 to 4: the last chunk meets the output limiter at t = 3 and the glue compressor
    // at t = 4.
    for (int t = 0; t < chunks + 2; ++t)
    {
        std::array<Followed, 5> followed;
        int following = 0;
        // The third test needs no upper bound, since the loop ends at chunks + 2 and so t - 2
        // stays below chunks.
        const auto first = t < chunks, second = t >= 1 && t - 1 < chunks, third = t >= 2;
        float* xFirst = first ? output + offsetOf (t) : nullptr;
        float* xSecond = second ? output + offsetOf (t - 1) : nullptr;
        float* xThird = third ? output + offsetOf (t - 2) : nullptr;
        const auto nFirst = first ? lengthOf (t) : 0, nSecond = second ? lengthOf (t - 1) : 0, nThird = third ? lengthOf (t - 2) : 0;
        if (first)
        {
            std::copy (mix + offsetOf (t), mix + offsetOf (t) + nFirst, xFirst);
            loudness.scale (xFirst, nFirst);
            followed[(size_t) following++] = { &loudness.detector, xFirst, loudnessValues.data(), nFirst };
            // Without key groups the two keyed detectors are left out, so three detectors at most
            // run side by side instead of five.
            if (! replaying)
                followed[(size_t) following++] = { &keyed.detector, keyControl (dynamics.control, mid + offsetOf (t), high + offsetOf (t), nFirst),
                                          keyedValues.data(), nFirst };
        }
        if (second)
        {
            outputLimiter.scale (xSecond, nSecond);
            followed[(size_t) following++] = { &outputLimiter.detector, xSecond, outputValues.data(), nSecond };
        }
        if (third)
        {
            glue.scale (xThird, nThird);
            followed[(size_t) following++] = { &glue.detector, xThird, glueValues.data(), nThird };
            if (! replaying)
                followed[(size_t) following++] = { &midKeyed.detector, mid + offsetOf (t - 2), midKeyedValues.data(), nThird };
        }
        // A detector may run here only if its input is final. The output limiter and glue read
        // chunks that the stage before them finished on the previous turn; the keyed pair read the
        // mid and high groups, not the mix, so they can share a turn with the stage just ahead of
        // them.
        Detector::followTogether (followed, following);
        if (first)
        {
            // The loudness limiter must finish the chunk before the keyed step changes it, as both
            // work on the same samples.
            loudness.finishBlock (xFirst, loudnessValues.data(), nFirst);
            keyedStep (keyed, xFirst, t * dynamicsChunk, nFirst, keyedValues.data());
        }
        if (second)
            outputLimiter.finishBlock (xSecond, outputValues.data(), nSecond);
        if (third)
        {
            glue.finishBlock (xThird, glueValues.data(), nThird, ignoreGains);
            // The chunk's first frame goes along so that noted gains are stored and looked up
            // under the right frame, two chunks behind t.
            midKeyedStep (midKeyed, xThird, (t - 2) * dynamicsChunk, nThird, midKeyedValues.data());
        }
    }
    dynamics.loudness.keep (loudness);
    dynamics.keyed.keep (keyed);
    dynamics.output.keep (outputLimiter);
    dynamics.glue.keep (glue);
    dynamics.midKeyed.keep (midKeyed);
}

void MasteringNetwork::finishChannel (int channel, float* output, int frames) noexcept
{
    const auto c = (size_t) channel;
    // Scaling can wait until now because the keyed compressors' detectors followed the band groups
    // and not `x`.
    const auto live = [] (auto& compressor, float* x, int, int n, float* values)
    {
        compressor.scale (x, n);
        compressor.finishBlock (x, values, n, ignoreGains);
    };
    if (settings.oversampling == 1)
    {
        runOutputSection (channel, bands.mix[c].data(), bands.mid[c].data(), bands.high[c].data(), output, frames, live, live);
        return;
    }
    // Raised a piece at a time: a whole block at the raised rate is several
    // times the processor's cache, and the stages streamed it from memory.
    const auto pieceFrames = raisedPieceFrames();
    // The section runs on n times the oversampling samples, and the downsampler brings them back
    // to n frames at `start`.
    for (int start = 0; start < frames; start += pieceFrames)
    {
        const auto n = std::min (pieceFrames, frames - start);
        raiseForOutputSection (channel, start, n);
        runOutputSection (channel, raisedBands.mix[c].data(), raisedBands.mid[c].data(), raisedBands.high[c].data(),
                          rates[c].raisedOutput.data(), n * settings.oversampling, live, live);
        rates[c].outputDown.process (rates[c].raisedOutput.data(), n, output + start);
    }
}

// Keeps the mix as it stands before the drive, and the gains of both keyed compressors. Those
// gains depend on the band groups alone, so they hold for any drive.
void MasteringNetwork::finishChannel (int channel, float* output, int frames, DriveInput::Channel& keep, int frame)
{
    const auto c = (size_t) channel;
    const auto* mix = bands.mix[c].data();
    keep.keepMix (mix, frame, frames);
    const auto noting = [&keep, frame] (std::vector<DriveInput::NotedGain>& gains)
    {
        // Gains are filed by absolute frame: with `frame` 8192, a chunk starting at 1024 and i =
        // 5, the note is for frame 9221.
        return [&keep, &gains, frame] (auto& compressor, float* x, int start, int n, float* values)
        {
            compressor.scale (x, n);
            compressor.finishBlock (x, values, n, [&] (int i, float gain) { keep.note (gains, frame + start + i, gain); });
        };
    };
    runOutputSection (channel, mix, bands.mid[c].data(), bands.high[c].data(), output, frames, noting (keep.keyed),
                      noting (keep.midKeyed));
}

// Replays the section from the kept mix with this network's own drive, while the keyed gains come
// from the notes. `keptMix` must begin at `frame`, since it is read from its first sample.
void MasteringNetwork::finishChannelFrom (int channel, const DriveInput::Channel& kept, const float* keptMix, int frame, float* output,
                                          int frames) noexcept
{
    using Gains = DriveInput::Channel;
    const auto replaying = [frame] (const std::vector<DriveInput::NotedGain>& gains)
    {
        // Each step holds its own position in the notes, found once at `frame`. This relies on
        // runOutputSection handing over its chunks in ascending order.
        return [next = Gains::firstFrom (gains, frame), end = gains.data() + gains.size(), frame] (
                   auto& compressor, float* x, int start, int n, float*) mutable
        { compressor.replayBlock (x, n, [&] (int i) { return Gains::gainAt (next, end, frame + start + i); }); };
    };
    // The null groups tell runOutputSection to skip the keyed detectors, whose values the
    // replaying steps ignore.
    runOutputSection (channel, keptMix, nullptr, nullptr, output, frames, replaying (kept.keyed), replaying (kept.midKeyed));
}
