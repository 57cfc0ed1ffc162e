/*
 * Tests a low-pass FIR filter built from a truncated sinc, and a plain delay line. The filter is
 * checked for the shape of its taps, its state after a design or reset, its response to tones and
 * its SIMD form. For the last, four float filters run beside a four-lane one on the same samples,
 * and each lane must agree exactly.
 */
#include "dsp/DelayLine.h"
#include "dsp/FIRFilter.h"
#include "support/SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using Lanes = juce::dsp::SIMDRegister<float>;

TEST (FIRFilter, TapsAreASymmetricTruncatedSinc)
{
    DSP::FIRFilter<float> filter;
    filter.design (512, 44100.0, 1000.0);

    ASSERT_EQ (filter.coefficients.size(), 512u);
    EXPECT_EQ (filter.mask, 511);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ (filter.coefficients[i], filter.coefficients[511 - i]) << i;

    // The centre pair sits half a sample either side of the peak omega / pi.
    EXPECT_NEAR (filter.coefficients[255], filter.omega / juce::MathConstants<double>::pi, 1.0e-4);
    // With 512 taps the centre falls at 255.5, between two taps, so both lie just under the sinc's
    // maximum.
    EXPECT_LT (filter.coefficients[255], filter.omega / juce::MathConstants<double>::pi);
}

TEST (FIRFilter, FirstOutputsAfterResetComeFromTheLastTap)
{
    DSP::FIRFilter<float> filter;
    filter.design (512, 44100.0, 1000.0);

    EXPECT_EQ (filter.processSample (0.0f), 0.0f);
    filter.design (512, 44100.0, 1000.0);
    // The rest of the history is zero, so a single product remains and the comparison can be
    // exact.
    EXPECT_EQ (filter.processSample (0.75f), 0.75f * filter.coefficients[511]);
}

TEST (FIRFilter, LengthsThatAreNotPowersOfTwoKeepTheMask)
{
    DSP::FIRFilter<float> filter;
    filter.design (256, 44100.0, 1000.0);
    // Setting the tap count directly and resetting resizes the taps but leaves the mask at 255. A
    // mask must be a power of two less one: 299 has zero bits in the middle, so masking with it
    // would skip some ring positions.
    filter.numTaps = 300;
    filter.reset();
    EXPECT_EQ (filter.mask, 255);
    EXPECT_EQ (filter.coefficients.size(), 300u);
}

TEST (FIRFilter, PassesBelowTheCutoffAndStopsWellAbove)
{
    DSP::FIRFilter<float> filter;
    filter.design (1024, 48000.0, 1000.0);
    // The filter is captured by reference, so the reset and design between the two measurements
    // act on the filter being measured.
    const auto process = [&filter] (float x) { return filter.processSample (x); };

    EXPECT_NEAR (SignalMeasure::gainDb (process, 200.0 / 48000.0, 8192), 0.0, 0.5);
    filter.reset();
    filter.design (1024, 48000.0, 1000.0);
    EXPECT_LT (SignalMeasure::gainDb (process, 4000.0 / 48000.0, 8192), -30.0);
}

TEST (FIRFilter, FourLanesMatchFourFloatFiltersLaneByLane)
{
    const double cutoffs[] = { 120.0, 900.0, 3500.0, 11000.0 };
    DSP::FIRFilter<float> single[4];
    for (size_t lane = 0; lane < 4; ++lane)
        single[lane].design (256, 44100.0, cutoffs[lane]);

    // One signal in all lanes, a different tap set per lane.
    DSP::FIRFilter<Lanes> fourTapSets;
    // The design sets up the sizes and the ring; its taps are then overwritten lane by lane, so
    // this cutoff has no effect on the result.
    fourTapSets.design (256, 44100.0, 1000.0);
    for (size_t k = 0; k < 256; ++k)
        for (size_t lane = 0; lane < 4; ++lane)
            fourTapSets.coefficients[k].set (lane, single[lane].coefficients[k]);

    // The same taps in all lanes, a different signal per lane.
    DSP::FIRFilter<float> reference[4];
    DSP::FIRFilter<Lanes> fourSignals;
    fourSignals.design (256, 44100.0, 900.0);
    for (auto& filter : reference)
        filter.design (256, 44100.0, 900.0);

    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
    {
        const auto x = random.nextFloat() * 2.0f - 1.0f;
        const auto spread = fourTapSets.processSample (Lanes (x));

        Lanes perLane (0.0f);
        // The inputs are kept as plain floats too, so the reference filters get the same values as
        // the lanes.
        float inputs[4];
        for (size_t lane = 0; lane < 4; ++lane)
        {
            inputs[lane] = random.nextFloat() * 2.0f - 1.0f;
            perLane.set (lane, inputs[lane]);
        }
        const auto packed = fourSignals.processSample (perLane);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            // Each float filter must advance once per sample to stay in step with its lane.
            ASSERT_EQ (spread.get (lane), single[lane].processSample (x)) << "sample " << i << " lane " << lane;
            ASSERT_EQ (packed.get (lane), reference[lane].processSample (inputs[lane])) << "sample " << i << " lane " << lane;
        }
    }
}

TEST (DelayLine, DelaysByExactlyItsLength)
{
    DelayLine<float> delay;
    delay.setLength (256);
    for (int i = 0; i < 1000; ++i)
    {
        const auto output = delay.processSample ((float) (i + 1));
        // The delay is the full length: input 1 comes out at index 256. The lookahead ring of the
        // dynamics code delays by one less than its length.
        ASSERT_EQ (output, i < 256 ? 0.0f : (float) (i + 1 - 256)) << i;
    }
}
