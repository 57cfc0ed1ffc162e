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

juce::String fullDriveShortfall (std::optional<double> reached, double targetLufs)
{
    return "the full LOUDNESS drive reaches " + (reached ? lufs (*reached) : juce::String ("no loudness")) + ", short of "
           + lufs (targetLufs) + "; mastered at the full drive";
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
                               const std::function<std::unique_ptr<OfflineMasteringChain> (float)>& masterAt)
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
    if (*chosen >= targetLufs)
    {
        search.pass->scaleProcessedRange (gainFor (*chosen, targetLufs));
        return search;
    }

    // Quieter than the target: find the least drive that reaches it.
    if (chosenDrive >= 1.0f)
    {
        search.shortfall = fullDriveShortfall (chosen, targetLufs);
        return search;
    }
    search.pass.reset();
    auto loudest = run (1.0f);
    if (loudest == nullptr)
        return search;
    auto reached = loudest->processedLoudness();
    if (! reached || *reached < targetLufs)
    {
        search.shortfall = fullDriveShortfall (reached, targetLufs);
        search.pass = std::move (loudest);
        search.drive = 1.0f;
        return search;
    }

    // Within half a LU above the target the turn-down costs little; a few
    // halvings of the drive's interval get there.
    auto quiet = chosenDrive, loud = 1.0f;
    for (int step = 0; step < 6 && *reached - targetLufs > 0.5; ++step)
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
