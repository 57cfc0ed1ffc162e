/*
 * Compares a measured track with a reference and words the result as a line of text or as JSON.
 * Both forms take their numbers from differences, where each value is the track minus the
 * reference, so a positive loudness means that the track is louder. What cannot be compared stays
 * empty: the text gives a dash or a reason for it, the JSON null.
 */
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
    // For -0.04 at one decimal, rounding gives negative zero, which equals 0.0 and is replaced by
    // it, so the text is "+0.0".
    std::snprintf (text, sizeof (text), "%+.*f", decimals, rounded == 0.0 ? 0.0 : rounded);
    return text;
}

std::string plainNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", value);
    return text;
}

// What can be compared; a reason in the place of what cannot.
struct Differences
{
    std::optional<double> loudnessLu;
    std::array<std::optional<double>, TonalBalance::bandCount> toneDb {};
    std::optional<double> widthDb;
    const char* noTone = "silent";  // for every band, when the track is silent
    const char* noWidth = "silent";
};

constexpr const char* noContent = "no content";

Differences differences (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    Differences result;
    if (track.analysis.integratedLufs && reference.analysis.integratedLufs)
        result.loudnessLu = *track.analysis.integratedLufs - *reference.analysis.integratedLufs;
    // Without both spectra neither tone nor width can be compared, and both keep their "silent"
    // reason. Loudness is already set by then if both tracks have one.
    if (! track.spectrum || ! reference.spectrum)
        return result;
    const auto ours = tonalBalanceOf (*track.spectrum), theirs = tonalBalanceOf (*reference.spectrum);
    // Past this point both tracks have a spectrum, so a band left empty is one where either of
    // them has no content.
    result.noTone = noContent;
    for (size_t band = 0; band < result.toneDb.size(); ++band)
        if (ours.hasContent[band] && theirs.hasContent[band])
            result.toneDb[band] = ours.midDb[band] - theirs.midDb[band];
    result.noWidth = "mono";
    if (track.spectrum->hasWidth())
        result.widthDb = ours.sideToMidDb - theirs.sideToMidDb;
    return result;
}
}

std::string comparisonText (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    const auto found = differences (track, reference);
    std::string text = "  vs reference: loudness " + (found.loudnessLu ? signedNumber (*found.loudnessLu, 1) + " LU" : std::string ("-"))
                       + ", width " + (found.widthDb ? signedNumber (*found.widthDb, 1) + " dB" : std::string (found.noWidth))
                       + ", tone (dB at 31 Hz ... 16 kHz):";
    for (const auto& difference : found.toneDb)
        text += " " + (difference ? signedNumber (*difference, 1) : std::string (found.noTone));
    return text + "\n";
}

std::string comparisonJson (const MeasuredTrack& track, const MeasuredTrack& reference)
{
    const auto found = differences (track, reference);
    const auto value = [] (std::optional<double> number) { return number ? plainNumber (*number) : std::string ("null"); };
    std::string json = "{\"loudnessDifferenceLu\": " + value (found.loudnessLu) + ", \"widthDifferenceDb\": " + value (found.widthDb)
                       + ", \"bandsHz\": [";
    // The centres are listed in band order, so each entry of bandsHz belongs to the entry at the
    // same position in toneDifferenceDb.
    for (size_t band = 0; band < TonalBalance::bandCentres.size(); ++band)
    {
        char centre[16];
        // %g leaves out needless zeros: 1000.0 is written as 1000, and 31.5 stays 31.5.
        std::snprintf (centre, sizeof (centre), "%g", TonalBalance::bandCentres[band]);
        json += (band > 0 ? ", " : "") + std::string (centre);
    }
    json += "], \"toneDifferenceDb\": [";
    for (size_t band = 0; band < found.toneDb.size(); ++band)
        json += (band > 0 ? ", " : "") + value (found.toneDb[band]);
    return json + "]}";
}
