#include "engine/ProcessorTypeI.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
struct StatusRecorder : ProcessorListener
{
    explicit StatusRecorder (IProcessor& p) : processor (p) {}
    void processorStateChanged() override { seen.push_back (processor.status.load()); }

    IProcessor& processor;
    std::vector<int> seen;
};

void loadInto (ProcessorTypeI& processor, const juce::File& file)
{
    processor.setSourceFile (std::make_shared<juce::File> (file));
    processor.loadFile();
}

struct FormatCase
{
    friend void PrintTo (const FormatCase& testCase, std::ostream* os) { *os << testCase.fileName; }

    const char* fileName;
    int channels;
    double sampleRate;
    float tolerance; // lossy formats only approximate the samples
};

class LoadEachFormat : public ::testing::TestWithParam<FormatCase> {};
}

TEST_P (LoadEachFormat, DecodesTheTrackAndItsNames)
{
    const auto& format = GetParam();
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file (format.fileName);
    const auto written = AudioFixtures::tone (format.channels, 22050, format.sampleRate);
    ASSERT_TRUE (AudioFixtures::write (file, written, format.sampleRate));

    ProcessorTypeI processor;
    StatusRecorder recorder (processor);
    processor.setListener (&recorder);
    loadInto (processor, file);

    EXPECT_EQ (recorder.seen, (std::vector<int> { Loading, Loaded }));
    EXPECT_EQ (processor.status.load(), Loaded);
    EXPECT_TRUE (processor.loadFailureReason.isEmpty());
    EXPECT_EQ (processor.sourceChannels, format.channels);
    EXPECT_EQ (processor.sourceSampleRate, format.sampleRate);
    EXPECT_EQ (processor.fileName, juce::String (format.fileName));
    EXPECT_EQ (processor.fileFolder, file.getParentDirectory().getFullPathName() + "/");

    const auto loaded = processor.getSourceBuffer();
    ASSERT_EQ (loaded->getNumChannels(), format.channels);
    EXPECT_EQ (processor.sourceLength, loaded->getNumSamples());
    ASSERT_GE (loaded->getNumSamples(), written.getNumSamples());

    // Lossy decoders add a start delay; compare levels there, samples elsewhere.
    if (format.tolerance > 0.01f)
        EXPECT_NEAR (loaded->getMagnitude (0, 0, loaded->getNumSamples()), 0.5f, format.tolerance);
    else
        for (int i = 0; i < written.getNumSamples(); i += 97)
            EXPECT_NEAR (loaded->getSample (0, i), written.getSample (0, i), format.tolerance);

    // The 16-bit 0.5 sine peaks at 0.5: the robust peak sits just below it.
    EXPECT_NEAR (processor.robustPeak, 0.5f, format.tolerance + 0.01f);
    EXPECT_FLOAT_EQ (processor.normalisationGain, 0.92f / processor.robustPeak);
}

INSTANTIATE_TEST_SUITE_P (Formats, LoadEachFormat,
                          ::testing::Values (FormatCase { "stereo.wav", 2, 44100.0, 1.0e-4f },
                                             FormatCase { "mono.aiff", 1, 48000.0, 1.0e-4f },
                                             FormatCase { "stereo.flac", 2, 96000.0, 1.0e-4f },
                                             FormatCase { "stereo.mp3", 2, 44100.0, 0.05f }),
                          [] (const auto& testCase) { return juce::File (testCase.param.fileName).getFileExtension().substring (1).toStdString(); });

TEST (LoadFile, UndecodableFileKeepsThePreviousTrackAndItsNames)
{
    AudioFixtures::ScratchFolder folder;
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (AudioFixtures::write (good, AudioFixtures::tone (2, 1000, 44100.0), 44100.0));
    const auto bad = folder.file ("broken.wav");
    ASSERT_TRUE (bad.replaceWithText ("this is not audio"));

    ProcessorTypeI processor;
    loadInto (processor, good);
    const auto track = processor.getSourceBuffer();
    const auto peak = processor.robustPeak.load();

    StatusRecorder recorder (processor);
    processor.setListener (&recorder);
    loadInto (processor, bad);

    EXPECT_EQ (recorder.seen, (std::vector<int> { Loading, Loaded }));
    EXPECT_EQ (processor.getSourceBuffer(), track);
    EXPECT_EQ (processor.fileName, "good.wav");
    EXPECT_EQ (processor.robustPeak, peak);
    EXPECT_EQ (processor.loadFailureReason, "not a decodable audio file");
}

TEST (LoadFile, FailureWithNothingLoadedEndsIdle)
{
    ProcessorTypeI processor;
    loadInto (processor, juce::File ("/nonexistent/track.flac"));

    EXPECT_EQ (processor.status.load(), Idle);
    EXPECT_TRUE (processor.fileName.isEmpty());
    EXPECT_FALSE (processor.loadFailureReason.isEmpty());
    EXPECT_EQ (processor.getSourceBuffer()->getNumSamples(), 0);
}

TEST (LoadFile, RefusedWhileAJobRuns)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file ("new.wav");
    ASSERT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, 1000, 44100.0), 44100.0));

    ProcessorTypeI processor;
    const auto track = processor.getSourceBuffer();
    processor.status = Processing;
    processor.setSourceFile (std::make_shared<juce::File> (file));

    EXPECT_FALSE (processor.loadFile());
    EXPECT_EQ (processor.status.load(), Processing);
    EXPECT_EQ (processor.getSourceBuffer(), track);
    EXPECT_TRUE (processor.fileName.isEmpty());
}
