/*
 * Feeds generated tones straight into the realtime analysis and checks what its views would show,
 * without an audio device. The spectrum tests push samples into the analyser, let the view analyse
 * the waiting block, and read the held levels; one of them also paints the curve in software and
 * through OpenGL and compares the pixels. The last two check how loudness values are written, and
 * that the whole display measures pushed blocks and resets from its metering view.
 */
#include "ui/analysis/RealTimeDisplay.h"

#include "ScreenDriver.h"

#include <gtest/gtest.h>

using Components::Modules::FFTDisplay;
using Components::Modules::MeteringDisplay;
using Components::Modules::RealTimeDisplay;

namespace
{
// The analyser and its view, as the realtime display holds them.
struct ShownSpectrum
{
    // The analyser must be declared before the view, which is constructed from it; members are
    // built in this order and destroyed in reverse.
    SpectrumAnalyser analyser;
    FFTDisplay view { analyser };
};

// The phase starts at zero on each call, so two calls in a row join smoothly only if the first
// held whole cycles.
void feedTone (SpectrumAnalyser& spectrum, double frequency, float amplitude, double rate, int samples)
{
    for (int i = 0; i < samples; ++i)
        spectrum.pushSample (amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
}

// The highest point of the curve: its x position and level in dB.
std::pair<float, float> peakOf (const ShownSpectrum& spectrum, double rate)
{
    // The search starts at bin 1, which leaves out the constant offset in bin 0, and stops below
    // half the FFT size, where the mirrored half begins. Equal levels keep the lower bin. A bin
    // becomes a frequency as bin * rate / fftSize.
    const auto& levels = spectrum.analyser.heldLevels;
    int best = 1;
    for (int i = 1; i < SpectrumAnalyser::fftSize / 2; ++i)
        if (levels[(size_t) i] > levels[(size_t) best])
            best = i;
    return { spectrum.view.xOf (best * rate / SpectrumAnalyser::fftSize), levels[(size_t) best] };
}
}

TEST (Spectrum, AFullScaleToneLandsAtItsFrequencyAndAtZeroDecibels)
{
    // Tones on a bin's centre frequency, as the bin's own level reads them.
    const struct
    {
        // The expected level is 20 * log10 (amplitude): 0.5 gives -6.02, inside the 0.1 dB
        // tolerance around -6, and 0.1 gives -20.
        double rate;
        int bin;
        float amplitude, expectedDb;
    } cases[] = { { 44100.0, 93, 1.0f, 0.0f }, { 48000.0, 427, 0.5f, -6.0f }, { 96000.0, 5, 0.1f, -20.0f } };

    for (const auto& c : cases)
    {
        // Bin 93 means exactly 93 cycles in one FFT block, so the tone's peak falls on a bin and
        // not between two, where it would read lower.
        const auto frequency = c.bin * c.rate / SpectrumAnalyser::fftSize;
        ShownSpectrum shown;
        auto& spectrum = shown.view;
        spectrum.setBounds (0, 0, 432, 120);
        shown.analyser.sampleRate = c.rate;
        // One FFT length of samples is just enough to fill the block that the next line analyses.
        feedTone (shown.analyser, frequency, c.amplitude, c.rate, SpectrumAnalyser::fftSize);
        ASSERT_TRUE (spectrum.analyseWaitingBlock());

        const auto [x, level] = peakOf (shown, c.rate);
        EXPECT_NEAR (x, spectrum.xOf (frequency), 0.5f) << frequency << " Hz at " << c.rate;
        EXPECT_NEAR (level, c.expectedDb, 0.1f) << frequency << " Hz at " << c.rate;
    }
}

TEST (Spectrum, SilenceLetsTheCurveFallToTheBottom)
{
    ShownSpectrum shown;
    auto& spectrum = shown.view;
    spectrum.setBounds (0, 0, 432, 120);
    feedTone (shown.analyser, 1000.0, 1.0f, 44100.0, SpectrumAnalyser::fftSize);
    spectrum.analyseWaitingBlock();

    // The levels are held and fall gradually, so one silent block would not do; forty are analysed
    // one by one before the curve is read.
    for (int block = 0; block < 40; ++block)
    {
        feedTone (shown.analyser, 1000.0, 0.0f, 44100.0, SpectrumAnalyser::fftSize);
        spectrum.analyseWaitingBlock();
    }
    const auto [x, level] = peakOf (shown, 44100.0);
    EXPECT_LE (level, -60.0f) << "at " << x;
    EXPECT_FALSE (spectrum.analyseWaitingBlock()) << "no new block, no new analysis";
}

TEST (Spectrum, OpenGLAndSoftwareDrawTheSamePicture)
{
#if defined(__SANITIZE_ADDRESS__)
    // JUCE 7.0.5's OpenGL context never frees the X visual list it asks for
    // (juce_OpenGLContext.cpp), nor so the visuals it points to, allocated
    // on JUCE's GL thread where no leak check can be told to look away.
    GTEST_SKIP() << "JUCE's OpenGL context leaks its X visuals";
#elif defined(__SANITIZE_THREAD__)
    // Mesa's software renderer runs threads of its own, uninstrumented,
    // whose locking ThreadSanitizer cannot follow.
    GTEST_SKIP() << "Mesa's uninstrumented render threads";
#endif
    ShownSpectrum shown;
    auto& spectrum = shown.view;
    spectrum.setBounds (0, 0, 432, 120);
    feedTone (shown.analyser, 1000.0, 0.5f, 44100.0, SpectrumAnalyser::fftSize);
    spectrum.analyseWaitingBlock();
    spectrum.addToDesktop (0);
    spectrum.setVisible (true);
    spectrum.useGpu (true);
    auto* context = juce::OpenGLContext::getContextAttachedTo (spectrum);
    if (context == nullptr)
        GTEST_SKIP() << "this display offers no OpenGL";
    // The context is set up on JUCE's GL thread, so its raw handle appears only after a while;
    // nothing can be run there before that.
    ASSERT_TRUE (ScreenDriver::runUntil ([context] { return context->getRawContext() != nullptr; }, 5000));

    juce::Image software (juce::Image::ARGB, spectrum.getWidth(), spectrum.getHeight(), true);
    {
        juce::Graphics g (software);
        spectrum.paint (g);
    }

    // Drawn by the OpenGL renderer as the attached context draws it, then read back.
    juce::Image gpu (juce::Image::ARGB, spectrum.getWidth(), spectrum.getHeight(), true);
    // The final true makes this call wait until the lambda has run, which keeps the captured
    // references to local images valid.
    context->executeOnGLThread ([&] (juce::OpenGLContext&)
    {
        // An OpenGL image needs a current context for its whole life, so it is created, painted
        // and released inside the lambda. Drawing it onto the ordinary image copies the pixels to
        // where the test can read them afterwards.
        juce::Image onCard (juce::OpenGLImageType().create (juce::Image::ARGB, gpu.getWidth(), gpu.getHeight(), true));
        {
            juce::Graphics g (onCard);
            spectrum.paint (g);
        }
        juce::Graphics g (gpu);
        g.drawImageAt (onCard, 0, 0);
    }, true);
    spectrum.useGpu (false);

    // Edges may be smoothed a little differently; the picture may not differ.
    int differing = 0;
    for (int y = 0; y < software.getHeight(); ++y)
        for (int x = 0; x < software.getWidth(); ++x)
        {
            const auto a = software.getPixelAt (x, y), b = gpu.getPixelAt (x, y);
            // The largest difference of the three colour channels counts, so a shift in a single
            // channel is noticed as well.
            const auto distance = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                              std::abs (a.getBlue() - b.getBlue()) });
            differing += distance > 24 ? 1 : 0;
        }
    // For 432 by 120 pixels the bound is 51840 / 200 = 259, about half a percent of the picture.
    EXPECT_LT (differing, software.getWidth() * software.getHeight() / 200) << "pixels that differ visibly";
    ScreenDriver::saveArtefact (software, "spectrum-software.png");
    ScreenDriver::saveArtefact (gpu, "spectrum-opengl.png");
}

TEST (MeteringDisplay, WritesValuesWithTwoDecimalsAtMostAndSilenceAsMinusInfinity)
{
    // Trailing zeros are dropped, so 7.1 is not written as 7.10, and -300 is the level that stands
    // for silence.
    const std::pair<float, const char*> cases[] = { { -23.456f, "-23.46" }, { -300.0f, "-inf" }, { 7.1f, "7.1" }, { 0.0f, "0" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (MeteringDisplay::formatted (value), text);
}

TEST (RealTimeDisplay, MeasuresWhatItIsPushedAndResetsOnRequest)
{
    RealTimeDisplay display;
    display.setBounds (0, 0, 866, 120);
    display.analysis->setSampleRate (48000.0);
    EXPECT_EQ (display.analysis->spectrum.sampleRate.load(), 48000.0);

    std::vector<float> tone (48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / 48000.0);
    for (size_t start = 0; start < tone.size(); start += 480)
    {
        // Both channels point at the same samples, so the tone is the same left and right. 48000
        // samples in steps of 480 make the 100 blocks counted below.
        const float* block[] = { tone.data() + start, tone.data() + start };
        display.analysis->pushAudio (block, 2, 480);
    }
    EXPECT_EQ (display.analysis->readings.pendingUpdates.load(), 100) << "one publication per block";
    // A sine of amplitude 0.5 has a mean level of about -9.03 dB; two equal channels add 3.01 dB,
    // which gives -6.02. At 1 kHz the loudness weighting and its fixed offset cancel almost
    // exactly.
    EXPECT_NEAR (display.analysis->readings.momentary.load(), -6.02f, 0.1f) << "a -6 dBFS tone in both channels";

    // The request is handed to the handler directly, with the metering view as its sender, so no
    // message loop has to run before the result is read.
    display.handleComponentEvent (&display.metering, MeteringDisplay::resetCode, nullptr);
    EXPECT_EQ (display.analysis->loudnessMeter.integratedLoudness.load(), -300.0f);
}
