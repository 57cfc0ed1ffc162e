#include "ReferenceComparison.h"

#include "engine/analysis/TonalBalance.h"

#include <cmath>
#include <cstdio>

namespace
{
std::string signedNumber (double value, int decimals)
{
    // A difference that rounds to nothing reads +0.0, not -0.0.
    const auto rounded = std::round (value * std::pow (10.0, decimals)) / std::pow (10.0, decimals);
    char text[32];
    std::snprintf (text, sizeof (text), "%+.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    return text;
}

std::string plainNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", value);
    return text;
}

struct Differences
{
    std::optional<double> loudnessLu;
    std::array<double, TonalBalance::bandCount> toneDb {};
    double widthDb = 0.0;
};

Differences differences (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    Differences result;
    if (track.analysis.integratedLufs && reference.analysis.integratedLufs)
        result.loudnessLu = *track.analysis.integratedLufs - *reference.analysis.integratedLufs;
    if (track.spectrum && reference.spectrum)
    {
        const auto ours = tonalBalanceOf (*track.spectrum), theirs = tonalBalanceOf (*reference.spectrum);
        for (size_t band = 0; band < result.toneDb.size(); ++band)
            result.toneDb[band] = ours.midDb[band] - theirs.midDb[band];
        result.widthDb = ours.sideToMidDb - theirs.sideToMidDb;
    }
    return result;
}
}

std::string comparisonText (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    const auto found = differences (track, reference);
    std::string text = "  vs reference: loudness " + (found.loudnessLu ? signedNumber (*found.loudnessLu, 1) + " LU" : std::string ("-"))
                       + ", width " + signedNumber (found.widthDb, 1) + " dB, tone (dB at 31 Hz ... 16 kHz):";
    for (const auto difference : found.toneDb)
        text += " " + signedNumber (difference, 1);
    return text + "\n";
}

std::string comparisonJson (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    const auto found = differences (track, reference);
    std::string json = "{\"loudnessDifferenceLu\": " + (found.loudnessLu ? plainNumber (*found.loudnessLu) : std::string ("null"))
                       + ", \"widthDifferenceDb\": " + plainNumber (found.widthDb) + ", \"bandsHz\": [";
    for (size_t band = 0; band < TonalBalance::bandCentres.size(); ++band)
    {
        char centre[16];
        std::snprintf (centre, sizeof (centre), "%g", TonalBalance::bandCentres[band]);
        json += (band > 0 ? ", " : "") + std::string (centre);
    }
    json += "], \"toneDifferenceDb\": [";
    for (size_t band = 0; band < found.toneDb.size(); ++band)
        json += (band > 0 ? ", " : "") + plainNumber (found.toneDb[band]);
    return json + "]}";
}
