// Loading a 4-minute stereo FLAC: decoding alone, and the processor's whole
// load (decoding plus the robust-peak histogram).
#include "FourMinuteTrack.h"
#include "engine/processor/ProcessorTypeI.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
// Encodes the track on the first call and returns the same file afterwards. Both benchmarks call
// it before their loops, so the encoding is never timed.
const juce::File& fourMinuteFlac()
{
    static const juce::File file = []
    {
        const auto track = fourMinuteTrack();
        auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-bench-4min.flac");
        // A JUCE output stream opens an existing file at its end, so a file left by an earlier run
        // would be appended to.
        target.deleteFile();
        juce::FlacAudioFormat flac;
        // The writer takes over the released stream. It is destroyed when the lambda returns,
        // which finishes the file before anyone reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (target.createOutputStream().release(), fourMinuteTrackRate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (*track, 0, track->getNumSamples());
        return target;
    }();
    return file;
}

void decodeOnly (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto& file = fourMinuteFlac();
    for ([[maybe_unused]] auto _ : state)
    {
        // The reader and the buffer are made anew on each pass, so opening the file and allocating
        // the samples count towards the decoding time.
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void loadFile (benchmark::State& state)
{
    ProcessorTypeI processor;
    // loadFile takes no argument and works from this source. The one processor is reused, so later
    // passes load over the previous result.
    processor.setSourceFile (std::make_shared<juce::File> (fourMinuteFlac()));
    for ([[maybe_unused]] auto _ : state)
    {
        processor.loadFile();
        benchmark::DoNotOptimize (processor.robustPeak.load());
    }
}
}

BENCHMARK (decodeOnly)->Unit (benchmark::kMillisecond);
BENCHMARK (loadFile)->Unit (benchmark::kMillisecond);
