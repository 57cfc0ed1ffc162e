#pragma once

// What a job may do beyond the chain as first designed; the defaults leave
// that chain exactly as it was.
struct MasteringOptions
{
    enum class TruePeakMode
    {
        scale, // TRUE PEAK turns the whole master down until its reconstruction meets the ceiling
        limit  // TRUE PEAK limits the reconstruction's peaks alone, keeping the loudness
    };

    int oversampling = 1; // of the dynamics: 1, 2 or 4
    TruePeakMode truePeakMode = TruePeakMode::scale;
    bool removeDcOffset = false;

    // With the limiter, a target may drive the LOUDNESS stage this far past
    // either end of its knob (0 and 8 dB).
    static constexpr float extraDriveDb = 12.0f;

    // Oversampling and the limiter are asked for by someone who wants a
    // clean master; a DC offset goes with them unless said otherwise.
    static MasteringOptions clean (int oversampling, TruePeakMode mode)
    {
        return { oversampling, mode, oversampling > 1 || mode == TruePeakMode::limit };
    }
};
