/*
 * Measures loudness by filtering the signal in small chunks and summing its squares into 100 ms
 * bins held in a 3 s ring. Whenever a bin is complete, completeBin reads the ring back over 400 ms
 * and 3 s, publishes both values and records those past the absolute gate in two histograms. The
 * integrated loudness and the range come from these histograms, either during processing or when
 * asked for. prepare has to run for the track's own rate before samples go in, as the constructor
 * sets up 48 kHz.
 */
#include "LoudnessMeter.h"

#include <cmath>

namespace
{
constexpr double absoluteGate = -70.0;
constexpr double step = 0.01;   // LU per histogram bin
constexpr int histogramBins = 8000; // −70 to +10 LUFS
constexpr int chunkFrames = 512;

double loudnessOf (double power)
{
    return power > 0.0 ? -0.691 + 10.0 * std::log10 (power) : -std::numeric_limits<double>::infinity();
}

float published (double loudness)
{
    // Lifts the minus infinity of silence to noMeasurement, so that a finite number is published.
    return (float) std::max (loudness, (double) LoudnessMeter::noMeasurement);
}

int binOf (double loudness)
{
    // A loudness of -23.004 lies 46.996 above the gate and falls in bin 4699. Values beyond either
    // end are counted in the outermost bin.
    return std::clamp ((int) std::floor ((loudness - absoluteGate) / step), 0, histogramBins - 1);
}
}

// The K-weighting's two stages, given at 48 kHz and re-derived for other rates.
LoudnessMeter::LoudnessMeter (GatedResults gated)
    : gatedResults (gated),
      shelf (1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585),
      highPass (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621)
{
    prepare (48000.0);
}

void LoudnessMeter::prepare (double sampleRate)
{
    shelf.prepare (sampleRate, 2);
    highPass.prepare (sampleRate, 2);
    chunk.setSize (2, chunkFrames);
    // 44.1 kHz gives 4410 samples. The minimum of 1 matters because measureChunk would make no
    // headway with bins of zero length.
    samplesPerBin = std::max (1, (int) std::lround (sampleRate / 10.0));
    blocks.allocate();
    shortTerms.allocate();
    reset();
}

void LoudnessMeter::reset() noexcept
{
    for (auto& channel : bins)
        channel.fill (0.0);
    currentBin = 0;
    samplesInBin = 0;
    binsFilled = 0;
    blocks.clear();
    shortTerms.clear();
    for (auto* value : { &momentaryLoudness, &shortTermLoudness, &integratedLoudness, &loudnessRange,
                         &maxMomentaryLoudness, &maxShortTermLoudness })
        value->store (noMeasurement);
}

void LoudnessMeter::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto used = std::min (numChannels, 2);
    for (int done = 0; done < numSamples; done += chunkFrames)
    {
        const auto frames = std::min (chunkFrames, numSamples - done);
        // Shrinks the buffer for a short last chunk without reallocating; prepare has already
        // given it room for a full one.
        chunk.setSize (2, frames, false, false, true);
        for (int c = 0; c < used; ++c)
            chunk.copyFrom (c, 0, channels[c] + done, frames);
        SecondOrderIIRFilter::processInSeries (shelf, highPass, chunk);
        measureChunk (used, frames);
    }
}

void LoudnessMeter::measureChunk (int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples;)
    {
        // Runs to the end of the chunk or of the bin, whichever comes first. At 48 kHz a bin ends
        // 192 samples into its tenth chunk, and the other 320 open the next bin.
        const auto portion = std::min (numSamples - i, samplesPerBin - samplesInBin);
        // Both channels' sums in one loop, each waiting only on itself.
        const auto* left = chunk.getReadPointer (0, i);
        // With one channel this is the left one again; its sum is then left out below.
        const auto* right = chunk.getReadPointer (numChannels - 1, i);
        double leftSum = 0.0, rightSum = 0.0;
        for (int k = 0; k < portion; ++k)
        {
            leftSum += (double) left[k] * left[k];
            rightSum += (double) right[k] * right[k];
        }
        bins[0][(size_t) currentBin] += leftSum;
        if (numChannels == 2)
            bins[1][(size_t) currentBin] += rightSum;
        i += portion;
        samplesInBin += portion;
        if (samplesInBin == samplesPerBin)
            completeBin();
    }
}

float LoudnessMeter::integratedNow() const noexcept
{
    // The second gate is relative: if the blocks past the absolute gate average -18 LUFS, those
    // from -28 up are averaged again. Without blocks there is no mean to set it from.
    return blocks.meanPower() > 0.0 ? published (loudnessOf (blocks.meanPowerFrom (loudnessOf (blocks.meanPower()) - 10.0)))
                                    : noMeasurement;
}

float LoudnessMeter::rangeNow() const noexcept
{
    if (shortTerms.meanPower() <= 0.0)
        return noMeasurement;
    const auto gate = loudnessOf (shortTerms.meanPower()) - 20.0;
    return (float) (shortTerms.percentileFrom (gate, 0.95) - shortTerms.percentileFrom (gate, 0.10));
}

double LoudnessMeter::windowPower (int count) const noexcept
{
    double power = 0.0;
    // Walks back from the bin just filled and wraps around: from bin 1, three back is (1 - 3 + 30)
    // % 30 = 28. The channels' powers are added and not averaged, so the same signal in both reads
    // 3 dB louder than in one.
    for (const auto& channel : bins)
        for (int k = 0; k < count; ++k)
            power += channel[(size_t) ((currentBin - k + binsInRing) % binsInRing)];
    return power / ((double) count * samplesPerBin);
}

void LoudnessMeter::completeBin() noexcept
{
    binsFilled = std::min (binsFilled + 1, binsInRing);

    // Every 100 ms a 400 ms gating block ends, and a 3 s short-term window.
    // Shown from the first 100 ms, bins not yet filled counting as silence;
    // measured (maxima, gating, range) only once a window is full.
    const auto blockPower = windowPower (4);
    const auto momentary = loudnessOf (blockPower);
    momentaryLoudness = published (momentary);
    if (binsFilled >= 4)
    {
        maxMomentaryLoudness = std::max (maxMomentaryLoudness.load(), momentaryLoudness.load());
        // Quieter blocks stay out of the histogram, so its mean power is already gated at -70
        // LUFS.
        if (momentary > absoluteGate)
            blocks.add (blockPower);
        if (gatedResults == GatedResults::live && blocks.meanPower() > 0.0)
            integratedLoudness = integratedNow();
    }

    const auto shortTermPower = windowPower (binsInRing);
    const auto shortTerm = loudnessOf (shortTermPower);
    shortTermLoudness = published (shortTerm);
    if (binsFilled >= binsInRing)
    {
        maxShortTermLoudness = std::max (maxShortTermLoudness.load(), shortTermLoudness.load());
        if (shortTerm > absoluteGate)
            shortTerms.add (shortTermPower);
        if (gatedResults == GatedResults::live && shortTerms.meanPower() > 0.0)
            loudnessRange = rangeNow();
    }

    currentBin = (currentBin + 1) % binsInRing;
    samplesInBin = 0;
    // The ring's oldest bin becomes the current one and must start from zero, because measureChunk
    // adds to what it holds.
    for (auto& channel : bins)
        channel[(size_t) currentBin] = 0.0;
}

void LoudnessMeter::Histogram::allocate()
{
    counts.resize (histogramBins);
    powers.resize (histogramBins);
    clear();
}

void LoudnessMeter::Histogram::clear() noexcept
{
    std::fill (counts.begin(), counts.end(), 0);
    std::fill (powers.begin(), powers.end(), 0.0);
    count = 0;
    powerSum = 0.0;
}

void LoudnessMeter::Histogram::add (double power) noexcept
{
    const auto bin = (size_t) binOf (loudnessOf (power));
    ++counts[bin];
    // The exact power is summed, so the bin's width affects which values pass a gate but not their
    // mean.
    powers[bin] += power;
    ++count;
    powerSum += power;
}

double LoudnessMeter::Histogram::meanPowerFrom (double gateLufs) const noexcept
{
    // The bin holding the gate counts when its centre lies at or above it.
    long long n = 0;
    double sum = 0.0;
    for (auto bin = (size_t) binOf (gateLufs); bin < counts.size(); ++bin)
    {
        // A gate at -28.003 falls in the bin centred on -28.005, which is left out; a gate at
        // -28.007 falls in the same bin and lets it in.
        if (absoluteGate + ((double) bin + 0.5) * step < gateLufs)
            continue;
        n += counts[bin];
        sum += powers[bin];
    }
    return n > 0 ? sum / (double) n : 0.0;
}

double LoudnessMeter::Histogram::percentileFrom (double gateLufs, double share) const noexcept
{
    const auto first = (size_t) binOf (gateLufs);
    long long total = 0;
    for (auto bin = first; bin < counts.size(); ++bin)
        total += counts[bin];
    if (total == 0)
        return 0.0;

    // The value at rank share × (total − 1), counted from the quietest.
    const auto rank = (long long) std::llround (share * (double) (total - 1));
    long long seen = 0;
    for (auto bin = first; bin < counts.size(); ++bin)
    {
        seen += counts[bin];
        if (seen > rank)
            return absoluteGate + ((double) bin + 0.5) * step;
    }
    return absoluteGate + ((double) counts.size() - 0.5) * step;
}
