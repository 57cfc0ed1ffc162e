/*
 * Folds the bands into three sets of taps, so each channel needs three convolutions however many
 * lowpasses the plan has. Filtering is linear, so summing scaled tap differences gives the same
 * groups as combining filtered signals, apart from rounding. design lays down the lowpass taps and
 * buffers; setGains and retune derive the group taps from them and hand these to the convolvers.
 * processChannel then filters a block against that channel's own history, so blocks must arrive in
 * order.
 */
#include "GroupedBandSplitter.h"

#include "dsp/FIRFilter.h"
#include "dsp/GroupConvolution.h"

void GroupedBandSplitter::design (const BandPlan& plan, int firLength, double sampleRate, int maxBlockFrames,
                                  Convolution newConvolution)
{
    length = firLength;
    rate = sampleRate;
    lowpassCount = plan.lowpassCount;
    convolution = newConvolution;
    // Reads length, rate and lowpassCount from the members, so those are set first.
    lowpassTaps = designLowpasses (plan);
    cutoffsHz = plan.cutoffsHz;

    for (auto& channel : channels)
    {
        channel.line.assign ((size_t) (length + maxBlockFrames), 0.0f);
        if (convolution == Convolution::wholeHops)
        {
            channel.longHops.prepare (length, longHopFactor * length);
            channel.convolver.prepare (length, length);
        }
        if (convolution == Convolution::partitioned)
            channel.partitioned.prepare (length, partitionFrames);
    }
    setGains (plan);
}

std::vector<std::vector<float>> GroupedBandSplitter::designLowpasses (const BandPlan& plan) const
{
    std::vector<std::vector<float>> lowpasses;
    for (int k = 0; k < lowpassCount; ++k)
        lowpasses.push_back (designLowpass (plan.cutoffsHz[(size_t) k]));
    return lowpasses;
}

std::vector<float> GroupedBandSplitter::designLowpass (double cutoffHz) const
{
    std::vector<float> taps ((size_t) length);
    designLowpassInto (taps, cutoffHz);
    return taps;
}

void GroupedBandSplitter::designLowpassInto (std::vector<float>& taps, double cutoffHz) const noexcept
{
    if (cutoffHz < rate / 2.0)
    {
        // The cutoff as an angle per sample: 12 kHz at a 48 kHz rate gives pi / 2.
        const auto omega = cutoffHz * juce::MathConstants<double>::pi / (rate / 2.0);
        for (int i = 0; i < length; ++i)
            taps[(size_t) i] = DSP::FIRFilter<float>::tap (i, length, omega);
        return;
    }

    // Above Nyquist a lowpass passes everything: the dry path. The bands
    // above it are empty, rather than aliased back down.
    std::fill (taps.begin(), taps.end(), 0.0f);
    // This is the same tap as the dry path in fillGroupTaps, so the two cancel exactly in a band
    // between them. With 8 taps it is tap 3, four samples before the newest at tap 7.
    taps[(size_t) (length / 2 - 1)] = 1.0f;
}

void GroupedBandSplitter::setGains (const BandPlan& plan)
{
    // Uses the stored lowpasses, so a changed cutoff in `plan` has no effect here; retune takes
    // those up.
    groupTaps = groupTapsFor (plan, lowpassTaps);
    giveTapsToConvolvers();
}

// Must follow every change to groupTaps, or the convolvers would not be told of it. The direct
// loop in processChannel reads groupTaps itself and needs no call.
void GroupedBandSplitter::giveTapsToConvolvers() noexcept
{
    for (auto& channel : channels)
    {
        if (convolution == Convolution::wholeHops)
            for (auto* convolver : { &channel.longHops, &channel.convolver })
                convolver->setTaps ({ groupTaps[0].data(), groupTaps[1].data(), groupTaps[2].data() });
        if (convolution == Convolution::partitioned)
            channel.partitioned.setTaps ({ groupTaps[0].data(), groupTaps[1].data(), groupTaps[2].data() });
    }
}

// Rewrites the existing vectors instead of building new ones as setGains does. The lowpass count
// stays as designed, so the plan must be of the same kind, offline or realtime.
void GroupedBandSplitter::retune (const BandPlan& plan) noexcept
{
    // Only the lowest cutoff follows a knob: the rest are redesigned only
    // if a plan ever moves them.
    for (int k = 0; k < lowpassCount; ++k)
        if (plan.cutoffsHz[(size_t) k] != cutoffsHz[(size_t) k])
            designLowpassInto (lowpassTaps[(size_t) k], plan.cutoffsHz[(size_t) k]);
    cutoffsHz = plan.cutoffsHz;
    fillGroupTaps (plan, lowpassTaps, groupTaps);
    giveTapsToConvolvers();
}

std::array<std::vector<float>, 3> GroupedBandSplitter::groupTapsFor (const BandPlan& plan,
                                                                     const std::vector<std::vector<float>>& lowpasses) const
{
    std::array<std::vector<float>, 3> groups;
    for (auto& taps : groups)
        taps.assign ((size_t) length, 0.0f);
    fillGroupTaps (plan, lowpasses, groups);
    return groups;
}

void GroupedBandSplitter::fillGroupTaps (const BandPlan& plan, const std::vector<std::vector<float>>& lowpasses,
                                         std::array<std::vector<float>, 3>& groups) const noexcept
{
    std::array<double, BandPlan::maxLowpasses + 1> gains {};
    for (size_t band = 0; band < gains.size(); ++band)
        gains[band] = decibelsToGain (plan.gainsDb[band]);

    // Tap i of every filter weighs the input i samples after the oldest in
    // the window; the dry path is the input length / 2 samples back.
    const auto dryTap = length / 2 - 1;
    const auto bandTap = [&] (int band, int i)
    {
        // Lowpasses are stored from 0, so entry `band` is the upper edge and the one before it the
        // lower. The top band has no upper lowpass and takes a single 1 at the dry tap. Sums stay
        // in double and are rounded to float once per group.
        const auto upper = band == lowpassCount ? (i == dryTap ? 1.0 : 0.0) : (double) lowpasses[(size_t) band][(size_t) i];
        return gains[(size_t) band] * (upper - (double) lowpasses[(size_t) band - 1][(size_t) i]);
    };

    for (int i = 0; i < length; ++i)
    {
        groups[0][(size_t) i] = (float) (bandTap (1, i) + bandTap (2, i) + bandTap (3, i));
        groups[1][(size_t) i] = (float) (bandTap (4, i) + bandTap (5, i) + bandTap (6, i) + bandTap (7, i));
        double high = 0.0;
        for (int band = 8; band <= lowpassCount; ++band)
            high += bandTap (band, i);
        groups[2][(size_t) i] = (float) high;
    }
}

void GroupedBandSplitter::processChannel (int channel, const float* input, int frames, BandBlock& out) noexcept
{
    auto& state = channels[(size_t) channel];
    auto* low = out.low[(size_t) channel].data();
    auto* mid = out.mid[(size_t) channel].data();
    auto* high = out.high[(size_t) channel].data();
    if (convolution == Convolution::partitioned)
    {
        // This convolver is given only the new input, and `line` is left untouched on this path.
        state.partitioned.process (input, frames, { low, mid, high });
        return;
    }

    auto* line = state.line.data();
    // The first `length` samples are history from earlier blocks. `frames` may not exceed the
    // maxBlockFrames given to design, or the copy would overrun the line.
    std::copy (input, input + frames, line + length);

    // Output i's window is the `length` inputs ending with input i.
    int i = 0;
    // Takes as many long hops as fit, then shorter ones, and leaves the rest to the direct loop.
    // If the hops were 4096 and 1024, 5500 frames would take one of each and leave 380.
    if (convolution == Convolution::wholeHops)
        for (auto* convolver : { &state.longHops, &state.convolver })
            for (const auto hop = convolver->hopLength(); i + hop <= frames; i += hop)
                convolver->processHop (line + i, { low + i, mid + i, high + i });

    // Starting at i + 1 makes the window end at line[i + length], which is input i.
    for (; i < frames; ++i)
        DSP::convolveThree (line + i + 1, groupTaps[0].data(), groupTaps[1].data(), groupTaps[2].data(), length,
                            low[i], mid[i], high[i]);

    // Keeps the newest `length` samples as history for the next block. For a block shorter than
    // that the ranges overlap, which a forward copy to a lower address allows.
    std::copy (line + frames, line + frames + length, line);
}
