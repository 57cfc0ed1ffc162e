#include "engine/analysis/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <functional>

namespace
{
struct Segment
{
    double levelDbfs;
    double seconds;
};

// A 1 kHz sine in both channels, the level changing segment by segment
// with the phase running on: the EBU test signals.
std::vector<float> tones (const std::vector<Segment>& segments, double rate)
{
    std::vector<float> signal;
    double phase = 0.0;
    for (const auto& segment : segments)
    {
        const auto amplitude = std::pow (10.0, segment.levelDbfs / 20.0);
        for (auto i = 0; i < (int) std::lround (segment.seconds * rate); ++i)
        {
            signal.push_back ((float) (amplitude * std::sin (phase)));
            phase += juce::MathConstants<double>::twoPi * 1000.0 / rate;
        }
    }
    return signal;
}

std::vector<Segment> repeated (int times, std::vector<Segment> pattern)
{
    std::vector<Segment> all;
    for (int i = 0; i < times; ++i)
        all.insert (all.end(), pattern.begin(), pattern.end());
    return all;
}

constexpr double silence = -HUGE_VAL;

// Twenty bursts of `seconds` at `level (k)`, each starting 7 ms further off
// the meter's 100 ms grid than the one before, with enough silence between
// them that no window holds two.
std::vector<Segment> bursts (double seconds, const std::function<double (int)>& level)
{
    std::vector<Segment> all;
    for (int k = 0; k < 20; ++k)
    {
        all.push_back ({ silence, 1.0 + 0.007 * k });
        all.push_back ({ level (k), seconds });
        all.push_back ({ silence, seconds + 0.1 - 0.007 * k });
    }
    return all;
}

// Seconds of something like music: a few tones, a pulse and noise whose
// level wanders, different in each channel.
std::array<std::vector<float>, 2> musicLike (double rate, double seconds)
{
    std::array<std::vector<float>, 2> signal;
    juce::Random random (11);
    const auto frames = (int) (rate * seconds);
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            const auto t = i / rate;
            const auto swell = 0.5 + 0.45 * std::sin (0.7 * t + (double) c);
            const auto beat = std::fmod (t, 0.5) < 0.05 ? 0.6 : 0.0;
            signal[c].push_back ((float) (swell * (0.3 * std::sin (2 * juce::MathConstants<double>::pi * 110 * t)
                                                   + 0.15 * std::sin (2 * juce::MathConstants<double>::pi * 1760 * t))
                                          + beat * (random.nextFloat() - 0.5) + 0.05 * (random.nextFloat() - 0.5)));
        }
    return signal;
}

enum class Measure
{
    integrated,
    range,
    shortTermHoldsSteady, // every short-term value once 3 s are measured
    momentaryHoldsSteady, // every momentary value once 400 ms are measured
    shortTermPeaksOfEachBurst, // the largest short-term value each burst brings, against its level
    momentaryPeaksOfEachBurst
};

struct EbuCase
{
    const char* name;
    std::vector<Segment> segments;
    Measure measure;
    double expected; // for the burst cases, each peak less its burst's level
    double tolerance;
};

const std::vector<EbuCase>& ebuCases()
{
    static const std::vector<EbuCase> cases {
        // EBU Tech 3341.
        { "3341 case 1", { { -23, 20 } }, Measure::integrated, -23, 0.1 },
        { "3341 case 2", { { -33, 20 } }, Measure::integrated, -33, 0.1 },
        { "3341 case 3", { { -36, 10 }, { -23, 60 }, { -36, 10 } }, Measure::integrated, -23, 0.1 },
        { "3341 case 4", { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, Measure::integrated, -23, 0.1 },
        { "3341 case 5", { { -26, 20 }, { -20, 20.1 }, { -26, 20 } }, Measure::integrated, -23, 0.1 },
        { "3341 case 9", repeated (20, { { -20, 1.34 }, { -30, 1.66 } }), Measure::shortTermHoldsSteady, -23, 0.1 },
        { "3341 case 10", bursts (3.1, [] (int) { return -23.0; }), Measure::shortTermPeaksOfEachBurst, 0, 0.1 },
        { "3341 case 11", bursts (3.1, [] (int k) { return -38.0 + k; }), Measure::shortTermPeaksOfEachBurst, 0, 0.1 },
        { "3341 case 12", repeated (25, { { -20, 0.18 }, { -30, 0.22 } }), Measure::momentaryHoldsSteady, -23, 0.1 },
        { "3341 case 13", bursts (0.5, [] (int) { return -23.0; }), Measure::momentaryPeaksOfEachBurst, 0, 0.1 },
        { "3341 case 14", bursts (0.5, [] (int k) { return -38.0 + k; }), Measure::momentaryPeaksOfEachBurst, 0, 0.1 },
        // EBU Tech 3342.
        { "3342 case 1", { { -20, 20 }, { -30, 20 } }, Measure::range, 10, 1 },
        { "3342 case 2", { { -20, 20 }, { -15, 20 } }, Measure::range, 5, 1 },
        { "3342 case 3", { { -40, 20 }, { -20, 20 } }, Measure::range, 20, 1 },
        { "3342 case 4", { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, Measure::range, 15, 1 },
        // A steady tone has no range once the window fills.
        { "steady tone", { { -23, 10 } }, Measure::range, 0, 0.05 },
    };
    return cases;
}

struct Burst
{
    int startFrame;
    double levelDbfs;
    float peak = LoudnessMeter::noMeasurement;
};

std::vector<Burst> burstsIn (const std::vector<Segment>& segments, double rate)
{
    std::vector<Burst> found;
    int frame = 0;
    for (const auto& segment : segments)
    {
        if (std::isfinite (segment.levelDbfs))
            found.push_back ({ frame, segment.levelDbfs });
        frame += (int) std::lround (segment.seconds * rate);
    }
    return found;
}

// Feeds `signal` in blocks, calling `watch` with the frames done after each.
void feed (LoudnessMeter& meter, const std::array<const float*, 2>& channels, int frames, int blockSize,
           const std::function<void (int)>& watch = {})
{
    for (int start = 0; start < frames; start += blockSize)
    {
        const float* block[] = { channels[0] + start, channels[1] + start };
        meter.process (block, 2, std::min (blockSize, frames - start));
        if (watch)
            watch (std::min (start + blockSize, frames));
    }
}

class EbuConformance : public ::testing::TestWithParam<double> {};
}

TEST_P (EbuConformance, MeasuresTheEbuTestSignals)
{
    const auto rate = GetParam();
    for (const auto& c : ebuCases())
    {
        const auto signal = tones (c.segments, rate);
        LoudnessMeter meter;
        meter.prepare (rate);

        const auto shortTerm = c.measure == Measure::shortTermHoldsSteady || c.measure == Measure::shortTermPeaksOfEachBurst;
        float lowest = 1000.0f, highest = -1000.0f;
        auto bursts = burstsIn (c.segments, rate);
        const auto settled = (int) ((shortTerm ? 3.1 : 0.5) * rate);
        feed (meter, { signal.data(), signal.data() }, (int) signal.size(), 512, [&] (int done)
        {
            const auto value = shortTerm ? meter.shortTermLoudness.load() : meter.momentaryLoudness.load();
            // Silence between bursts outlasts the window, so a value belongs to the last burst begun.
            auto burst = std::find_if (bursts.rbegin(), bursts.rend(), [done] (const Burst& b) { return b.startFrame < done; });
            if (burst != bursts.rend())
                burst->peak = std::max (burst->peak, value);
            if (done < settled)
                return;
            lowest = std::min (lowest, value);
            highest = std::max (highest, value);
        });

        switch (c.measure)
        {
            case Measure::integrated: EXPECT_NEAR (meter.integratedLoudness.load(), c.expected, c.tolerance) << c.name; break;
            case Measure::range: EXPECT_NEAR (meter.loudnessRange.load(), c.expected, c.tolerance) << c.name; break;
            case Measure::shortTermHoldsSteady:
            case Measure::momentaryHoldsSteady:
                EXPECT_NEAR (lowest, c.expected, c.tolerance) << c.name;
                EXPECT_NEAR (highest, c.expected, c.tolerance) << c.name;
                break;
            case Measure::shortTermPeaksOfEachBurst:
            case Measure::momentaryPeaksOfEachBurst:
                for (const auto& burst : bursts)
                    EXPECT_NEAR (burst.peak - burst.levelDbfs, c.expected, c.tolerance) << c.name << ", burst at " << burst.levelDbfs << " dBFS";
                break;
        }
    }
}

TEST_P (EbuConformance, AgreesWithLibebur128)
{
    const auto rate = GetParam();
    struct Signal
    {
        const char* name;
        std::array<std::vector<float>, 2> channels;
        // libebur128 takes a short-term value for the range once a second,
        // this meter ten times: they agree where levels hold for seconds, not
        // on short bursts.
        bool rangesComparable;
    };
    std::vector<Signal> signals { { "music-like", musicLike (rate, 12.0), true } };
    for (const auto& c : ebuCases())
    {
        const auto tone = tones (c.segments, rate);
        const auto isBursts = c.measure == Measure::shortTermPeaksOfEachBurst || c.measure == Measure::momentaryPeaksOfEachBurst;
        signals.push_back ({ c.name, { tone, tone }, ! isBursts });
    }

    for (const auto& [name, signal, rangesComparable] : signals)
    {
        const auto frames = (int) signal[0].size();
        LoudnessMeter meter;
        meter.prepare (rate);
        auto* reference = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_M | EBUR128_MODE_S);
        ASSERT_NE (reference, nullptr);

        // In 100 ms blocks, where both meters complete a gating step, so
        // their largest momentary and short-term values are taken alike.
        const auto step = (int) rate / 10;
        double maxMomentary = -HUGE_VAL, maxShortTerm = -HUGE_VAL;
        std::vector<float> interleaved ((size_t) (2 * step));
        feed (meter, { signal[0].data(), signal[1].data() }, frames, step, [&] (int done)
        {
            const auto start = (done - 1) / step * step;
            const auto count = done - start;
            for (int i = 0; i < count; ++i)
            {
                interleaved[(size_t) (2 * i)] = signal[0][(size_t) (start + i)];
                interleaved[(size_t) (2 * i + 1)] = signal[1][(size_t) (start + i)];
            }
            ebur128_add_frames_float (reference, interleaved.data(), (size_t) count);
            double value = 0.0;
            if (done >= (int) (0.4 * rate) && ebur128_loudness_momentary (reference, &value) == EBUR128_SUCCESS)
                maxMomentary = std::max (maxMomentary, value);
            if (done >= (int) (3.0 * rate) && ebur128_loudness_shortterm (reference, &value) == EBUR128_SUCCESS)
                maxShortTerm = std::max (maxShortTerm, value);
        });

        double integrated = 0.0, range = 0.0;
        ebur128_loudness_global (reference, &integrated);
        ebur128_loudness_range (reference, &range);
        ebur128_destroy (&reference);

        EXPECT_NEAR (meter.integratedLoudness.load(), integrated, 0.05) << name;
        if (rangesComparable)
        {
            EXPECT_NEAR (meter.loudnessRange.load(), range, 0.1) << name;
        }
        EXPECT_NEAR (meter.maxMomentaryLoudness.load(), maxMomentary, 0.05) << name;
        if (std::isfinite (maxShortTerm))
        {
            EXPECT_NEAR (meter.maxShortTermLoudness.load(), maxShortTerm, 0.05) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, EbuConformance, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& testCase) { return std::to_string ((int) testCase.param) + "Hz"; });

TEST (LoudnessMeter, ResetStartsAFreshMeasurementAndAnyBlockSizeIsSafe)
{
    const auto loud = tones ({ { -10, 5 } }, 48000.0);
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const float* one[] = { loud.data(), loud.data() };
    meter.process (one, 2, (int) loud.size()); // one block of 5 s
    EXPECT_NEAR (meter.integratedLoudness.load(), -10.0f, 0.1f);

    meter.reset();
    EXPECT_EQ (meter.integratedLoudness.load(), LoudnessMeter::noMeasurement);
    const auto quiet = tones ({ { -30, 1 } }, 48000.0);
    const float* two[] = { quiet.data(), quiet.data() };
    meter.process (two, 2, (int) quiet.size());
    EXPECT_NEAR (meter.integratedLoudness.load(), -30.0f, 0.1f);
    EXPECT_EQ (meter.maxShortTermLoudness.load(), LoudnessMeter::noMeasurement) << "the 3 s window is not full yet";
}

// Shown from the first 100 ms, the bins not yet filled counting as silence:
// a screen never waits seconds for a figure.
TEST (LoudnessMeter, ShowsMomentaryAndShortTermFromTheFirstBin)
{
    const auto tone = tones ({ { -20, 0.1 } }, 48000.0);
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const float* both[] = { tone.data(), tone.data() };
    meter.process (both, 2, (int) tone.size());
    EXPECT_NEAR (meter.momentaryLoudness.load(), -20.0f - 10.0f * std::log10 (4.0f), 0.1f) << "one bin of four";
    EXPECT_NEAR (meter.shortTermLoudness.load(), -20.0f - 10.0f * std::log10 (30.0f), 0.1f) << "one bin of thirty";
    EXPECT_EQ (meter.maxMomentaryLoudness.load(), LoudnessMeter::noMeasurement) << "a maximum counts full windows only";
    EXPECT_EQ (meter.integratedLoudness.load(), LoudnessMeter::noMeasurement);
}

// A meter over a whole track works its gated results out once, at the end:
// the figures a live meter shows after the same samples.
TEST (LoudnessMeter, GatedResultsAtTheEndAreTheLiveOnes)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        const auto signal = musicLike (rate, 12.0);
        const auto frames = (int) signal[0].size();
        LoudnessMeter live, atTheEnd (LoudnessMeter::GatedResults::atTheEnd);
        for (auto* meter : { &live, &atTheEnd })
        {
            meter->prepare (rate);
            feed (*meter, { signal[0].data(), signal[1].data() }, frames, 1000, {});
        }

        EXPECT_EQ (atTheEnd.integratedNow(), live.integratedLoudness.load()) << rate;
        EXPECT_EQ (atTheEnd.rangeNow(), live.loudnessRange.load()) << rate;
        EXPECT_EQ (atTheEnd.integratedLoudness.load(), LoudnessMeter::noMeasurement) << "not published on the way";
        EXPECT_EQ (atTheEnd.maxShortTermLoudness.load(), live.maxShortTermLoudness.load()) << rate;
    }
}
