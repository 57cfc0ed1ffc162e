#include "dsp/TruePeakMeter.h"
#include "engine/processor/OfflineJobPlan.h"
#include "engine/processor/ProcessorTypeI.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

namespace
{
TEST (OfflineJobPlan, QualityPicksTheFirLength)
{
    const std::pair<float, int> cases[] = { { 0.0f, 64 }, { 0.124f, 64 }, { 0.125f, 128 }, { 0.5f, 256 },
                                            { 0.75f, 512 }, { 0.8f, 512 }, { 0.875f, 1024 }, { 1.0f, 1024 } };
    for (const auto& [quality, taps] : cases)
        EXPECT_EQ (firLengthForQuality (quality), taps) << quality;
}

TEST (OfflineJobPlan, RangesFollowTheRateAndTheSelection)
{
    const ParameterSet parameters {};
    const auto upsampled = planOfflineJob (parameters, 44100, 44100.0, 48000.0, false, 0.0, 1.0);
    EXPECT_EQ (upsampled.outLength, 48000);
    EXPECT_EQ (upsampled.procRate, 48000.0);

    const auto own = planOfflineJob (parameters, 1000, 96000.0, 0.0, false, 0.0, 1.0);
    EXPECT_EQ (own.procRate, 96000.0);
    EXPECT_EQ (own.outLength, 1000);

    const auto selected = planOfflineJob (parameters, 100000, 44100.0, 0.0, true, 0.25, 0.75);
    EXPECT_EQ (selected.srcStart, 25000);
    EXPECT_EQ (selected.start, 25000);
    EXPECT_EQ (selected.end, 75000);

    // outLength rounds up: 1001 samples from 44.1 to 48 kHz are 1089.5 out.
    EXPECT_EQ (planOfflineJob (parameters, 1001, 44100.0, 48000.0, false, 0.0, 1.0).outLength, 1090);
}

struct Job
{
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    CapturedDiagnostics diagnostics;

    explicit Job (juce::AudioBuffer<float> track, double sampleRate = 44100.0)
    {
        ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 0.25f, 0.85f, 0.5f, -1.5f, 0.0f };
        writeMasteringParameters (parameters);
        processor->sourceSampleRate = sampleRate;
        processor->targetSampleRate = 0.0;
        processor->robustPeak = 0.5f;
        processor->normalisationGain = 0.92f / 0.5f;
        processor->setSourceBuffer (std::make_shared<juce::AudioBuffer<float>> (std::move (track)));
        processor->status = Loaded;
    }

    void set (int parameter, float value) { masteringParameters[(size_t) parameter] = value; }

    const juce::AudioBuffer<float>& run()
    {
        processor->process();
        EXPECT_EQ (processor->status.load(), Processed);
        result = processor->getProcessedBuffer();
        return *result;
    }

    IProcessor::BufferPtr result;
};

juce::AudioBuffer<float> music (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (21);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.4f * std::sin (0.031f * (float) i * (float) (c + 1)) + 0.2f * (random.nextFloat() - 0.5f));
    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
}

TEST (OfflineChain, PutsTheSamplePeakAtTheCeiling)
{
    Job job (music (2, 20000));
    const auto& output = job.run();
    EXPECT_NEAR (output.getMagnitude (0, output.getNumSamples()), 0.8414f, 1.0e-4f);
    EXPECT_EQ (job.processor->processedStart, 0.0);
    EXPECT_EQ (job.processor->processedEnd, 1.0);
}

TEST (OfflineChain, TruePeakLeavesTheSamplePeakBelowTheCeiling)
{
    // A tone at a quarter of the rate, sampled 45 degrees off its crests:
    // every sample sits well below the peaks between them.
    juce::AudioBuffer<float> tone (2, 20000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (c, i, 0.4f * std::sin (juce::MathConstants<float>::halfPi * (float) i + 0.785398f));

    Job job (std::move (tone));
    job.set (MasteringParameter::truePeak, 1.0f);
    const auto& output = job.run();
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 0.8414f * 0.95f);
}

TEST (OfflineChain, TruePeakPutsTheTruePeakAtTheCeiling)
{
    // The written true peak, not an estimate above it, meets the ceiling:
    // tones high enough that their crests fall between samples.
    for (const auto frequency : { 1000.0, 5000.0, 8000.0 })
    {
        juce::AudioBuffer<float> tone (2, 20000);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0 + c));

        Job job (std::move (tone));
        job.set (MasteringParameter::truePeak, 1.0f);
        const auto& output = job.run();
        float peak = 0.0f;
        for (int c = 0; c < 2; ++c)
            peak = std::max (peak, truePeakOf (output.getReadPointer (c), output.getNumSamples(), 44100.0));
        EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), -1.5f, 0.01f) << frequency << " Hz";
    }
}

TEST (OfflineChain, SelectionLeavesTheRestSilent)
{
    Job job (music (2, 100000));
    job.processor->processSelection = true;
    job.processor->selectionStart = 0.25;
    job.processor->selectionEnd = 0.75;
    const auto& output = job.run();

    ASSERT_EQ (output.getNumSamples(), 100000);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (output.getMagnitude (c, 0, 25000), 0.0f);
        EXPECT_EQ (output.getMagnitude (c, 75000, 25000), 0.0f);
        EXPECT_GT (output.getMagnitude (c, 25000, 50000), 0.5f);
    }
    EXPECT_EQ (job.processor->processedStart, 0.25);
    EXPECT_EQ (job.processor->processedEnd, 0.75);
}

TEST (OfflineChain, ResamplesToTheChosenRate)
{
    Job job (music (2, 44100));
    job.processor->targetSampleRate = 48000.0;
    const auto& output = job.run();
    EXPECT_EQ (output.getNumSamples(), 48000);
    EXPECT_EQ (job.processor->targetSampleRate, 48000.0);
    EXPECT_TRUE (allFinite (output));
}

TEST (OfflineChain, OwnRateIsWrittenBack)
{
    Job job (music (2, 9600), 96000.0);
    const auto& output = job.run();
    EXPECT_EQ (job.processor->targetSampleRate, 96000.0);
    EXPECT_EQ (output.getNumSamples(), 9600);
}

TEST (OfflineChain, MonoTrackFeedsBothChannels)
{
    Job job (music (1, 20000));
    const auto& output = job.run();
    ASSERT_EQ (output.getNumChannels(), 2);
    EXPECT_GT (output.getMagnitude (1, 0, output.getNumSamples()), 0.5f);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
}

TEST (OfflineChain, ExtraChannelsAreIgnored)
{
    auto surround = music (4, 5000);
    auto stereo = music (2, 5000);
    Job withExtras (std::move (surround));
    Job plain (std::move (stereo));
    const auto& a = withExtras.run();
    const auto& b = plain.run();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));
}

TEST (OfflineChain, SilentOrEmptyRangesStaySilentAndFinite)
{
    juce::AudioBuffer<float> silence (2, 10000);
    silence.clear();
    Job silent (std::move (silence));
    const auto& quiet = silent.run();
    EXPECT_TRUE (allFinite (quiet));
    EXPECT_EQ (quiet.getMagnitude (0, quiet.getNumSamples()), 0.0f);

    for (const auto truePeak : { 0.0f, 1.0f })
    {
        Job empty (juce::AudioBuffer<float> (2, 0));
        empty.set (MasteringParameter::truePeak, truePeak);
        EXPECT_EQ (empty.run().getNumSamples(), 0);

        Job tiny (music (2, 3));
        tiny.set (MasteringParameter::truePeak, truePeak);
        EXPECT_TRUE (allFinite (tiny.run()));
    }
}
