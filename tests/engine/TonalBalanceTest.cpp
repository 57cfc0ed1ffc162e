#include "engine/analysis/TonalBalance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double rate = 44100.0;

// Left and right of `seconds` of audio, sample by sample.
std::optional<TonalBalance> measure (double seconds, const std::function<std::pair<float, float> (int)>& sample)
{
    const auto frames = (int) (seconds * rate);
    std::vector<float> left ((size_t) frames), right ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        std::tie (left[(size_t) i], right[(size_t) i]) = sample (i);
    LongTermSpectrumMeter meter (rate);
    // In uneven blocks, as a decoder gives them.
    for (int start = 0, size = 1000; start < frames; start += size, size = size * 3 % 7919 + 1)
        meter.add (left.data() + start, right.data() + start, std::min (size, frames - start));
    const auto spectrum = meter.result();
    return spectrum ? std::optional (tonalBalanceOf (*spectrum)) : std::nullopt;
}

float sine (double frequency, int i)
{
    return (float) std::sin (2.0 * M_PI * frequency * i / rate);
}
}

TEST (TonalBalance, PutsEachToneInItsOctaveAndHearsOnlyTheLoudPassages)
{
    const struct
    {
        const char* what;
        std::function<std::pair<float, float> (int)> sample;
        size_t loudBand;
    } cases[] = {
        { "1 kHz in the middle", [] (int i) { const auto s = 0.5f * sine (1000.0, i); return std::pair (s, s); }, 5 },
        { "a quiet 125 Hz intro, then loud 4 kHz",
          [] (int i)
          {
              // 24 dB down: counted, it would read about -24 dB, not below -25.
              const auto s = i < (int) (5 * rate) ? 0.03f * sine (125.0, i) : 0.5f * sine (4000.0, i);
              return std::pair (s, s);
          },
          7 },
    };
    for (const auto& c : cases)
    {
        const auto balance = measure (10.0, c.sample);
        ASSERT_TRUE (balance) << c.what;
        EXPECT_NEAR (balance->midDb[c.loudBand], 0.0, 0.5) << c.what;
        for (size_t band = 0; band < balance->midDb.size(); ++band)
            EXPECT_TRUE (band == c.loudBand || balance->midDb[band] < -25.0) << c.what << ", band " << band << ": " << balance->midDb[band];
    }
}

TEST (TonalBalance, WidthIsTheSidesPowerAgainstTheMids)
{
    const struct
    {
        const char* what;
        float rightShare;
        double sideToMidDb;
    } cases[] = { { "mono", 1.0f, -300.0 }, { "one side only", 0.0f, 0.0 }, { "half as loud on the right", 0.5f, -9.54 } };
    for (const auto& c : cases)
    {
        const auto balance = measure (5.0, [&c] (int i) { const auto s = 0.5f * sine (440.0, i); return std::pair (s, c.rightShare * s); });
        ASSERT_TRUE (balance) << c.what;
        if (c.sideToMidDb < -100.0)
            EXPECT_LT (balance->sideToMidDb, -100.0) << c.what;
        else
            EXPECT_NEAR (balance->sideToMidDb, c.sideToMidDb, 0.1) << c.what;
    }
    EXPECT_FALSE (measure (5.0, [] (int) { return std::pair (0.0f, 0.0f); })) << "silence has no balance";
}
