#pragma once

#include "ui/widgets/NComponent.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>

namespace Components::Modules
{
// The spectrum of the realtime output: a 4096-point analysis of the most
// recent mono output, refreshed every 4096 samples, drawn as a translucent
// curve over a logarithmic 20 Hz – 20 kHz grid from +12 to −60 dB. A
// full-scale sine peaks at 0 dB; held levels fall 2 dB per analysis, never
// below the current level. Repaints only when a new analysis arrived.
class FFTDisplay : public NComponent,
                   private juce::Timer
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;

    FFTDisplay();
    ~FFTDisplay() override;

    // GPU: draws through OpenGL where the display offers it, else in
    // software; the picture is the same.
    void useGpu (bool gpu);

    // Audio thread: one mono sample.
    void pushSample (float sample) noexcept;

    // Takes a waiting block, if any, and rebuilds the curve. Message thread.
    bool analyseWaitingBlock();

    // Where the grid puts a frequency and a level.
    float xOf (double frequency) const;
    float yOf (double decibels) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    std::atomic<double> sampleRate { 44100.0 };
    std::array<float, fftSize> heldLevels;

private:
    void timerCallback() override;
    void drawBackground();

    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window;
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, 2 * fftSize> ring {};
    int writeIndex = 0;
    int samplesSinceBlock = 0;
    std::atomic<bool> fftBlockReady { false };
    juce::Image backgroundImage;
    juce::Path spectrumPath;
    juce::OpenGLContext openGLContext;
};
}
