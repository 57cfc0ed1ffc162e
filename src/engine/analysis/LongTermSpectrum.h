#pragma once

#include "dsp/PowerSpectrum.h"

#include <map>
#include <optional>
#include <vector>

// A track's long-term spectrum, as a match to a reference reads it: the
// power of the mid (L + R) / 2 and side (L − R) / 2 signals in narrow bands
// (a 24th of an octave, centred on 1 kHz × 2^(k/24), about 16 Hz to 32 kHz),
// over the track's loud passages only (quiet intros and fades would tilt
// it), relative to the whole mid power, so that tone is told apart from
// level. Tracks at different rates compare by power per hertz.
struct LongTermSpectrum
{
    static constexpr int bandsPerOctave = 24;
    static constexpr int bandsBelow1k = 6 * bandsPerOctave;
    static constexpr int bandCount = bandsBelow1k + 5 * bandsPerOctave;
    static double centreHz (int band);
    // The band a frequency falls in; may lie outside 0 … bandCount − 1.
    static int bandAt (double hz);

    std::vector<double> mid, side; // per band, relative to the whole mid power
    std::vector<double> hertz;     // per band, the width its FFT bins cover; 0 above the rate's Nyquist
    double sideToMidDb = 0.0;
    double loudSeconds = 0.0;

    // False for a mono track, or one whose side is too faint to be heard
    // as width.
    bool hasWidth() const noexcept { return sideToMidDb >= -60.0; }
    // False for a track whose channels cancel each other, leaving a mid
    // too faint to carry a tone.
    bool hasMid() const noexcept { return sideToMidDb <= 60.0; }

    // The power per hertz of `bands` (mid or side) averaged over `octaves`
    // around `hz`, in dB; nothing where no bin lies within.
    std::optional<double> densityDb (const std::vector<double>& bands, double hz, double octaves) const;
};

// Measures a track fed in blocks, in order; a mono track gives the same
// channel twice. Holds a few hundred kilobytes whatever the length.
class LongTermSpectrumMeter
{
public:
    explicit LongTermSpectrumMeter (double sampleRate);

    void add (const float* left, const float* right, int frames);

    // Nothing for a silent track.
    std::optional<LongTermSpectrum> result() const;

private:
    void analyseFrame();

    // The frames whose mid level lies in one half-decibel step, summed, so
    // that the loud passages can be told once the whole track is measured.
    struct LevelClass
    {
        std::vector<double> mid, side;
        double midPower = 0.0, sidePower = 0.0;
        int frames = 0;
    };

    double rate;
    DSP::PowerSpectrum spectrum;
    int hop;
    std::vector<float> midSamples, sideSamples;
    int filled = 0;
    std::vector<int> bandOfBin;
    std::vector<double> bandHertz;
    std::vector<double> midBands, sideBands; // of the frame in hand
    std::map<int, LevelClass> classes;
};
