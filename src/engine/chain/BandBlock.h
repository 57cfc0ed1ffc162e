#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The network's working signals for a block of frames, per channel. The band
// split writes the low, mid and high groups; the band compressors compress
// them in place and write their sum to `mix`, which the mid/side stage then
// turns into the input of each channel's output section.
struct BandBlock
{
    std::array<std::vector<float>, 2> low, mid, high, mix;

    void allocate (int frames)
    {
        for (auto* signal : { &low, &mid, &high, &mix })
            for (auto& channel : *signal)
                channel.assign ((size_t) frames, 0.0f);
    }
};
