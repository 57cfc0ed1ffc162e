#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <optional>
#include <vector>

// A track's long-term tonal balance and width, as a match to a reference
// reads them: the power of the mid (L + R) / 2 and side (L − R) / 2 signals
// in ten octave bands from 31.5 Hz to 16 kHz, over the track's loud
// passages only (quiet intros and fades would tilt the balance), each band
// relative to the whole mid signal's power, so that tone is told apart from
// level; and the side's power relative to the mid's.
struct TonalBalance
{
    static constexpr int bandCount = 10;
    static constexpr std::array<double, bandCount> bandCentres { 31.5, 63.0, 125.0, 250.0, 500.0,
                                                                  1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

    std::array<double, bandCount> midDb {};
    std::array<double, bandCount> sideDb {};
    double sideToMidDb = 0.0;
    double loudSeconds = 0.0;
};

// Measures a track fed in blocks, in order; a mono track is one channel.
class TonalBalanceMeter
{
public:
    explicit TonalBalanceMeter (double sampleRate);

    void add (const float* left, const float* right, int frames);

    // Nothing for a silent track.
    std::optional<TonalBalance> result() const;

private:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int hop = fftSize / 2;

    void analyseFrame();

    // One frame's band powers, mid then side, and its whole mid power.
    struct Frame
    {
        std::array<double, TonalBalance::bandCount> mid {}, side {};
        double midPower = 0.0, sidePower = 0.0;
    };

    double rate;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window, midSamples, sideSamples, spectrum;
    int filled = 0;
    std::vector<int> bandOfBin;
    std::vector<Frame> frames;
};
