#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The spectrum of the realtime output: a 4096-point analysis of the most
// recent mono output, taken every 4096 samples. A full-scale sine reads 0 dB
// at its bin; held levels fall 2 dB per analysis, never below the current
// level. The audio thread writes a block only while none waits, and the
// analysing thread reads it only while one does: one atomic flag, no lock.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;

    SpectrumAnalyser();

    // Audio thread: one mono sample.
    void pushSample (float sample) noexcept;

    // Takes a waiting block, if any, into heldLevels. False when none waited.
    bool analyseWaitingBlock();

    std::atomic<double> sampleRate { 44100.0 };
    // Per bin, in dB; the analysing thread's.
    std::array<float, fftSize> heldLevels;

private:
    juce::dsp::FFT fft { fftOrder };
    std::array<float, fftSize> window;
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, 2 * fftSize> ring {};
    int writeIndex = 0;
    int samplesSinceBlock = 0;
    std::atomic<bool> fftBlockReady { false };
};
