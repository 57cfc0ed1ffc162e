#include "SpectrumAnalyser.h"

#include <cmath>

SpectrumAnalyser::SpectrumAnalyser()
{
    heldLevels.fill (-300.0f);

    // The Hann window, scaled to sum to the block length: a full-scale sine
    // then reaches a magnitude of half the block length at its bin.
    double sum = 0.0;
    for (int k = 0; k < fftSize; ++k)
        sum += window[(size_t) k] = (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / (fftSize - 1)));
    for (auto& w : window)
        w = (float) (w * fftSize / sum);
}

void SpectrumAnalyser::pushSample (float sample) noexcept
{
    ring[(size_t) writeIndex] = sample;
    writeIndex = (writeIndex + 1) & (int) (ring.size() - 1);

    if (++samplesSinceBlock < fftSize || fftBlockReady.load())
        return;
    samplesSinceBlock = 0;

    // The most recent block, oldest sample first.
    for (int k = 0; k < fftSize; ++k)
        fftData[(size_t) k] = ring[(size_t) ((writeIndex - fftSize + k) & (int) (ring.size() - 1))];
    fftBlockReady.store (true);
}

bool SpectrumAnalyser::analyseWaitingBlock()
{
    if (! fftBlockReady.load())
        return false;

    for (int k = 0; k < fftSize; ++k)
        fftData[(size_t) k] *= window[(size_t) k];
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    for (int i = 1; i < fftSize / 2; ++i)
    {
        const auto level = std::min (0.0, 20.0 * std::log10 (std::max (0.001, (double) fftData[(size_t) i] / (fftSize / 2))));
        auto& held = heldLevels[(size_t) i];
        held = (float) std::max (level, (double) held - 2.0);
    }

    // Lets the audio thread deliver the next block.
    fftBlockReady.store (false);
    return true;
}
