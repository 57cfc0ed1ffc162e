#include "DeliveredTrack.h"

#include "TrackMeasurement.h"
#include "engine/track/OpusReader.h"

#include <cmath>

std::optional<TrackAnalysis> analyseDeliveredFile (const juce::File& file, TrackFormat format, const std::atomic<bool>* interrupted)
{
    switch (format)
    {
        case TrackFormat::opus:
        {
            const auto reader = openOpusReader (file);
            return reader != nullptr ? analyseAudioReader (*reader, interrupted) : std::nullopt;
        }
        case TrackFormat::mp3:
        {
            const std::atomic<bool> neverInterrupted { false };
            auto measurement = measureTrackFile (file, {}, interrupted != nullptr ? *interrupted : neverInterrupted, [] (float) {});
            return measurement.track ? std::optional<TrackAnalysis> (measurement.track->analysis) : std::nullopt;
        }
        case TrackFormat::wav:
        case TrackFormat::aiff:
        case TrackFormat::flac: break;
    }
    return analyseAudioFile (file, interrupted);
}

double codecSafeCeiling (double ceilingDb, double decodedTruePeakDbtp)
{
    return std::floor ((2.0 * ceilingDb - decodedTruePeakDbtp - 0.1) * 100.0) / 100.0;
}
