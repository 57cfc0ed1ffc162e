#include "LoudnessSearch.h"

#include <cmath>

namespace
{
float gainFor (double fromLufs, double toLufs)
{
    return (float) std::pow (10.0, (toLufs - fromLufs) / 20.0);
}

juce::String lufs (double value)
{
    return juce::String (value, 2) + " LUFS";
}

juce::String fullDriveShortfall (std::optional<double> reached, double targetLufs, DriveRange range = {})
{
    const auto extra = (range.highest - 1.0f) * DriveRange::knobDb;
    const juce::String drive = extra > 0.0f ? "the full LOUDNESS drive and " + juce::String (extra, 0) + " dB more reach "
                                            : "the full LOUDNESS drive reaches ";
    return drive + (reached ? lufs (*reached) : juce::String ("no loudness")) + ", short of " + lufs (targetLufs)
           + "; mastered at the full drive";
}
}

juce::String bringDownTo (OfflineMasteringChain& pass, double targetLufs)
{
    const auto reached = pass.processedLoudness();
    if (! reached)
        return "it is silent: no loudness to bring to " + lufs (targetLufs);
    // A hundredth of a LU short is the target met: the figures show two decimals.
    if (*reached < targetLufs - 0.01)
        return fullDriveShortfall (reached, targetLufs);
    if (*reached > targetLufs)
        pass.scaleProcessedRange (gainFor (*reached, targetLufs));
    return {};
}

LoudnessSearch searchLoudness (double targetLufs, float chosenDrive,
                               const std::function<std::unique_ptr<OfflineMasteringChain> (float)>& masterAt, DriveRange range)
{
    LoudnessSearch search;
    const auto run = [&] (float drive)
    {
        ++search.passes;
        return masterAt (drive);
    };

    search.drive = chosenDrive;
    search.pass = run (chosenDrive);
    if (search.pass == nullptr)
        return search;
    const auto chosen = search.pass->processedLoudness();
    if (! chosen)
    {
        search.shortfall = "it is silent: no loudness to bring to " + lufs (targetLufs);
        return search;
    }

    // The drive's interval holds the target between a drive that falls
    // short (`quiet`) and one that reaches it (`loud`, its pass kept).
    auto quiet = chosenDrive, loud = chosenDrive;
    auto reached = chosen;
    std::unique_ptr<OfflineMasteringChain> loudest;
    if (*chosen >= targetLufs)
    {
        // Turning a master down throws its peaks' headroom away; where the
        // range allows less drive, less drive keeps it.
        if (*chosen - targetLufs <= range.turnDownLu || range.lowest >= chosenDrive)
        {
            search.pass->scaleProcessedRange (gainFor (*chosen, targetLufs));
            return search;
        }
        loudest = std::move (search.pass);
        auto quietest = run (range.lowest);
        if (quietest == nullptr)
            return search;
        const auto measured = quietest->processedLoudness();
        if (measured && *measured >= targetLufs)
        {
            quietest->scaleProcessedRange (gainFor (*measured, targetLufs));
            search.pass = std::move (quietest);
            search.drive = range.lowest;
            return search;
        }
        quiet = range.lowest;
    }
    else
    {
        // Quieter than the target: find the least drive that reaches it.
        if (chosenDrive >= range.highest)
        {
            search.shortfall = fullDriveShortfall (chosen, targetLufs, range);
            return search;
        }
        search.pass.reset();
        loudest = run (range.highest);
        if (loudest == nullptr)
            return search;
        reached = loudest->processedLoudness();
        if (! reached || *reached < targetLufs)
        {
            search.shortfall = fullDriveShortfall (reached, targetLufs, range);
            search.pass = std::move (loudest);
            search.drive = range.highest;
            return search;
        }
        loud = range.highest;
    }

    // Within half a LU above the target (or the range's own figure) the
    // turn-down costs little; a few halvings of the drive's interval get there.
    for (int step = 0; step < 6 && *reached - targetLufs > range.turnDownLu; ++step)
    {
        const auto middle = 0.5f * (quiet + loud);
        // A pass that runs again cheaply is let go, its memory going to the
        // next; it is run again if it stays the loudest.
        if (loudest != nullptr && loudest->rerunsCheaply())
            loudest.reset();
        auto candidate = run (middle);
        if (candidate == nullptr)
            return search;
        const auto measured = candidate->processedLoudness();
        if (measured && *measured >= targetLufs)
        {
            loud = middle;
            reached = measured;
            loudest = std::move (candidate);
        }
        else
        {
            quiet = middle;
        }
    }
    if (loudest == nullptr)
        loudest = run (loud);
    if (loudest != nullptr)
        loudest->scaleProcessedRange (gainFor (*reached, targetLufs));
    search.pass = std::move (loudest);
    search.drive = loud;
    return search;
}
