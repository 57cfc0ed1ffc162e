#include "MasteringNetwork.h"

#include <algorithm>

namespace
{
// A biquad's frequency as a share of the rate stays below half of it, so a
// low device rate (8 or 16 kHz) gives a steep filter, not an unstable one.
double belowNyquist (double frequency)
{
    return std::min (frequency, 0.49);
}

float comp (const ParameterSet& parameters)
{
    return parameters[MasteringParameter::compression] * 5.5f;
}

float loudnessDrive (const ParameterSet& parameters)
{
    return decibelsToGain (parameters[MasteringParameter::loudness] * 8.0f);
}
}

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
    sideShelf.frequency = belowNyquist (5000.0 / settings.dynamicsRate());
    sideShelf.q = 0.707;
    sideShelf.peakGainDb = 3.0;
    sideShelf.calculateCoefficients();
    setUpOversampling();
}

void MasteringNetwork::setUpOversampling()
{
    const auto factor = settings.oversampling;
    // A clean master's band compressors follow the crests, between the
    // samples too: on steady tones they were where a beat in what the samples
    // catch of a crest became sidebands, 50 to 65 dB down.
    for (auto& channel : channels)
        for (auto* envelope : { &channel.low.envelope, &channel.mid.envelope, &channel.high.envelope })
            envelope->holdsCrests = factor > 1;
    if (factor <= 1)
        return;
    raisedBands.allocate (settings.maxBlockFrames * factor);
    for (auto& channel : rates)
    {
        // The low group ends at 360 Hz and the mid at 4 kHz: where that is
        // under a quarter of the rate, short filters raise them, delayed to
        // stay in line with the high group.
        auto& high = channel.bandsUp[2];
        high.prepare (factor, settings.maxBlockFrames);
        for (auto group : { 0, 1 })
        {
            auto& up = channel.bandsUp[(size_t) group];
            const auto quarter = group == 0 || settings.sampleRate >= 32000.0;
            up.prepare (factor, settings.maxBlockFrames, quarter ? DSP::BandEdge::quarter : DSP::BandEdge::usual);
            up.setExtraDelay (high.latency() - up.latency());
        }
        channel.outputDown.prepare (factor, settings.maxBlockFrames);
        // The raised section's delay is made whole frames of the network's rate.
        const auto raisedLatency = channel.bandsUp[2].latency() + lookaheadDelays() + channel.outputDown.latency();
        channel.outputDown.setExtraDelay ((factor - raisedLatency % factor) % factor);
        channel.raisedOutput.assign ((size_t) (settings.maxBlockFrames * factor), 0.0f);
    }
}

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
    if (settings.oversampling > 1)
        dynamicsLatency = (dynamicsLatency + rates[0].bandsUp[2].latency() + rates[0].outputDown.latency()) / settings.oversampling;
    return settings.firLength / 2 + groupedSplitter.addedLatencyFrames() + dynamicsLatency;
}

void MasteringNetwork::designFilters (const ParameterSet& parameters)
{
    const auto plan = BandPlan::forParameters (parameters, settings.realtime);
    using Convolution = GroupedBandSplitter::Convolution;
    switch (settings.bandSplit)
    {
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

void MasteringNetwork::setUpCompressors (const ParameterSet& parameters)
{
    const auto rate = settings.dynamicsRate();
    for (auto& channel : channels)
    {
        channel.low.setup (rate, 30.0f, 100.0f, -9.0f, 1.0f, 0.0f);
        channel.mid.setup (rate, 18.0f, 40.0f, -9.5f, 1.0f, 0.0f);
        channel.high.setup (rate, 9.0f, 25.0f, -10.0f, 1.0f, 0.0f);
        channel.keyed.setup (rate, 20.0f, 200.0f, -2.8f, 1.0f, 0.2f);
        channel.glue.setup (rate, 13.0f, 100.0f, -1.9f, 1.0f, 0.5f);
        if (settings.realtime)
            channel.midKeyed.setup (rate, 13.0f, 100.0f, -2.0f, 1.0f, 0.0f);
        else
            channel.midKeyed.setup (rate, 7.0f, 120.0f, -1.8f, 1.0f, 0.0f);
    }
    setCompressionRatios (parameters);
}

void MasteringNetwork::setCompressionRatios (const ParameterSet& parameters) noexcept
{
    const auto c = comp (parameters);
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
        channel.output.setup (settings.dynamicsRate(), 44.0f, -0.25f, 1.0f);
    }
}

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

void MasteringNetwork::retuneBandSplit (const ParameterSet& parameters) noexcept
{
    groupedSplitter.retune (BandPlan::forParameters (parameters, settings.realtime));
}

void MasteringNetwork::setUpMonoBassFilter (const ParameterSet& parameters)
{
    monoBassFilter.type = Biquad::highpass;
    monoBassFilter.peakGainDb = 0.0;
    monoBassFilter.q = 0.707;
    monoBassFilter.frequency = belowNyquist (parameters[MasteringParameter::lowCutStereo] * 200.0f / settings.dynamicsRate());

    // At 0 Hz the highpass would put a double pole on z = 1, where any
    // leftover state grows without end: the side passes unfiltered instead.
    monoBassActive = monoBassFilter.frequency > 0.0;
    if (monoBassActive)
        monoBassFilter.calculateCoefficients();
    else
        monoBassFilter.z1 = monoBassFilter.z2 = 0.0;
}

void MasteringNetwork::processBlock (float* left, float* right, int frames) noexcept
{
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
    {
        raiseBands (channel, frames);
        compressBands (channel, frames * settings.oversampling);
    }
}

void MasteringNetwork::splitChannel (int channel, const float* input, int frames) noexcept
{
    groupedSplitter.processChannel (channel, input, frames, bands);
    raiseBands (channel, frames);
    compressBands (channel, frames * settings.oversampling);
}

void MasteringNetwork::raiseBands (int channel, int frames) noexcept
{
    if (settings.oversampling <= 1)
        return;
    const auto c = (size_t) channel;
    auto& up = rates[c].bandsUp;
    up[0].process (bands.low[c].data(), frames, raisedBands.low[c].data());
    up[1].process (bands.mid[c].data(), frames, raisedBands.mid[c].data());
    up[2].process (bands.high[c].data(), frames, raisedBands.high[c].data());
}

void MasteringNetwork::compressBands (int channel, int frames) noexcept
{
    const auto c = (size_t) channel;
    auto& dynamics = channels[c];
    auto low = dynamics.low.running();
    auto mid = dynamics.mid.running();
    auto high = dynamics.high.running();
    auto& working = dynamicsBands();
    for (size_t i = 0; i < (size_t) frames; ++i)
    {
        const auto lowC = low.processSample (working.low[c][i]);
        working.mid[c][i] = mid.processSample (working.mid[c][i]);
        working.high[c][i] = high.processSample (working.high[c][i]);
        working.mix[c][i] = lowC + working.mid[c][i] + working.high[c][i];
    }
    dynamics.low.keep (low);
    dynamics.mid.keep (mid);
    dynamics.high.keep (high);
}

void MasteringNetwork::mixMidSide (int frames) noexcept
{
    auto& left = dynamicsBands().mix[0];
    auto& right = dynamicsBands().mix[1];
    for (size_t i = 0; i < (size_t) (frames * settings.oversampling); ++i)
    {
        // The side loses its bass below the mono-bass frequency and gains
        // 3 dB above about 5 kHz.
        const auto mid = (float) (((double) left[i] + (double) right[i]) * 0.5);
        const auto side = mid - left[i];
        const auto monoSide = monoBassActive ? (float) monoBassFilter.processSample (side) : side;
        const auto shapedSide = (float) sideShelf.processSample (monoSide);
        left[i] = mid - shapedSide;
        right[i] = mid + shapedSide;
    }
}

template <typename KeyedStep, typename MidKeyedStep>
void MasteringNetwork::runOutputSection (int channel, const float* mix, float* output, int frames, KeyedStep keyedStep,
                                         MidKeyedStep midKeyedStep)
{
    auto& dynamics = channels[(size_t) channel];
    auto loudness = dynamics.loudness.running();
    auto keyed = dynamics.keyed.running();
    auto outputLimiter = dynamics.output.running();
    auto glue = dynamics.glue.running();
    auto midKeyed = dynamics.midKeyed.running();
    for (size_t i = 0; i < (size_t) frames; ++i)
    {
        auto x = loudness.processSample (mix[i]);
        x = keyedStep (keyed, x, i);
        x = outputLimiter.processSample (x);
        x = glue.processSample (x);
        output[i] = midKeyedStep (midKeyed, x, i);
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
    const auto& working = dynamicsBands();
    const auto& mid = working.mid[c];
    const auto& high = working.high[c];
    const auto raised = settings.oversampling > 1;
    runOutputSection (
        channel, working.mix[c].data(), raised ? rates[c].raisedOutput.data() : output, frames * settings.oversampling,
        [&mid, &high] (auto& keyed, float x, size_t i) { return keyed.processSample (x, mid[i] + high[i]); },
        [&mid] (auto& midKeyed, float x, size_t i) { return midKeyed.processSample (x, mid[i]); });
    if (raised)
        rates[c].outputDown.process (rates[c].raisedOutput.data(), frames, output);
}

void MasteringNetwork::finishChannel (int channel, float* output, int frames, DriveInput::Channel& keep, int frame)
{
    const auto& mix = bands.mix[(size_t) channel];
    const auto& mid = bands.mid[(size_t) channel];
    const auto& high = bands.high[(size_t) channel];
    keep.keepMix (mix.data(), frame, frames);
    const auto noting = [&keep, frame] (std::vector<DriveInput::NotedGain>& gains, auto& dynamics, float y, size_t i)
    {
        if (dynamics.acts())
            keep.note (gains, frame + (int) i, dynamics.gain());
        return y;
    };
    runOutputSection (
        channel, mix.data(), output, frames,
        [&] (auto& keyed, float x, size_t i) { return noting (keep.keyed, keyed, keyed.processSample (x, mid[i] + high[i]), i); },
        [&] (auto& midKeyed, float x, size_t i) { return noting (keep.midKeyed, midKeyed, midKeyed.processSample (x, mid[i]), i); });
}

void MasteringNetwork::finishChannelFrom (int channel, const DriveInput::Channel& kept, const float* keptMix, int frame, float* output,
                                          int frames) noexcept
{
    using Gains = DriveInput::Channel;
    auto keyedNext = Gains::firstFrom (kept.keyed, frame);
    auto midKeyedNext = Gains::firstFrom (kept.midKeyed, frame);
    const auto* keyedEnd = kept.keyed.data() + kept.keyed.size();
    const auto* midKeyedEnd = kept.midKeyed.data() + kept.midKeyed.size();
    runOutputSection (
        channel, keptMix, output, frames,
        [&] (auto& keyed, float x, size_t i)
        { return keyed.replaySample (x, Gains::gainAt (keyedNext, keyedEnd, frame + (int) i)); },
        [&] (auto& midKeyed, float x, size_t i)
        { return midKeyed.replaySample (x, Gains::gainAt (midKeyedNext, midKeyedEnd, frame + (int) i)); });
}
