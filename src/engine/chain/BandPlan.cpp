#include "BandPlan.h"

#include <algorithm>
#include <cmath>

float decibelsToGain (float decibels)
{
    return (float) std::pow (10.0, decibels / 20.0);
}

BandPlan BandPlan::forParameters (const ParameterSet& p, bool realtime)
{
    using namespace MasteringParameter;

    BandPlan plan;
    plan.lowpassCount = realtime ? 12 : 11;
    // Band k runs from entry k - 1 to entry k, so a low cut of 0.5 starts band 1 at 30 Hz; near
    // zero it stops at 5 Hz.
    plan.cutoffsHz = { std::max (5.0, (double) (p[lowCut] * 60.0f)),
                       100.0, 180.0, 360.0, 1000.0, 1800.0, 2500.0, 4000.0, 5000.0, 6500.0, 8000.0, 12000.0 };

    const auto subDb = (p[lowGain] - 0.5f) * 12.0f;
    const auto bodyDb = (p[bodyGain] - 0.5f) * 8.0f;
    const auto clarityDb = (p[clarity] - 0.5f) * 4.0f;
    const auto brightDb = (p[brightness] - 0.5f) * 8.0f;

    // Knobs at 0.5 give 0 dB. A low gain of 1 gives +6 dB below 100 Hz and -2 dB in the band
    // above. Offline, band 11 is the top one and entry 12 goes unread.
    plan.gainsDb = { 0.0f,
                     subDb, -subDb / 3.0f, bodyDb,
                     0.0f, clarityDb, -clarityDb, clarityDb / 2.5f,
                     0.0f, 0.3f * brightDb, 0.6f * brightDb,
                     realtime ? 0.7f * brightDb : 0.6f * brightDb,
                     realtime ? 0.8f * brightDb : 0.0f };
    return plan;
}
