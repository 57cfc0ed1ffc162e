#pragma once

#include "engine/parameters/MasteringParameters.h"

// The fixed figures of one offline job, taken from the parameters and the
// loaded track when the job starts. Ranges are in output samples.
struct OfflineJobPlan
{
    int firLength = 64;
    double procRate = 44100.0;
    int outLength = 0;
    int srcStart = 0;
    int start = 0;
    int end = 0;

    int count() const { return end - start; }
};

int firLengthForQuality (float quality);

// targetRate 0 means the track's own rate. Selection fractions outside
// 0..1, or reversed, are pulled back into the track.
OfflineJobPlan planOfflineJob (const ParameterSet& parameters, int sourceSamples, double sourceRate,
                               double targetRate, bool useSelection, double selectionStart, double selectionEnd);
