/*
 * Masters stereo audio one frame at a time. The parameters and settings first fix the filters,
 * gains and dynamics; a frame then goes as two SIMD lanes through a shared lowpass bank, whose
 * differences are summed into low, mid and high. Each channel compresses its three bands, the sums
 * pass through a mid/side stage, and the output section takes the compressed mid and high bands as
 * keys. Filters and dynamics hold state between calls, so frames must arrive in order, after
 * setUp.
 */
#include "MasteringNetwork.h"

void MasteringNetwork::setUp (const ParameterSet& parameters, const NetworkSettings& newSettings)
{
    // Stored before the steps below, which read the sample rate, filter length and realtime flag
    // from here.
    settings = newSettings;
    designFilters (parameters);
    setBandGains (parameters);
    setUpCompressors (parameters);
    setUpLimiters (parameters);
    setUpMonoBassFilter (parameters);

    // Filter states carry over a new set-up, as they do for the realtime chain.
    sideShelf.type = Biquad::highShelf;
    sideShelf.frequency = 5000.0 / settings.sampleRate;
    sideShelf.q = 0.707;
    sideShelf.peakGainDb = 3.0;
    sideShelf.calculateCoefficients();
}

void MasteringNetwork::designFilters (const ParameterSet& parameters)
{
    const auto plan = BandPlan::forParameters (parameters, settings.realtime);
    lowpassCount = plan.lowpassCount;
    for (int i = 0; i < lowpassCount; ++i)
        lowpasses[(size_t) i].design (settings.firLength, settings.sampleRate, plan.cutoffsHz[(size_t) i]);
    // A linear-phase FIR filter delays its input by about half its length. The dry path waits as
    // long, 256 samples for a length of 512, so that subtracting a lowpass from it leaves the band
    // above.
    dry.setLength (settings.firLength / 2);
}

void MasteringNetwork::setBandGains (const ParameterSet& parameters)
{
    const auto plan = BandPlan::forParameters (parameters, settings.realtime);
    for (size_t band = 0; band < bandGains.size(); ++band)
        bandGains[band] = Lanes (decibelsToGain (plan.gainsDb[band]));
}

void MasteringNetwork::setUpCompressors (const ParameterSet& parameters)
{
    const auto rate = settings.sampleRate;
    // With compression at 1, comp is 5.5 and shared is 1.9, so the keyed compressor gets 3.3 in
    // realtime and (8.5 / 4) * 1.4 = 2.975 offline.
    const auto comp = parameters[MasteringParameter::compression] * 5.5f;
    const auto shared = (comp + 4.0f) / 5.0f;

    for (auto& channel : channels)
    {
        channel.low.setup (rate, 30.0f, 100.0f, -9.0f, comp + 1.2f, 0.0f);
        channel.mid.setup (rate, 18.0f, 40.0f, -9.5f, comp + 1.3f, 0.0f);
        channel.high.setup (rate, 9.0f, 25.0f, -10.0f, comp + 1.8f, 0.0f);
        channel.keyed.setup (rate, 20.0f, 200.0f, -2.8f, settings.realtime ? shared + 1.4f : ((comp + 3.0f) / 4.0f) * 1.4f, 0.2f);
        channel.glue.setup (rate, 13.0f, 100.0f, -1.9f, shared + 1.6f, 0.5f);
        if (settings.realtime)
            channel.midKeyed.setup (rate, 13.0f, 100.0f, -2.0f, shared + 1.4f, 0.0f);
        else
            channel.midKeyed.setup (rate, 7.0f, 120.0f, -1.8f, shared + 1.1f, 0.0f);
    }
}

void MasteringNetwork::setUpLimiters (const ParameterSet& parameters)
{
    const auto release = parameters[MasteringParameter::loudnessRelease];
    // The knob is worth 8 dB of drive per unit: 0.5 gives 4 dB, a gain of about 1.58 into the
    // loudness limiter.
    const auto drive = decibelsToGain (parameters[MasteringParameter::loudness] * 8.0f);

    for (auto& channel : channels)
    {
        channel.loudness.setup (settings.sampleRate, release * (settings.realtime ? 80.0f : 40.0f), -0.5f, 1.0f);
        channel.loudness.inputGain = drive;
        channel.output.setup (settings.sampleRate, 44.0f, -0.25f, 1.0f);
    }
}

void MasteringNetwork::setUpMonoBassFilter (const ParameterSet& parameters)
{
    monoBassFilter.type = Biquad::highpass;
    monoBassFilter.peakGainDb = 0.0;
    monoBassFilter.q = 0.707;
    monoBassFilter.frequency = parameters[MasteringParameter::lowCutStereo] * 200.0f / settings.sampleRate;
    monoBassFilter.calculateCoefficients();
}

MasteringNetwork::BandOutputs MasteringNetwork::splitBands (Lanes input) noexcept
{
    std::array<Lanes, BandPlan::maxLowpasses> lowpassed;
    for (int i = 0; i < lowpassCount; ++i)
        lowpassed[(size_t) i] = lowpasses[(size_t) i].processSample (input);
    const auto delayed = dry.processSample (input);

    // Band k lies between lowpass k and k + 1 (1-based); the top band is the
    // delayed input above the last lowpass. Below the first is the low cut.
    const auto band = [&] (int k)
    {
        const auto upper = k == lowpassCount ? delayed : lowpassed[(size_t) k];
        return (upper - lowpassed[(size_t) k - 1]) * bandGains[(size_t) k];
    };

    BandOutputs outputs;
    // These fixed sums read bands 1 to 8, so the plan must supply at least 8 lowpasses. With
    // exactly 8, band 8 is the top band and the loop adds nothing; with 11, it adds bands 9 to 11.
    outputs.low = band (1) + band (2) + band (3);
    outputs.mid = band (4) + band (5) + band (6) + band (7);
    outputs.high = band (8);
    for (int k = 9; k <= lowpassCount; ++k)
        outputs.high = outputs.high + band (k);
    return outputs;
}

float MasteringNetwork::processOutputSection (ChannelDynamics& dynamics, float x, float midC, float highC) noexcept
{
    x = dynamics.loudness.processSample (x);
    // The key is mid plus high, taken before the mid/side stage; the low band is left out of it.
    x = dynamics.keyed.processSample (x, midC + highC);
    x = dynamics.output.processSample (x);
    x = dynamics.glue.processSample (x);
    return dynamics.midKeyed.processSample (x, midC);
}

void MasteringNetwork::processFrame (float& left, float& right) noexcept
{
    auto input = Lanes (0.0f);
    input.set (0, left);
    input.set (1, right);
    const auto bands = splitBands (input);

    std::array<float, 2> midC {}, highC {}, sum {};
    for (size_t c = 0; c < 2; ++c)
    {
        const auto lowC = channels[c].low.processSample (bands.low.get (c));
        midC[c] = channels[c].mid.processSample (bands.mid.get (c));
        highC[c] = channels[c].high.processSample (bands.high.get (c));
        sum[c] = lowC + midC[c] + highC[c];
    }

    // Mid/side: the side loses its bass below the mono-bass frequency and
    // gains 3 dB above about 5 kHz.
    const auto mid = (float) (((double) sum[0] + (double) sum[1]) * 0.5);
    // The side is half of right minus left, so subtracting it gives left and adding it gives
    // right. For 0.6 and 0.2, mid is 0.4 and side is -0.2; unfiltered, that returns 0.4 + 0.2 =
    // 0.6 and 0.4 - 0.2 = 0.2.
    const auto side = mid - sum[0];
    const auto monoSide = (float) monoBassFilter.processSample (side);
    const auto shapedSide = (float) sideShelf.processSample (monoSide);

    left = processOutputSection (channels[0], mid - shapedSide, midC[0], highC[0]);
    right = processOutputSection (channels[1], mid + shapedSide, midC[1], highC[1]);
}
