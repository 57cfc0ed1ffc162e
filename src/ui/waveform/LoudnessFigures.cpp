/*
 * Words a track's loudness analysis for display and tells whether its true peak passes full scale.
 */
#include "LoudnessFigures.h"

namespace
{
juce::String level (double decibels)
{
    return std::isfinite (decibels) ? juce::String (decibels, 1) : juce::String ("-inf");
}

juce::String loudness (const TrackAnalysis& analysis)
{
    // A track without an integrated loudness reads "-inf LUFS", because level() writes any value
    // that is not finite that way.
    return level (analysis.integratedLufs.value_or (-HUGE_VAL)) + " LUFS";
}
}

juce::String loudnessFiguresText (const TrackAnalysis& analysis)
{
    auto text = loudness (analysis) + "  " + level (analysis.truePeakDbtp) + " dBTP";
    // A missing range is left out altogether.
    if (analysis.loudnessRangeLu)
        text << "  LRA " << level (*analysis.loudnessRangeLu);
    return text;
}

juce::String loudnessSentence (const TrackAnalysis& analysis)
{
    auto text = loudness (analysis) + ", true peak " + level (analysis.truePeakDbtp) + " dBTP";
    if (analysis.loudnessRangeLu)
        text << ", range " << level (*analysis.loudnessRangeLu) << " LU";
    return text;
}

bool hasInterSampleOvers (const TrackAnalysis& analysis)
{
    // A peak of exactly 0.0 does not count.
    return analysis.truePeakDbtp > 0.0;
}
