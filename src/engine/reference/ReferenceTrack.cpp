/*
 * Measures a file and admits it as a mastering reference only if its length, loudness, mid and
 * width allow. A failed measurement returns its own failure before the checks see a track.
 */
#include "ReferenceTrack.h"

namespace
{
// Shorter than this, a track has no long-term balance to match.
constexpr double shortestReferenceSeconds = 3.0;
}

juce::String unusableReference (const MeasuredTrack& reference)
{
    if (reference.analysis.seconds < shortestReferenceSeconds)
        return "it is shorter than 3 seconds, too short to have a tonal balance";
    if (! reference.analysis.integratedLufs)
        return "it is silent";
    // Loud, yet (next to) nothing in the mid.
    if (! reference.spectrum || ! reference.spectrum->hasMid())
        return "its two channels cancel each other (it has no mid signal), so it has no tonal balance to match";
    // The check above has already returned for a null spectrum, so it can be dereferenced here;
    // two channels without a side signal count as mono.
    if (reference.analysis.channels < 2 || ! reference.spectrum->hasWidth())
        return "it is mono, so it has no width to match";
    return {};
}

ReferenceLoad loadReference (const juce::File& file, const std::atomic<bool>& interrupted,
                             const std::function<void (float)>& progress, bool keepSamples)
{
    auto measured = measureTrackFile (file, { true, keepSamples }, interrupted, progress);
    if (! measured.track)
        return { nullptr, measured.failure };
    if (auto problem = unusableReference (*measured.track); problem.isNotEmpty())
        return { nullptr, problem };
    return { std::make_shared<const MeasuredTrack> (std::move (*measured.track)), {} };
}
