/*
 * Runs each lowpass over the input and forms bands by subtracting neighbouring outputs, with the
 * delayed input as the upper edge of the top band. The stereo pair travels in one register, so one
 * filter call serves both channels. design must come before process; setGains alone changes the
 * levels and leaves the filters' state as it is.
 */
#include "DirectBandSplitter.h"

void DirectBandSplitter::design (const BandPlan& plan, int firLength, double sampleRate)
{
    lowpassCount = plan.lowpassCount;
    for (int i = 0; i < lowpassCount; ++i)
        lowpasses[(size_t) i].design (firLength, sampleRate, plan.cutoffsHz[(size_t) i]);
    dry.setLength (firLength / 2);
    setGains (plan);
}

void DirectBandSplitter::setGains (const BandPlan& plan)
{
    for (size_t band = 0; band < bandGains.size(); ++band)
        bandGains[band] = Lanes (decibelsToGain (plan.gainsDb[band]));
}

void DirectBandSplitter::process (const float* left, const float* right, int frames, BandBlock& out) noexcept
{
    for (int i = 0; i < frames; ++i)
    {
        auto input = Lanes (0.0f);
        input.set (0, left[i]);
        input.set (1, right[i]);

        std::array<Lanes, BandPlan::maxLowpasses> lowpassed;
        // Each filter advances once per frame, and the bands reuse these stored outputs, since a
        // second call would shift its history twice.
        for (int k = 0; k < lowpassCount; ++k)
            lowpassed[(size_t) k] = lowpasses[(size_t) k].processSample (input);
        const auto delayed = dry.processSample (input);

        // Band k lies between lowpass k and k + 1 (1-based); the top band is
        // the delayed input above the last lowpass. Below the first is the low cut.
        const auto band = [&] (int k)
        {
            const auto upper = k == lowpassCount ? delayed : lowpassed[(size_t) k];
            return (upper - lowpassed[(size_t) k - 1]) * bandGains[(size_t) k];
        };

        // At unity gain the sums telescope: these three bands leave lowpass 4 minus lowpass 1.
        const auto low = band (1) + band (2) + band (3);
        const auto mid = band (4) + band (5) + band (6) + band (7);
        auto high = band (8);
        for (int k = 9; k <= lowpassCount; ++k)
            high = high + band (k);

        for (size_t c = 0; c < 2; ++c)
        {
            out.low[c][(size_t) i] = low.get (c);
            out.mid[c][(size_t) i] = mid.get (c);
            out.high[c][(size_t) i] = high.get (c);
        }
    }
}
