#include "TonalBalance.h"

#include <algorithm>
#include <cmath>

namespace
{
// Loud passages: frames within this much of the loud end of the track.
constexpr double loudPassageRangeDb = 20.0;
// The loud end: the level that this share of the frames reach.
constexpr double loudEndShare = 0.05;

double decibels (double power)
{
    return 10.0 * std::log10 (std::max (power, 1.0e-30));
}
}

TonalBalanceMeter::TonalBalanceMeter (double sampleRate)
    : rate (sampleRate), window ((size_t) fftSize), midSamples ((size_t) fftSize), sideSamples ((size_t) fftSize),
      spectrum ((size_t) fftSize * 2), bandOfBin ((size_t) fftSize / 2 + 1, -1)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, false);
    for (size_t bin = 1; bin < bandOfBin.size(); ++bin)
    {
        const auto frequency = (double) bin * rate / fftSize;
        for (int band = 0; band < TonalBalance::bandCount; ++band)
        {
            const auto centre = TonalBalance::bandCentres[(size_t) band];
            if (frequency >= centre / std::sqrt (2.0) && frequency < centre * std::sqrt (2.0))
                bandOfBin[bin] = band;
        }
    }
}

void TonalBalanceMeter::add (const float* left, const float* right, int count)
{
    for (int i = 0; i < count; ++i)
    {
        midSamples[(size_t) filled] = 0.5f * (left[i] + right[i]);
        sideSamples[(size_t) filled] = 0.5f * (left[i] - right[i]);
        if (++filled == fftSize)
        {
            analyseFrame();
            // Frames overlap by half: the second half starts the next one.
            std::copy (midSamples.begin() + hop, midSamples.end(), midSamples.begin());
            std::copy (sideSamples.begin() + hop, sideSamples.end(), sideSamples.begin());
            filled = fftSize - hop;
        }
    }
}

void TonalBalanceMeter::analyseFrame()
{
    Frame frame;
    for (auto* samples : { &midSamples, &sideSamples })
    {
        const auto isMid = samples == &midSamples;
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        for (size_t i = 0; i < (size_t) fftSize; ++i)
            spectrum[i] = (*samples)[i] * window[i];
        fft.performFrequencyOnlyForwardTransform (spectrum.data(), true);
        auto& bands = isMid ? frame.mid : frame.side;
        auto& total = isMid ? frame.midPower : frame.sidePower;
        for (size_t bin = 1; bin < bandOfBin.size(); ++bin)
        {
            const auto power = (double) spectrum[bin] * spectrum[bin];
            total += power;
            if (bandOfBin[bin] >= 0)
                bands[(size_t) bandOfBin[bin]] += power;
        }
    }
    frames.push_back (frame);
}

std::optional<TonalBalance> TonalBalanceMeter::result() const
{
    std::vector<double> levels;
    for (const auto& frame : frames)
        if (frame.midPower > 0.0)
            levels.push_back (decibels (frame.midPower));
    if (levels.empty())
        return std::nullopt;

    const auto loudEnd = levels.begin() + (std::ptrdiff_t) ((double) (levels.size() - 1) * (1.0 - loudEndShare));
    std::nth_element (levels.begin(), loudEnd, levels.end());
    const auto gate = *loudEnd - loudPassageRangeDb;

    Frame sum;
    int counted = 0;
    for (const auto& frame : frames)
    {
        if (frame.midPower <= 0.0 || decibels (frame.midPower) < gate)
            continue;
        ++counted;
        sum.midPower += frame.midPower;
        sum.sidePower += frame.sidePower;
        for (size_t band = 0; band < sum.mid.size(); ++band)
        {
            sum.mid[band] += frame.mid[band];
            sum.side[band] += frame.side[band];
        }
    }

    TonalBalance balance;
    for (size_t band = 0; band < sum.mid.size(); ++band)
    {
        balance.midDb[band] = decibels (sum.mid[band]) - decibels (sum.midPower);
        balance.sideDb[band] = decibels (sum.side[band]) - decibels (sum.midPower);
    }
    balance.sideToMidDb = decibels (sum.sidePower) - decibels (sum.midPower);
    balance.loudSeconds = counted * (double) hop / rate;
    return balance;
}
