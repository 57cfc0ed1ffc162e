/*
 * Fixes a job's figures up front: the filter length from the quality parameter, the output length
 * at the processing rate, then the part of it to process.
 */
#include "OfflineJobPlan.h"

#include <algorithm>
#include <cmath>

int firLengthForQuality (float quality)
{
    // Quality counts in quarters: 0.5 rounds to 2 and gives 256; whatever rounds outside 1 to 4
    // gets 64.
    switch ((int) std::roundf (quality * 4.0f))
    {
        case 1: return 128;
        case 2: return 256;
        case 3: return 512;
        case 4: return 1024;
        default: return 64;
    }
}

OfflineJobPlan planOfflineJob (const ParameterSet& parameters, int sourceSamples, double sourceRate,
                               double targetRate, bool useSelection, double selectionStart, double selectionEnd)
{
    OfflineJobPlan plan;
    plan.firLength = firLengthForQuality (parameters[MasteringParameter::quality]);
    plan.procRate = targetRate > 0.0 ? targetRate : sourceRate;
    // The product first: it is exact, so equal durations give equal lengths
    // (44100 samples from 44.1 to 48 kHz are 48000, not 48001).
    plan.outLength = (int) std::ceil (plan.procRate * sourceSamples / sourceRate);
    plan.end = plan.outLength;

    if (useSelection)
    {
        const auto from = std::clamp (selectionStart, 0.0, 1.0);
        // With `from` as the lower bound, a reversed selection such as 0.8 to 0.3 becomes empty,
        // never negative.
        const auto to = std::clamp (selectionEnd, from, 1.0);
        // Counted in source samples, unlike start and end.
        plan.srcStart = (int) (from * sourceSamples);
        plan.start = (int) (plan.outLength * from);
        plan.end = (int) (plan.outLength * to);
    }
    return plan;
}
