/*
 * Checks two second-order filters by their output rather than their formulas. For the
 * parameterized cases, a fresh Biquad is run through SignalMeasure at DC, at its corner and at
 * Nyquist, and the levels are compared in dB. Later tests cover edge settings of Biquad, then
 * SecondOrderIIRFilter: its coefficients at 48 kHz, its response at another rate, its handling of
 * tiny outputs and its two-filter path. Coefficients must be calculated, or prepare called, before
 * samples go through. Frequencies handed to Biquad and SignalMeasure are fractions of the sample
 * rate, so 0.5 is Nyquist.
 */
#include "dsp/Biquad.h"
#include "dsp/SecondOrderIIRFilter.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Equals itself, so expectLevel can recognise it with a plain ==.
constexpr double silent = -std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so it has to be detected with std::isnan.
constexpr double inBetween = std::numeric_limits<double>::quiet_NaN();

struct ResponseCase
{
    // GoogleTest finds this through argument-dependent lookup and prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo (const ResponseCase& testCase, std::ostream* os) { *os << testCase.name; }

    const char* name;
    int type;
    double gainDb;
    double atDc, atCorner, atNyquist; // dB; `silent`: below -60 dB; `inBetween`: strictly between DC and Nyquist
};

class BiquadResponse : public ::testing::TestWithParam<ResponseCase> {};

// Builds a new filter for each call, so no state from one frequency leaks into the next. The
// corner is fixed at 1000 / 48000, about 0.0208 cycles per sample.
double measure (const ResponseCase& response, double frequency)
{
    Biquad biquad;
    biquad.type = response.type;
    biquad.frequency = 1000.0 / 48000.0;
    biquad.q = 0.707;
    biquad.peakGainDb = response.gainDb;
    biquad.calculateCoefficients();
    return SignalMeasure::gainDb ([&biquad] (float x) { return (float) biquad.processSample (x); }, frequency, 48000);
}

// A silent expectation needs its own branch: the distance from a finite level to minus infinity is
// infinite, so EXPECT_NEAR could not pass.
void expectLevel (double measured, double expected, const char* where)
{
    if (expected == silent)
        EXPECT_LT (measured, -60.0) << where;
    else
        EXPECT_NEAR (measured, expected, 0.1) << where;
}
}

TEST_P (BiquadResponse, KeepsWhatItsTypePromises)
{
    const auto& response = GetParam();
    expectLevel (measure (response, 0.0), response.atDc, "DC");
    const auto corner = measure (response, 1000.0 / 48000.0);
    // This has to come before expectLevel, where a NaN expectation would fail any EXPECT_NEAR.
    if (std::isnan (response.atCorner))
    {
        // The 0.5 dB margins keep a corner that merely sits on one of the plateaus from passing.
        // With 6 dB at DC and 0 dB at Nyquist, the corner must lie between 0.5 and 5.5 dB.
        EXPECT_GT (corner, std::min (response.atDc, response.atNyquist) + 0.5);
        EXPECT_LT (corner, std::max (response.atDc, response.atNyquist) - 0.5);
    }
    else
    {
        expectLevel (corner, response.atCorner, "corner");
    }
    expectLevel (measure (response, 0.5), response.atNyquist, "Nyquist");
}

// The -3 dB corners follow from the q of 0.707 in measure: 20 * log10 (0.707) is about -3.01,
// inside the 0.1 dB tolerance. Case names become part of the test names, so they must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (Types, BiquadResponse,
                          ::testing::Values (ResponseCase { "lowpass", Biquad::lowpass, 0.0, 0.0, -3.0, silent },
                                             ResponseCase { "highpass", Biquad::highpass, 0.0, silent, -3.0, 0.0 },
                                             ResponseCase { "bandpass", Biquad::bandpass, 0.0, silent, 0.0, silent },
                                             ResponseCase { "notch", Biquad::notch, 0.0, 0.0, silent, 0.0 },
                                             ResponseCase { "peakBoost", Biquad::peak, 6.0, 0.0, 6.0, 0.0 },
                                             ResponseCase { "peakCut", Biquad::peak, -6.0, 0.0, -6.0, 0.0 },
                                             ResponseCase { "lowShelfBoost", Biquad::lowShelf, 6.0, 6.0, inBetween, 0.0 },
                                             ResponseCase { "lowShelfCut", Biquad::lowShelf, -6.0, -6.0, inBetween, 0.0 },
                                             ResponseCase { "highShelfBoost", Biquad::highShelf, 6.0, 0.0, inBetween, 6.0 },
                                             ResponseCase { "highShelfCut", Biquad::highShelf, -6.0, 0.0, inBetween, -6.0 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (Biquad, HighShelfBoostsTheTopOfTheBand)
{
    Biquad shelf;
    shelf.type = Biquad::highShelf;
    shelf.frequency = 5000.0 / 44100.0;
    shelf.peakGainDb = 3.0;
    shelf.calculateCoefficients();
    const auto process = [&shelf] (float x) { return (float) shelf.processSample (x); };

    EXPECT_NEAR (SignalMeasure::gainDb (process, 0.0, 44100), 0.0, 0.01);
    EXPECT_NEAR (SignalMeasure::gainDb (process, 18000.0 / 44100.0, 44100), 3.0, 0.25);
}

TEST (Biquad, HighpassAtZeroPassesEverySampleUnchanged)
{
    Biquad monoBass;
    monoBass.type = Biquad::highpass;
    monoBass.frequency = 0.0;
    monoBass.calculateCoefficients();

    // The fixed seed repeats the same samples on every run; they are scaled from [0, 1) to [-1,
    // 1).
    juce::Random random (3);
    for (int i = 0; i < 10000; ++i)
    {
        const auto x = random.nextFloat() * 2.0f - 1.0f;
        ASSERT_EQ ((float) monoBass.processSample (x), x) << i;
    }
}

TEST (Biquad, UnknownTypeKeepsItsCoefficients)
{
    Biquad biquad;
    // Matches none of the filter types, so the calculation must leave a0 at 1 and b1 at 0.
    biquad.type = 9;
    biquad.frequency = 0.1;
    biquad.calculateCoefficients();
    EXPECT_EQ (biquad.a0, 1.0);
    EXPECT_EQ (biquad.b1, 0.0);
}

namespace
{
// The BS.1770 K-weighting shelf stage, as published for 48 kHz.
SecondOrderIIRFilter kWeightingShelf()
{
    // The order is b0, b1, b2, a1, a2, with a leading a0 of 1 implied.
    return { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
}

// Filters one second of a cosine and returns the output to input RMS ratio in dB. Processing
// happens in place, so the input is kept in its own vector for the comparison.
double shelfGainDb (double sampleRate, double frequency)
{
    auto filter = kWeightingShelf();
    filter.prepare (sampleRate, 1);
    const auto samples = (int) sampleRate;
    const auto input = SignalMeasure::cosine (frequency / sampleRate, samples);
    juce::AudioBuffer<float> buffer (1, samples);
    buffer.copyFrom (0, 0, input.data(), samples);
    filter.process (buffer);
    const std::vector<float> output (buffer.getReadPointer (0), buffer.getReadPointer (0) + samples);
    return SignalMeasure::toDb (SignalMeasure::rms (output, samples / 2) / SignalMeasure::rms (input, samples / 2));
}
}

// Exact equality is intended: at 48 kHz the values must arrive untouched, without even rounding
// from a recalculation.
TEST (SecondOrderIIRFilter, UsesThePublishedCoefficientsAt48k)
{
    auto filter = kWeightingShelf();
    filter.prepare (48000.0, 2);
    EXPECT_EQ (filter.activeB0, 1.53512485958697);
    EXPECT_EQ (filter.activeB1, -2.69169618940638);
    EXPECT_EQ (filter.activeB2, 1.19839281085285);
    EXPECT_EQ (filter.activeA1, -1.69065929318241);
    EXPECT_EQ (filter.activeA2, 0.73248077421585);
}

// Unchanged coefficients would scale the curve with the sample rate, moving a feature at 1000 Hz
// down to 918.75 Hz, so the gains are compared at equal frequencies in Hz.
TEST (SecondOrderIIRFilter, ReDerivedFilterSoundsTheSameAt44k)
{
    for (const auto frequency : { 20.0, 100.0, 1000.0, 10000.0 })
        EXPECT_NEAR (shelfGainDb (44100.0, frequency), shelfGainDb (48000.0, frequency), 0.05) << frequency << " Hz";
}

TEST (SecondOrderIIRFilter, FlushesTinyOutputsToZero)
{
    auto filter = kWeightingShelf();
    filter.prepare (48000.0, 2);
    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    // Times b0 this gives about 7.7e-9, small enough to be flushed, while the other channel's 0.5
    // gives about 0.77 and must come through.
    buffer.setSample (0, 0, 5.0e-9f);
    buffer.setSample (1, 0, 0.5f);
    filter.process (buffer);

    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_NE (filter.z1[0], 0.0) << "the state keeps the tiny value";
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), (float) (0.5 * 1.53512485958697));
}

// A stereo pair runs in the two lanes of a register, a mono track sample by
// sample through both: either way the samples of one pass after the other.
TEST (SecondOrderIIRFilter, InSeriesGivesTheSamplesOfOnePassAfterTheOther)
{
    const auto input = SignalMeasure::cosine (0.013, 3000);
    for (const auto channels : { 2, 1 })
    {
        juce::AudioBuffer<float> inSeries (channels, 3000), onePassEach (channels, 3000);
        // Different gains and signs per channel would expose swapped lanes, and the spike at
        // sample 7 adds a sharp transient.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 3000; ++i)
                inSeries.setSample (c, i, input[(size_t) i] * (c == 0 ? 0.5f : -0.25f) + (i == 7 ? 0.9f : 0.0f));
        onePassEach.makeCopyOf (inSeries);

        auto shelf = kWeightingShelf(), highPass = SecondOrderIIRFilter (1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621);
        // Separate copies give each path its own state, so neither run disturbs the other.
        auto shelfAlone = shelf, highPassAlone = highPass;
        for (auto* filter : { &shelf, &highPass, &shelfAlone, &highPassAlone })
            filter->prepare (44100.0, channels);

        // In two calls, so the state carries over from one to the next.
        for (const auto start : { 0, 1000 })
        {
            const auto length = start == 0 ? 1000 : 2000;
            // These buffers refer to the existing samples without copying them, so processing
            // writes straight into inSeries and onePassEach.
            juce::AudioBuffer<float> seriesPart (inSeries.getArrayOfWritePointers(), channels, start, length);
            juce::AudioBuffer<float> passesPart (onePassEach.getArrayOfWritePointers(), channels, start, length);
            SecondOrderIIRFilter::processInSeries (shelf, highPass, seriesPart);
            shelfAlone.process (passesPart);
            highPassAlone.process (passesPart);
        }

        // Compared bit for bit, so even a change in rounding between the two paths fails.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ (inSeries.getSample (c, i), onePassEach.getSample (c, i)) << channels << " channels: channel " << c << ", sample " << i;
    }
}
