#pragma once

namespace DSP
{
// A compressor's gain for each detector level of a block, in place:
// min (1, (threshold / level)^ratio) where the level reaches the threshold,
// −1 where it stays under it and no gain acts. Four at a time through the C
// library's vector math; each gain depends on its level alone, never on
// where in a block it falls.
void compressorGainsInPlace (float* levels, float threshold, float ratio, int frames) noexcept;

// The same for one level.
float compressorGain (float level, float threshold, float ratio) noexcept;
}
