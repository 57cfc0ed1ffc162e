#pragma once

#include "audio/SpectrumAnalyser.h"
#include "ui/widgets/NComponent.h"

#include <juce_opengl/juce_opengl.h>

namespace Components::Modules
{
// The analyser's spectrum of the realtime output, drawn as a translucent
// curve over a logarithmic 20 Hz – 20 kHz grid from +12 to −60 dB. Repaints
// only when a new analysis arrived.
class FFTDisplay : public NComponent,
                   private juce::Timer
{
public:
    explicit FFTDisplay (SpectrumAnalyser& analyserToShow);
    ~FFTDisplay() override;

    // GPU: draws through OpenGL where the display offers it, else in
    // software; the picture is the same.
    void useGpu (bool gpu);

    // Analyses a waiting block, if any, and rebuilds the curve. Message thread.
    bool analyseWaitingBlock();

    // Where the grid puts a frequency and a level.
    float xOf (double frequency) const;
    float yOf (double decibels) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    SpectrumAnalyser& analyser;

private:
    void timerCallback() override;
    void drawBackground();

    juce::Image backgroundImage;
    juce::Path spectrumPath;
    juce::OpenGLContext openGLContext;
};
}
