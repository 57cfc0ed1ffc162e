/*
 * Feeds synthetic signals through MasteringNetwork and checks the output against simple
 * predictions: a delayed, scaled copy at quiet levels, known band gains in dB, identical channels
 * from a mono input, and the same samples whether fed by frame or by block. runNetwork is the
 * common path: it builds a fresh network, sets it up and pushes the signal through in place, so no
 * state passes from one run to the next. The band tests start from flatParameters and move a
 * single knob, so a measured difference belongs to that knob.
 */
#include "engine/chain/MasteringNetwork.h"
#include "support/SignalMeasure.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

// All band gains at 0 dB, the low cut at its 5 Hz floor, no mono-bass filter.
ParameterSet flatParameters()
{
    // The band gain knobs are neutral at 0.5; the lines after the fill override the parameters
    // whose neutral value lies elsewhere. Loudness stays at 0.5, so the network is flat in
    // frequency but not at unity gain, which quietGain accounts for.
    ParameterSet p {};
    p.fill (0.5f);
    p[MasteringParameter::lowCut] = 0.0f;
    p[MasteringParameter::compression] = 0.0f;
    p[MasteringParameter::lowCutStereo] = 0.0f;
    p[MasteringParameter::ceiling] = -1.0f;
    p[MasteringParameter::truePeak] = 0.0f;
    return p;
}

struct StereoSignal
{
    std::vector<float> left, right;
};

// The signal is taken by value, overwritten frame by frame and returned, so callers keep their own
// input for comparison. The oversampling factor has to be in the settings before setUp is given
// them.
StereoSignal runNetwork (const ParameterSet& parameters, int firLength, StereoSignal signal, int oversampling = 1)
{
    MasteringNetwork network;
    auto settings = NetworkSettings::offline (rate, firLength);
    settings.oversampling = oversampling;
    network.setUp (parameters, settings);
    for (size_t i = 0; i < signal.left.size(); ++i)
        network.processFrame (signal.left[i], signal.right[i]);
    return signal;
}

// A quiet tone keeps every compressor below its threshold and every limiter
// below its ceiling, so the network acts as a linear filter with a delay.
StereoSignal quietTone (double frequencyHz, int samples)
{
    // Frequency over rate is in cycles per sample: 1000 Hz at 44.1 kHz is about 0.0227.
    auto tone = SignalMeasure::cosine (frequencyHz / rate, samples);
    for (auto& x : tone)
        x *= 0.03f;
    return { tone, tone };
}

double levelDb (const std::vector<float>& signal)
{
    return SignalMeasure::toDb (SignalMeasure::rms (signal, (int) signal.size() / 2));
}

// Fixed gains of the output section at low level: drive into the loudness
// limiter's ceiling, then the output limiter's ceiling.
float quietGain (const ParameterSet& parameters)
{
    // With loudness at 0.5 the drive is 4 dB, and 4 - 0.5 - 0.25 = 3.25 dB is a factor of about
    // 1.45. The 0.03 tone then peaks near 0.044, about 27 dB below full scale.
    return decibelsToGain (parameters[MasteringParameter::loudness] * 8.0f) * decibelsToGain (-0.5f) * decibelsToGain (-0.25f);
}
}

// Oversampled too: the groups, raised through filters of different lengths,
// stay in line, and the latency said is the latency heard.
TEST (MasteringNetwork, FlatSettingsGiveTheDelayedInputAtQuietLevels)
{
    const auto parameters = flatParameters();
    for (const auto oversampling : { 1, 2, 4 })
        for (const auto frequency : { 1000.0, 4000.0, 12000.0 })
        {
            SCOPED_TRACE (testing::Message() << frequency << " Hz, " << oversampling << "x");
            const auto input = quietTone (frequency, 16384);
            const auto output = runNetwork (parameters, 512, input, oversampling);

            // runNetwork keeps its network to itself, so a second one with the same settings is
            // set up just to ask for the latency.
            MasteringNetwork network;
            auto settings = NetworkSettings::offline (rate, 512);
            settings.oversampling = oversampling;
            network.setUp (parameters, settings);
            const auto latency = network.latencyFrames();
            // Dry delay 256, plus the lookaheads: loudness limiter 44, keyed
            // compressor 8, output limiter 44, glue compressor 22.
            if (oversampling == 1)
            {
                // The sum is 374 frames. The figure is pinned without oversampling only; at 2x and
                // 4x the residual below shows whether the reported latency is right.
                EXPECT_EQ (latency, 256 + 44 + 8 + 44 + 22);
            }
            const auto gain = quietGain (parameters);

            double residual = 0.0, reference = 0.0;
            // Starting at 4096 leaves out the filters' start-up and keeps i - latency from going
            // below zero: with a latency of 374 the first input frame read is 3722.
            for (size_t i = 4096; i < input.left.size(); ++i)
            {
                const double expected = gain * input.left[i - (size_t) latency];
                residual += std::pow (output.left[i] - expected, 2.0);
                reference += expected * expected;
            }
            // An error of -40 dB is 1 % of the expected amplitude. A latency wrong by a single
            // frame fails even at the lowest frequency: at 1 kHz one frame is 0.142 radians, which
            // alone leaves a residual near -17 dB.
            EXPECT_LT (SignalMeasure::toDb (std::sqrt (residual / reference)), -40.0);
            EXPECT_EQ (output.left, output.right);
        }
}

TEST (MasteringNetwork, MonoInputStaysMonoWhateverTheSettings)
{
    ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.9f, 0.6f, 0.5f, 0.85f, 0.5f, -0.3f, 0.0f };
    StereoSignal loud;
    juce::Random random (11);
    for (int i = 0; i < 20000; ++i)
    {
        // Peaks reach about 1.05, far above the 0.03 of quietTone, so the compressors and limiters
        // are at work here. The fixed seed repeats the same noise on each run.
        const auto x = 0.9f * std::sin (0.02f * (float) i) + 0.3f * (random.nextFloat() - 0.5f);
        loud.left.push_back (x);
        loud.right.push_back (x);
    }

    const auto output = runNetwork (parameters, 256, loud);
    EXPECT_EQ (output.left, output.right);
    // Two silent channels would be equal too, so the level has to show that sound came through.
    EXPECT_GT (levelDb (output.left), -20.0);
}

namespace
{
struct BandGainCase
{
    // GoogleTest finds this friend through argument-dependent lookup and prints the case's name in
    // failures instead of its raw bytes.
    friend void PrintTo (const BandGainCase& testCase, std::ostream* os) { *os << testCase.name; }

    const char* name;
    int parameter;
    float value;
    double frequencyHz;
    double expectedDb; // relative to the flat network
    double toleranceDb; // the low bands are narrower than the filters' transition width
};

class BandGain : public ::testing::TestWithParam<BandGainCase> {};
}

TEST_P (BandGain, LiftsOrCutsItsBand)
{
    const auto& band = GetParam();
    auto shaped = flatParameters();
    shaped[(size_t) band.parameter] = band.value;

    const auto input = quietTone (band.frequencyHz, 32768);
    const auto flat = levelDb (runNetwork (flatParameters(), 1024, input).left);
    const auto lifted = levelDb (runNetwork (shaped, 1024, input).left);
    // Both runs share the fixed output gains and the delay, so the difference in dB leaves what
    // the knob did to this frequency.
    EXPECT_NEAR (lifted - flat, band.expectedDb, band.toleranceDb);
}

// The cases also hold the side effects and the directions: full lowGain lifts 50 Hz by 6 dB but
// lowers 140 Hz by 2 dB, brightness gives half its 2.4 dB at 5750 Hz, and clarity lifts its band
// at the bottom of its range. The names become part of the test names, so they must be unique and
// hold letters and digits only.
INSTANTIATE_TEST_SUITE_P (Knobs, BandGain,
                          ::testing::Values (BandGainCase { "subAt50Hz", MasteringParameter::lowGain, 1.0f, 50.0, 6.0, 0.5 },
                                             BandGainCase { "subAt140Hz", MasteringParameter::lowGain, 1.0f, 140.0, -2.0, 1.5 },
                                             BandGainCase { "bodyAt270Hz", MasteringParameter::bodyGain, 0.0f, 270.0, -4.0, 0.5 },
                                             BandGainCase { "brightAt5750Hz", MasteringParameter::brightness, 1.0f, 5750.0, 1.2, 0.2 },
                                             BandGainCase { "brightAt7250Hz", MasteringParameter::brightness, 1.0f, 7250.0, 2.4, 0.2 },
                                             BandGainCase { "brightAt12kHz", MasteringParameter::brightness, 1.0f, 12000.0, 2.4, 0.2 },
                                             BandGainCase { "clarityAt2150Hz", MasteringParameter::clarity, 0.0f, 2150.0, 2.0, 0.3 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (BandPlan, LowCutHasAFloorOf5Hz)
{
    auto parameters = flatParameters();
    // The knob spans 60 Hz linearly: 0.5 gives 30 Hz, while 0.05 would give 3 Hz and is held at 5.
    const std::pair<float, double> cases[] = { { 0.0f, 5.0 }, { 0.05f, 5.0 }, { 0.5f, 30.0 }, { 1.0f, 60.0 } };
    for (const auto& [lowCut, hz] : cases)
    {
        parameters[MasteringParameter::lowCut] = lowCut;
        EXPECT_NEAR (BandPlan::forParameters (parameters, false).cutoffsHz[0], hz, 1.0e-4) << lowCut;
    }
}

TEST (MasteringNetwork, BlocksOfAnySizeSoundLikeFrameByFrame)
{
    ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.9f, 0.6f, 0.5f, 0.85f, 0.5f, -0.3f, 0.0f };
    StereoSignal input;
    juce::Random random (5);
    for (int i = 0; i < 12000; ++i)
    {
        // The channels carry different tones and separate noise, so stereo differences are
        // exercised as well as the common part.
        input.left.push_back (0.8f * std::sin (0.013f * (float) i) + 0.2f * (random.nextFloat() - 0.5f));
        input.right.push_back (0.7f * std::sin (0.021f * (float) i) + 0.2f * (random.nextFloat() - 0.5f));
    }

    // Uneven blocks, through fast and direct convolution alike: at the rate,
    // two of them larger than a block capacity of 4096 frames; oversampled,
    // at the offline job's capacity, one that the raised section takes in
    // several pieces.
    const struct
    {
        // The block sizes of a case must add up to the 12000 input frames, or the check on the
        // frame count below fails.
        int oversampling, maxBlockFrames;
        std::vector<size_t> blocks;
    } cases[] = {
        { 1, 4096, { 1, 511, 5000, 64, 6424 } },
        { 2, 16384, { 1, 511, 9000, 2488 } },
        { 4, 16384, { 1, 511, 9000, 2488 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.oversampling << "x");
        const auto frameByFrame = runNetwork (parameters, 256, input, c.oversampling);
        MasteringNetwork network;
        auto settings = NetworkSettings::offline (rate, 256);
        settings.oversampling = c.oversampling;
        settings.maxBlockFrames = c.maxBlockFrames;
        network.setUp (parameters, settings);
        auto blocks = input;
        size_t done = 0;
        for (const auto size : c.blocks)
        {
            network.processBlock (blocks.left.data() + done, blocks.right.data() + done, (int) size);
            done += size;
        }
        ASSERT_EQ (done, input.left.size());

        for (size_t i = 0; i < done; ++i)
        {
            // A small tolerance instead of equality leaves room for the different rounding of fast
            // and direct convolution.
            ASSERT_NEAR (blocks.left[i], frameByFrame.left[i], 1.0e-5f) << i;
            ASSERT_NEAR (blocks.right[i], frameByFrame.right[i], 1.0e-5f) << i;
        }
    }
}
