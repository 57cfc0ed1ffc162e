#pragma once

#include "engine/processor/ProcessorTypeI.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A processor holding a track in memory, set to master it with a preset's
// values: what the offline chain's tests run.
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

// Two sines a channel apart over noise, seeded: music enough for the dynamics.
inline juce::AudioBuffer<float> music (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (21);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.4f * std::sin (0.031f * (float) i * (float) (c + 1)) + 0.2f * (random.nextFloat() - 0.5f));
    return buffer;
}

