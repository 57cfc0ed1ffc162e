/*
 * Measures a written file after decoding, with lossy formats taking the track loader's path, and
 * works out a lower ceiling from the decoded peak.
 */
#include "DeliveredTrack.h"

#include "TrackMeasurement.h"

#include <cmath>

std::optional<TrackAnalysis> analyseDeliveredFile (const juce::File& file, TrackFormat format, const std::atomic<bool>* interrupted)
{
    if (! isLossy (format))
        return analyseAudioFile (file, interrupted);
    // Through the load's decoders, which take the encoder's delay and padding off.
    const std::atomic<bool> neverInterrupted { false };
    auto measurement = measureTrackFile (file, {}, interrupted != nullptr ? *interrupted : neverInterrupted, [] (float) {});
    return measurement.track ? std::optional<TrackAnalysis> (measurement.track->analysis) : std::nullopt;
}

double codecSafeCeiling (double ceilingDb, double decodedTruePeakDbtp)
{
    // With a ceiling of -1 dB and a decoded peak of -0.437, -2 + 0.437 - 0.1 gives -1.663, and
    // floor takes it down to -1.67.
    return std::floor ((2.0 * ceilingDb - decodedTruePeakDbtp - 0.1) * 100.0) / 100.0;
}
