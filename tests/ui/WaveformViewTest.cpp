/*
 * Checks the waveform drawing at two levels. The picture tests feed samples straight into a
 * WaveformPicture and read single pixels back, with rowOf giving the row where a value should
 * appear. The view tests hand shared buffers to a WaveFormView, whose worker draws in the
 * background, so they watch drawingState before they trust the picture. There the buffers' shared
 * ownership also shows what the view still holds.
 */
#include "ScreenDriver.h"
#include "ui/waveform/WaveFormView.h"
#include "ui/waveform/WaveformPicture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Draws the whole track in one call into a new picture, so no light is left over from an earlier
// call.
juce::Colour drawnPixel (const std::vector<float>& samples, double rate, int x, int y, int width = 100)
{
    WaveformPicture picture (width, 100, (int) samples.size(), rate);
    picture.draw (samples.data(), 0, (int) samples.size());
    return picture.toImage().getPixelAt (x, y);
}

std::vector<float> constant (int count, float value) { return std::vector<float> ((size_t) count, value); }

// The row a value lands on in a 100-pixel picture.
int rowOf (float value) { return (int) (float) (value * 45.0 + 50.0); }
}

TEST (WaveformPicture, AnEmptyTrackShowsOnlyTheGuideLines)
{
    WaveformPicture picture (100, 100, 0, 44100.0);
    picture.drawGuideLines();
    const auto image = picture.toImage();
    // The rows are those of the values -1, 0 and 1: -45 + 50 = 5, 50, and 45 + 50 = 95.
    for (const auto row : { 5, 50, 95 })
        EXPECT_EQ (image.getPixelAt (37, row), juce::Colour (50, 50, 50)) << "row " << row;
    EXPECT_EQ (image.getPixelAt (37, 30), juce::Colour (0, 0, 0));
}

TEST (WaveformPicture, ColumnsSpanTheWholeWidth)
{
    // The value 0.5 lands on row 72, as 0.5 * 45 + 50 = 72.5 loses its fraction.
    const auto samples = constant (1000, 0.5f);
    EXPECT_GT (drawnPixel (samples, 44100.0, 0, rowOf (0.5f)).getRed(), 0);
    EXPECT_GT (drawnPixel (samples, 44100.0, 99, rowOf (0.5f)).getRed(), 0) << "the last column is reached";

    // With ten samples for 100 columns, the last one, index 9, starts at column 90; without
    // spreading, that column would stay black.
    const auto shortTrack = constant (10, 0.5f);
    EXPECT_GT (drawnPixel (shortTrack, 44100.0, 90, rowOf (0.5f)).getRed(), 0) << "a short track is spread out";
}

TEST (WaveformPicture, SlowMovementPaintsRedFastMovementBlueAndLightSaturates)
{
    const struct
    {
        const char* what;
        std::vector<float> samples;
        double rate;
        int x, y;
        juce::Colour expected;
    } cases[] = {
        // 1000 samples in 100 columns: 120 per sample hit, so ten hits saturate.
        { "steady signal: pure red, saturated", constant (1000, 0.2f), 44100.0, 50, rowOf (0.2f), juce::Colour (255, 0, 0) },
        // Alternating ±0.3 moves 0.6 per sample, over one step of 0.05.
        { "full-speed movement: blue and half green", [] { std::vector<float> s (1000); for (size_t i = 0; i < s.size(); ++i) s[i] = i % 2 ? 0.3f : -0.3f; return s; }(),
          44100.0, 50, rowOf (0.3f), juce::Colour (0, 255, 255) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drawnPixel (c.samples, c.rate, c.x, c.y), c.expected) << c.what;

    // At half the rate a step of 0.07 is below full speed: some red remains.
    std::vector<float> ramp (100);
    // Neighbouring samples are 0.07 apart: above the full-speed step of 0.05 at 44100, so no red
    // is left there, but below that of the halved rate. Ten columns for 100 samples keep ten
    // samples to a column, as in the cases above.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = i % 2 ? 0.035f : -0.035f;
    EXPECT_GT (drawnPixel (ramp, 22050.0, 5, rowOf (0.035f), 10).getRed(), 0);
    EXPECT_EQ (drawnPixel (ramp, 44100.0, 5, rowOf (0.035f), 10).getRed(), 0);
}

TEST (WaveformPicture, NonFiniteSamplesDrawAsSilence)
{
    auto withNaN = constant (1000, 0.4f);
    withNaN[500] = std::numeric_limits<float>::quiet_NaN();
    withNaN[700] = std::numeric_limits<float>::infinity();
    // Copied after the two bad values are in, so the tracks differ at samples 500 and 700 and
    // nowhere else.
    auto withZero = withNaN;
    withZero[500] = withZero[700] = 0.0f;

    WaveformPicture a (100, 100, 1000, 44100.0), b (100, 100, 1000, 44100.0);
    a.draw (withNaN.data(), 0, 1000);
    b.draw (withZero.data(), 0, 1000);
    const auto imageA = a.toImage(), imageB = b.toImage();
    // The whole picture is compared, as a bad sample could also disturb its neighbours. ASSERT
    // stops at the first differing pixel instead of listing up to 10,000.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (imageA.getPixelAt (x, y), imageB.getPixelAt (x, y)) << x << ", " << y;
}

TEST (WaveFormView, ANewDrawingReplacesTheOneStillRunning)
{
    WaveFormView view;
    view.setBounds (0, 0, 200, 100);

    auto longTrack = std::make_shared<juce::AudioBuffer<float>> (1, 20'000'000);
    longTrack->clear();
    auto shortTrack = std::make_shared<juce::AudioBuffer<float>> (1, 2000);
    for (int i = 0; i < 2000; ++i)
        shortTrack->setSample (0, i, 0.5f);

    // The second call follows without a wait, so that the 20 million samples of the first are
    // still being drawn when it comes.
    view.renderWaveform (longTrack, 44100.0);
    view.renderWaveform (shortTrack, 44100.0);
    ASSERT_TRUE (ScreenDriver::runUntil ([&view] { return view.drawingState.load() == WaveFormView::Drawn; }));
    // Compares the pointers, not the samples: the view must hold the very buffer given last.
    EXPECT_EQ (view.getBuffer(), shortTrack);
    EXPECT_GT (view.getPicture().getPixelAt (150, rowOf (0.5f)).getRed(), 0);
    EXPECT_EQ (view.getPicture().getPixelAt (150, 20), juce::Colour (0, 0, 0)) << "nothing of the long track";

    // No messages run between this call and the checks, so the state and the picture must be empty
    // as soon as it returns.
    view.clear();
    EXPECT_EQ (view.drawingState.load(), WaveFormView::Empty);
    EXPECT_EQ (view.getPicture().getPixelAt (150, rowOf (0.5f)), juce::Colour (0, 0, 0));
}

TEST (WaveFormView, ClosingWhileDrawingStopsTheWorker)
{
    auto track = std::make_shared<juce::AudioBuffer<float>> (1, 50'000'000);
    track->clear();
    auto view = std::make_unique<WaveFormView>();
    view->setBounds (0, 0, 866, 120);
    view->renderWaveform (track, 44100.0);
    // Had the drawing already finished, closing would have no running worker to stop and the test
    // would show nothing.
    ASSERT_NE (view->drawingState.load(), WaveFormView::Drawn) << "closed while the worker draws";

    // How soon it stops is a speed, measured in the benchmarks; here: it
    // stops, and holds nothing afterwards.
    view.reset();
    // One owner means only the test's own pointer is left. It is read straight after the reset, so
    // the view's destructor may not return while the worker still holds the track.
    EXPECT_EQ (track.use_count(), 1) << "the worker has ended and let go of the track";
}
