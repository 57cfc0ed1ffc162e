#pragma once

#include "dsp/SecondOrderIIRFilter.h"

#include <array>
#include <atomic>
#include <vector>

// Loudness as ITU-R BS.1770-4 and EBU R128 define it, for one or two
// channels at any rate: K-weighting, 400 ms blocks every 100 ms (75 %
// overlap), momentary (400 ms) and short-term (3 s) loudness, integrated
// loudness gated at −70 LUFS and −10 LU, and the loudness range (short-term
// values gated at −70 LUFS and −20 LU, 10th to 95th percentile).
//
// Momentary and short-term loudness are published from the first 100 ms
// after a reset, bins not yet filled counting as silence; the maxima, the
// integrated loudness and the range count a window only once it is full.
// prepare allocates; process and reset do not, and process takes any block
// size. Results are published as whole floats, readable from any thread;
// `noMeasurement` stands for "not measured yet" or silence.
class LoudnessMeter
{
public:
    static constexpr float noMeasurement = -300.0f;

    // A live meter publishes its integrated loudness and range every 100 ms;
    // one over a whole track leaves them to integratedNow and rangeNow,
    // asked once at the end: working them out every 100 ms of a track
    // cost a tenth of its measuring.
    enum class GatedResults
    {
        live,
        atTheEnd
    };

    explicit LoudnessMeter (GatedResults gatedResults = GatedResults::live);

    void prepare (double sampleRate);
    void reset() noexcept;
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    // The integrated loudness and range of all measured since the reset,
    // worked out now; noMeasurement while there is none.
    float integratedNow() const noexcept;
    float rangeNow() const noexcept;

    std::atomic<float> momentaryLoudness { noMeasurement };
    std::atomic<float> shortTermLoudness { noMeasurement };
    std::atomic<float> integratedLoudness { noMeasurement };
    std::atomic<float> loudnessRange { noMeasurement };
    std::atomic<float> maxMomentaryLoudness { noMeasurement };
    std::atomic<float> maxShortTermLoudness { noMeasurement };

private:
    // Counts and summed powers of values in 0.01 LU steps from −70 LUFS up:
    // fixed size, so recording never allocates, and sums stay exact.
    class Histogram
    {
    public:
        void allocate();
        void clear() noexcept;
        void add (double power) noexcept;
        // Mean power of the values at or above `gateLufs`.
        double meanPowerFrom (double gateLufs) const noexcept;
        double meanPower() const noexcept { return count > 0 ? powerSum / count : 0.0; }
        // The loudness below which `share` of the values at or above the gate lie.
        double percentileFrom (double gateLufs, double share) const noexcept;

    private:
        std::vector<int> counts;
        std::vector<double> powers;
        long long count = 0;
        double powerSum = 0.0;
    };

    void measureChunk (int numChannels, int numSamples) noexcept;
    void completeBin() noexcept;
    double windowPower (int bins) const noexcept;

    GatedResults gatedResults;
    SecondOrderIIRFilter shelf, highPass;
    juce::AudioBuffer<float> chunk;
    int samplesPerBin = 4800;
    static constexpr int binsInRing = 30; // 3 s of 100 ms bins
    std::array<std::array<double, binsInRing>, 2> bins {};
    int currentBin = 0;
    int samplesInBin = 0;
    int binsFilled = 0;
    Histogram blocks, shortTerms;
};
