#include "engine/analysis/TrackMeasurement.h"
#include "engine/track/TrackWriter.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
// A lossy file as the load decodes it (an Opus one at 48 kHz).
juce::AudioBuffer<float> decoded (const juce::File& file)
{
    const std::atomic<bool> interrupted { false };
    auto measurement = measureTrackFile (file, { false, true }, interrupted, [] (float) {});
    EXPECT_TRUE (measurement.track) << measurement.failure;
    return measurement.track ? *measurement.track->samples : juce::AudioBuffer<float> {};
}

// How far `heard` is from `written`, sample for sample, in dB under it.
double differenceDb (const juce::AudioBuffer<float>& written, const juce::AudioBuffer<float>& heard)
{
    double signal = 0.0, error = 0.0;
    for (int c = 0; c < written.getNumChannels(); ++c)
        for (int i = 0; i < written.getNumSamples(); ++i)
        {
            const auto s = (double) written.getSample (c, i);
            signal += s * s;
            error += (s - heard.getSample (c, i)) * (s - heard.getSample (c, i));
        }
    return 10.0 * std::log10 (error / signal);
}
}

// Gapless: the decoded file holds exactly the frames written, in place (a
// shift by the encoder's delay would leave a difference as loud as the
// tone), at both rates MP3 is delivered at and in both modes.
TEST (Mp3Delivery, DecodesToTheFramesWrittenNoneAddedNoneShifted)
{
    const struct
    {
        double rate;
        int channels;
        Mp3Writer::Mode mode;
    } cases[] = { { 44100.0, 2, Mp3Writer::Mode::cbr320 }, { 48000.0, 2, Mp3Writer::Mode::v0 }, { 44100.0, 1, Mp3Writer::Mode::v0 } };

    AudioFixtures::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        // An odd length, so that the last frame is padded.
        const auto track = AudioFixtures::tone (c.channels, (int) c.rate * 2 + 1237, c.rate, 0.4f);
        ExportSettings settings;
        settings.format = TrackFormat::mp3;
        settings.mp3Mode = c.mode;
        const auto file = folder.file ("Master.mp3");
        ASSERT_TRUE (writeProcessedTrack (track, c.rate, settings, file).wasOk());

        const auto heard = decoded (file);
        ASSERT_EQ (heard.getNumSamples(), track.getNumSamples());
        ASSERT_EQ (heard.getNumChannels(), c.channels);
        EXPECT_LT (differenceDb (track, heard), -30.0);
    }
}

// Opus decodes at 48 kHz: a 48 kHz master comes back frame for frame, in
// place; another rate comes back as long in time, to the frame at 48 kHz.
TEST (OpusDelivery, DecodesToTheMastersDurationNoGapAdded)
{
    const struct
    {
        double rate;
        int channels;
    } cases[] = { { 48000.0, 2 }, { 48000.0, 1 }, { 44100.0, 2 } };

    AudioFixtures::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const auto track = AudioFixtures::tone (c.channels, (int) c.rate * 2 + 1237, c.rate, 0.4f);
        ExportSettings settings;
        settings.format = TrackFormat::opus;
        const auto file = folder.file ("Master.opus");
        ASSERT_TRUE (writeProcessedTrack (track, c.rate, settings, file).wasOk());

        const auto heard = decoded (file);
        ASSERT_EQ (heard.getNumChannels(), c.channels);
        const auto expectedFrames = (double) track.getNumSamples() * 48000.0 / c.rate;
        EXPECT_NEAR (heard.getNumSamples(), expectedFrames, 1.0);
        if (c.rate == 48000.0)
        {
            EXPECT_LT (differenceDb (track, heard), -25.0);
        }
        EXPECT_NEAR (heard.getRMSLevel (0, 0, heard.getNumSamples()), track.getRMSLevel (0, 0, track.getNumSamples()), 0.01f);
    }
}

TEST (Mp3Delivery, RatesMp3CannotHoldAreRefusedAndNothingIsWritten)
{
    AudioFixtures::ScratchFolder folder;
    ExportSettings settings;
    settings.format = TrackFormat::mp3;
    const auto file = folder.file ("Master.mp3");
    const auto result = writeProcessedTrack (AudioFixtures::tone (2, 9600, 96000.0), 96000.0, settings, file);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("48 kHz"));
    EXPECT_FALSE (file.exists());
}
