/*
 * Measures how a track's power is spread over frequency in its loud passages. The meter collects
 * samples into half-overlapping frames, turns them into band powers and adds these to a class
 * chosen by the frame's mid level. Since the loud end is known only after the last frame, result()
 * picks the classes to sum at the end. densityDb then reads the finished bands as power per hertz.
 */
#include "LongTermSpectrum.h"

#include <algorithm>
#include <cmath>

namespace
{
// Loud passages: frames within this much of the loud end of the track.
constexpr double loudPassageRangeDb = 20.0;
// The loud end: the level that this share of the frames reach.
constexpr double loudEndShare = 0.05;
constexpr double classStepDb = 0.5;

double decibels (double power)
{
    // The floor turns zero power into -300 dB instead of minus infinity.
    return 10.0 * std::log10 (std::max (power, 1.0e-30));
}

// About a third of a second: a few hertz per bin, fine enough for the bass
// bands, at any rate.
int frameSizeFor (double rate)
{
    // At 48 kHz, 0.3 s is 14400 samples, so 16384 is enough; at 96 kHz, 28800 samples need 32768.
    int size = 1 << 14;
    while (size < rate * 0.3)
        size *= 2;
    return size;
}
}

double LongTermSpectrum::centreHz (int band)
{
    return 1000.0 * std::pow (2.0, (double) (band - bandsBelow1k) / bandsPerOctave);
}

int LongTermSpectrum::bandAt (double hz)
{
    // The inverse of centreHz, rounded to the nearest band: 1 kHz is band 144 and 2 kHz is band
    // 168.
    return (int) std::lround (bandsPerOctave * std::log2 (hz / 1000.0)) + bandsBelow1k;
}

std::optional<double> LongTermSpectrum::densityDb (const std::vector<double>& bands, double hz, double octaves) const
{
    // The bands at the window's edges count in part, so that it spans
    // exactly `octaves`.
    const auto halfWidth = 0.5 * octaves * bandsPerOctave;
    const auto reach = (int) std::ceil (halfWidth + 0.5);
    const auto centre = bandAt (hz);
    double power = 0.0, width = 0.0;
    for (auto band = std::max (0, centre - reach); band <= std::min (bandCount - 1, centre + reach); ++band)
    {
        // For a third of an octave halfWidth is 4: the bands up to 3 away count whole and those 4
        // away count half, which makes 7 + 2 × 0.5 = 8 bands, or 8/24 of an octave.
        const auto share = std::clamp (halfWidth + 0.5 - std::abs (band - centre), 0.0, 1.0);
        power += share * bands[(size_t) band];
        width += share * hertz[(size_t) band];
    }
    // No bin feeds these bands, as happens above the Nyquist frequency, so there is no width to
    // divide by.
    if (width <= 0.0)
        return std::nullopt;
    return decibels (power / width);
}

LongTermSpectrumMeter::LongTermSpectrumMeter (double sampleRate)
    : rate (sampleRate), spectrum (frameSizeFor (sampleRate)), hop (spectrum.size() / 2),
      midSamples ((size_t) spectrum.size()), sideSamples ((size_t) spectrum.size()),
      bandOfBin ((size_t) spectrum.size() / 2 + 1, -1), bandHertz ((size_t) LongTermSpectrum::bandCount),
      midBands (bandHertz.size()), sideBands (bandHertz.size())
{
    const auto binHertz = rate / spectrum.size();
    // Starts at 1 because bin 0 is 0 Hz, which has no logarithm. Bins outside the bands keep -1.
    // Low bands can be narrower than a bin (2.9 Hz at 48 kHz, against 0.9 Hz for a band near 31
    // Hz), so some get no bin and keep a width of 0.
    for (size_t bin = 1; bin < bandOfBin.size(); ++bin)
    {
        const auto band = LongTermSpectrum::bandAt ((double) bin * binHertz);
        if (band >= 0 && band < LongTermSpectrum::bandCount)
        {
            bandOfBin[bin] = band;
            bandHertz[(size_t) band] += binHertz;
        }
    }
}

void LongTermSpectrumMeter::add (const float* left, const float* right, int count)
{
    const auto size = (size_t) spectrum.size();
    for (int i = 0; i < count; ++i)
    {
        midSamples[(size_t) filled] = 0.5f * (left[i] + right[i]);
        sideSamples[(size_t) filled] = 0.5f * (left[i] - right[i]);
        if (++filled == (int) size)
        {
            analyseFrame();
            // Frames overlap by half: the second half starts the next one.
            std::copy (midSamples.begin() + hop, midSamples.end(), midSamples.begin());
            std::copy (sideSamples.begin() + hop, sideSamples.end(), sideSamples.begin());
            // The next frame is due after `hop` more samples. Samples that do not complete a frame
            // by the end of the track are not measured, so a track shorter than one frame gives no
            // result.
            filled = (int) size - hop;
        }
    }
}

void LongTermSpectrumMeter::analyseFrame()
{
    std::fill (midBands.begin(), midBands.end(), 0.0);
    std::fill (sideBands.begin(), sideBands.end(), 0.0);
    double midPower = 0.0, sidePower = 0.0;
    for (auto* samples : { &midSamples, &sideSamples })
    {
        const auto isMid = samples == &midSamples;
        auto& bands = isMid ? midBands : sideBands;
        auto& total = isMid ? midPower : sidePower;
        const auto& power = spectrum.of (samples->data());
        for (size_t bin = 1; bin < power.size(); ++bin)
        {
            // The total also takes in bins outside the bands, since the bands are later given
            // relative to the whole mid power.
            total += power[bin];
            if (bandOfBin[bin] >= 0)
                bands[(size_t) bandOfBin[bin]] += power[bin];
        }
    }
    if (midPower <= 0.0)
        return;

    // A mid level of -20.3 dB gives floor(-40.6) = -41, the class from -20.5 up to -20 dB.
    auto& level = classes[(int) std::floor (decibels (midPower) / classStepDb)];
    if (level.frames == 0)
    {
        level.mid.assign ((size_t) LongTermSpectrum::bandCount, 0.0);
        level.side.assign ((size_t) LongTermSpectrum::bandCount, 0.0);
    }
    ++level.frames;
    level.midPower += midPower;
    level.sidePower += sidePower;
    for (size_t band = 0; band < midBands.size(); ++band)
    {
        level.mid[band] += midBands[band];
        level.side[band] += sideBands[band];
    }
}

std::optional<LongTermSpectrum> LongTermSpectrumMeter::result() const
{
    int frames = 0;
    for (const auto& [key, level] : classes)
        frames += level.frames;
    if (frames == 0)
        return std::nullopt;

    // The class of the frame at the loud end, counted from the quiet one.
    const auto loudEndIndex = (int) ((double) (frames - 1) * (1.0 - loudEndShare));
    int loudEndKey = classes.rbegin()->first, counted = 0;
    for (const auto& [key, level] : classes)
    {
        counted += level.frames;
        if (counted > loudEndIndex)
        {
            loudEndKey = key;
            break;
        }
    }
    // 20 dB are 40 classes, so a loud end in class -41 lets in the classes from -81 up.
    const auto gateKey = loudEndKey - (int) std::lround (loudPassageRangeDb / classStepDb);

    LongTermSpectrum sum;
    sum.mid.assign ((size_t) LongTermSpectrum::bandCount, 0.0);
    sum.side.assign ((size_t) LongTermSpectrum::bandCount, 0.0);
    sum.hertz = bandHertz;
    double midPower = 0.0, sidePower = 0.0;
    int loudFrames = 0;
    for (auto level = classes.lower_bound (gateKey); level != classes.end(); ++level)
    {
        loudFrames += level->second.frames;
        midPower += level->second.midPower;
        sidePower += level->second.sidePower;
        for (size_t band = 0; band < sum.mid.size(); ++band)
        {
            sum.mid[band] += level->second.mid[band];
            sum.side[band] += level->second.side[band];
        }
    }
    for (size_t band = 0; band < sum.mid.size(); ++band)
    {
        // midPower is above zero here: the loud end's own class is in the sum, and analyseFrame
        // drops frames without mid power. The side is divided by the mid's power too, so that the
        // two compare directly.
        sum.mid[band] /= midPower;
        sum.side[band] /= midPower;
    }
    sum.sideToMidDb = decibels (sidePower) - decibels (midPower);
    // Frames overlap by half, so each one stands for `hop` new samples, not for its full length.
    sum.loudSeconds = loudFrames * (double) hop / rate;
    return sum;
}
