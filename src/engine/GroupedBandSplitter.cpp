/*
 * Folds the gain-weighted bands into three FIRs, so a sample costs three convolutions however many
 * lowpasses the plan has. design must come first: it computes the lowpass taps, clears the
 * histories and ends in setGains, which rebuilds the group taps. processChannel reads those taps,
 * so neither may run beside it.
 */
#include "GroupedBandSplitter.h"

#include "dsp/FIRFilter.h"
#include "dsp/GroupConvolution.h"

void GroupedBandSplitter::design (const BandPlan& plan, int firLength, double sampleRate)
{
    length = firLength;
    lowpassCount = plan.lowpassCount;

    lowpassTaps.resize ((size_t) lowpassCount);
    DSP::FIRFilter<float> designer;
    for (int k = 0; k < lowpassCount; ++k)
    {
        designer.design (firLength, sampleRate, plan.cutoffsHz[(size_t) k]);
        lowpassTaps[(size_t) k] = designer.coefficients;
    }

    for (auto& taps : groupTaps)
        taps.assign ((size_t) length, 0.0f);
    for (auto& history : histories)
    {
        history.samples.assign (2 * (size_t) length, 0.0f);
        history.position = 0;
    }
    setGains (plan);
}

void GroupedBandSplitter::setGains (const BandPlan& plan)
{
    std::array<double, BandPlan::maxLowpasses + 1> gains {};
    for (size_t band = 0; band < gains.size(); ++band)
        gains[band] = decibelsToGain (plan.gainsDb[band]);

    // Tap i of every filter weighs the input i samples after the oldest in
    // the window; the dry path is the input length / 2 samples back.
    const auto dryTap = length / 2 - 1;
    const auto bandTap = [&] (int band, int i)
    {
        // Band k is lowpass k minus lowpass k - 1; the top band takes the dry path in place of a
        // lowpass. With every gain at 1 the bands telescope to the dry path minus lowpass 0, whose
        // content reaches no group.
        const auto upper = band == lowpassCount ? (i == dryTap ? 1.0 : 0.0) : (double) lowpassTaps[(size_t) band][(size_t) i];
        return gains[(size_t) band] * (upper - (double) lowpassTaps[(size_t) band - 1][(size_t) i]);
    };

    for (int i = 0; i < length; ++i)
    {
        groupTaps[0][(size_t) i] = (float) (bandTap (1, i) + bandTap (2, i) + bandTap (3, i));
        // Bands 1 to 7 are summed unconditionally, so the plan needs at least seven lowpasses.
        groupTaps[1][(size_t) i] = (float) (bandTap (4, i) + bandTap (5, i) + bandTap (6, i) + bandTap (7, i));
        double high = 0.0;
        for (int band = 8; band <= lowpassCount; ++band)
            high += bandTap (band, i);
        groupTaps[2][(size_t) i] = (float) high;
    }
}

void GroupedBandSplitter::processChannel (int channel, const float* input, int frames, BandBlock& out) noexcept
{
    auto& history = histories[(size_t) channel];
    auto* samples = history.samples.data();
    auto& low = out.low[(size_t) channel];
    auto& mid = out.mid[(size_t) channel];
    auto& high = out.high[(size_t) channel];

    for (int i = 0; i < frames; ++i)
    {
        // With length 4 and position 1, the input lands at 1 and 5, position becomes 2, and the
        // window from 2 to 5 ends with it.
        samples[history.position] = input[i];
        samples[history.position + length] = input[i];
        history.position = history.position + 1 == length ? 0 : history.position + 1;

        DSP::convolveThree (samples + history.position, groupTaps[0].data(), groupTaps[1].data(), groupTaps[2].data(),
                            length, low[(size_t) i], mid[(size_t) i], high[(size_t) i]);
    }
}
