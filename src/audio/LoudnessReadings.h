#pragma once

#include "engine/analysis/LoudnessMeter.h"

#include <atomic>

// The realtime meter's four values as last measured, and how many
// measurements the metering panel has not yet drawn. Published from the
// audio thread, each value whole; a panel reads them on its own timer.
struct LoudnessReadings
{
    void publish (float newMomentary, float newShortTerm, float newIntegrated, float newRange) noexcept
    {
        momentary = newMomentary;
        shortTerm = newShortTerm;
        integrated = newIntegrated;
        loudnessRange = newRange;
        ++pendingUpdates;
    }

    void clear() noexcept
    {
        for (auto* value : { &momentary, &integrated, &shortTerm, &loudnessRange })
            value->store (LoudnessMeter::noMeasurement);
    }

    std::atomic<float> loudnessRange { LoudnessMeter::noMeasurement }, momentary { LoudnessMeter::noMeasurement }, shortTerm { LoudnessMeter::noMeasurement }, integrated { LoudnessMeter::noMeasurement };
    std::atomic<int> pendingUpdates { 0 };
};
