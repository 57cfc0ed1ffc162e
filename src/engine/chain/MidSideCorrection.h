#pragma once

#include "engine/reference/CorrectionCurve.h"

#include <functional>
#include <vector>

// A correction curve as two linear-phase FIRs, one on the mid and one on
// the side, run in place over a range of a stereo track. Its delay is taken
// out, so a sound stays where it was; it streams hop by hop, holding a
// few hops of samples, never a second track. Safe to share between threads.
class MidSideCorrection
{
public:
    MidSideCorrection (const CorrectionCurve& curve, double sampleRate);

    // Frames outside [start, end) are read as silence and left alone.
    // `progress` hears the share done after each hop and stops the run
    // by answering false; the range is then partly corrected.
    bool apply (float* left, float* right, int start, int end, const std::function<bool (float)>& progress) const;

private:
    int length;
    std::vector<float> midTaps, sideTaps;
};
