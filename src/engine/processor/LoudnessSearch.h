#pragma once

#include "engine/chain/OfflineMasteringChain.h"

#include <functional>
#include <memory>

// What a search for a target loudness settled on.
struct LoudnessSearch
{
    std::unique_ptr<OfflineMasteringChain> pass; // its gain applied; null when a pass was stopped
    int passes = 0;
    float drive = 0.0f;     // the LOUDNESS drive of the pass
    juce::String shortfall; // empty when the target was reached
};

// The LOUDNESS drives a search may use, as the knob's values (1 is its 8 dB).
struct DriveRange
{
    static constexpr float knobDb = 8.0f;
    float lowest = 1.0f; // above the chosen drive: none lower is tried
    float highest = 1.0f;
    // A pass this much louder than the target is turned down onto it; a
    // louder one is searched past.
    double turnDownLu = 0.5;

    // Beyond the knob by `extraDb` both ways, for a chain whose last limiter
    // keeps the peaks: turned down by at most 0.4 LU, they stay within half a
    // dB of the ceiling.
    static DriveRange widenedBy (float extraDb) { return { -extraDb / knobDb, 1.0f + extraDb / knobDb, 0.4 }; }
};

// Brings the processed range to `targetLufs`: a louder master is turned down
// (exact, the ceiling stage being linear), or mastered again with less drive
// where the range goes lower; a quieter one is mastered again with the least
// LOUDNESS drive that reaches the target, found by bisection, then turned
// down onto it. Where even the full drive falls short, the full
// drive's master is kept and `shortfall` says what it reached. `masterAt`
// runs one pass at a drive and gives it back finished, or null when stopped.
// At most two passes are held at once; one, when passes run again cheaply.
LoudnessSearch searchLoudness (double targetLufs, float chosenDrive,
                               const std::function<std::unique_ptr<OfflineMasteringChain> (float drive)>& masterAt,
                               DriveRange range = {});

// Turns a finished pass louder than `targetLufs` down onto it. Gives what
// falls short as a `shortfall` sentence, or empty when the target is met.
juce::String bringDownTo (OfflineMasteringChain& pass, double targetLufs);
