// The band stage alone: the direct form beside the grouped split, offline
// (11 lowpasses, both channels) and per realtime block (12 lowpasses, 512 taps).
#include "engine/chain/DirectBandSplitter.h"
#include "engine/chain/GroupedBandSplitter.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 44100.0;

// One fixed setting for the whole file, so that the forms compared are designed from the same
// plan. The flag passed to forParameters picks the offline plan (false) or the realtime one
// (true).
ParameterSet shapedParameters()
{
    return { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 1.0f, 0.85f, 0.5f, -0.3f, 0.0f };
}

// Repeatable noise between -0.5 and 0.5. The benchmarks give the same signal to both channels.
std::vector<float> noise (int samples)
{
    std::vector<float> signal ((size_t) samples);
    juce::Random random (9);
    for (auto& x : signal)
        x = random.nextFloat() - 0.5f;
    return signal;
}

constexpr int offlineBlock = 16384;

void offlineDirect (benchmark::State& state)
{
    const auto taps = (int) state.range (0);
    const auto plan = BandPlan::forParameters (shapedParameters(), false);
    DirectBandSplitter splitter;
    // The design is done once, before the loop, so only the filtering is timed.
    splitter.design (plan, taps, rate);
    BandBlock bands;
    // The bands are written for a whole block per channel, so they must be allocated for at least
    // the frames processed at once.
    bands.allocate (offlineBlock);
    const auto input = noise (offlineBlock);

    for ([[maybe_unused]] auto _ : state)
        splitter.process (input.data(), input.data(), offlineBlock, bands);
    state.SetItemsProcessed (state.iterations() * offlineBlock);
}

// One core, both channels one after the other: the job spreads them over two.
void offlineGrouped (benchmark::State& state, GroupedBandSplitter::Convolution convolution)
{
    const auto taps = (int) state.range (0);
    GroupedBandSplitter splitter;
    splitter.design (BandPlan::forParameters (shapedParameters(), false), taps, rate, offlineBlock, convolution);
    BandBlock bands;
    bands.allocate (offlineBlock);
    const auto input = noise (offlineBlock);

    for ([[maybe_unused]] auto _ : state)
    {
        splitter.processChannel (0, input.data(), offlineBlock, bands);
        splitter.processChannel (1, input.data(), offlineBlock, bands);
    }
    // Both channels together count as one item per frame, which keeps the figure comparable with
    // offlineDirect, whose single call handles the pair.
    state.SetItemsProcessed (state.iterations() * offlineBlock);
}

// The realtime chain's direct form: per channel three 512-tap filters, each
// running four lowpasses in its four lanes, and a 256-sample dry delay.
struct FourLaneChannel
{
    using Lanes = juce::dsp::SIMDRegister<float>;
    // Filter f holds lowpasses f * 4 to f * 4 + 3, one per lane: filter 2, lane 3 is lowpass 11,
    // the last of the twelve.
    std::array<DSP::FIRFilter<Lanes>, 3> filters;
    DelayLine<float> dry;
    std::array<float, 13> gains {};

    // Needs a plan with at least 12 cutoffs and 13 gains, which is why the realtime plan is the
    // one passed in.
    void design (const BandPlan& plan)
    {
        for (size_t f = 0; f < 3; ++f)
        {
            // Sets the filter up with 512 taps. The 1000 Hz is only a placeholder, since the loop
            // below overwrites the coefficients in lanes 0 to 3.
            filters[f].design (512, rate, 1000.0);
            for (size_t lane = 0; lane < 4; ++lane)
            {
                // Each lowpass is designed as a plain scalar filter, then its taps are interleaved
                // into one lane, so that a single pass over the vector filter runs four different
                // cutoffs.
                DSP::FIRFilter<float> lowpass;
                lowpass.design (512, rate, plan.cutoffsHz[f * 4 + lane]);
                for (size_t k = 0; k < 512; ++k)
                    filters[f].coefficients[k].set (lane, lowpass.coefficients[k]);
            }
        }
        // Half the filters' 512 taps, to line the dry signal up with the lowpassed ones. The top
        // band subtracts one from the other, and a misaligned pair would not cancel below the last
        // cutoff.
        dry.setLength (256);
        for (size_t band = 0; band < gains.size(); ++band)
            gains[band] = decibelsToGain (plan.gainsDb[band]);
    }

    // Must be called once per sample in order, as the filters and the delay carry their history
    // from call to call.
    void process (float x, float& low, float& mid, float& high) noexcept
    {
        std::array<float, 12> lp;
        for (size_t f = 0; f < 3; ++f)
        {
            // The sample is copied into every lane, so the four lowpasses see the same input and
            // differ only in their coefficients.
            const auto out = filters[f].processSample (Lanes (x));
            for (size_t lane = 0; lane < 4; ++lane)
                lp[f * 4 + lane] = out.get (lane);
        }
        const auto delayed = dry.processSample (x);
        // A band is the difference of two neighbouring lowpasses times its gain: band (4) is
        // (lp[4] - lp[3]) * gains[4]. Band 12 takes the delayed dry signal as its upper edge,
        // being above the last cutoff. k must be 1 to 12, since 0 would read before the start of
        // lp; what the first lowpass passes is therefore only ever subtracted.
        const auto band = [&] (size_t k) { return ((k == 12 ? delayed : lp[k]) - lp[k - 1]) * gains[k]; };
        low = band (1) + band (2) + band (3);
        mid = band (4) + band (5) + band (6) + band (7);
        high = band (8) + band (9) + band (10) + band (11) + band (12);
    }
};

// About 11.6 ms at 44.1 kHz, the time a realtime chain has for one block.
constexpr int realtimeBlock = 512;

void realtimeFourLane (benchmark::State& state)
{
    const auto plan = BandPlan::forParameters (shapedParameters(), true);
    std::array<FourLaneChannel, 2> channels;
    for (auto& channel : channels)
        channel.design (plan);
    BandBlock bands;
    bands.allocate (realtimeBlock);
    const auto input = noise (realtimeBlock);

    for ([[maybe_unused]] auto _ : state)
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) realtimeBlock; ++i)
                channels[c].process (input[i], bands.low[c][i], bands.mid[c][i], bands.high[c][i]);
    state.SetItemsProcessed (state.iterations() * realtimeBlock);
}

// The realtime split's three filters per channel, by direct convolution
// (the app's, no latency) and by partitioned convolution (the plugin's).
void realtimeGrouped (benchmark::State& state, GroupedBandSplitter::Convolution convolution)
{
    GroupedBandSplitter splitter;
    // The same plan and 512 taps as realtimeFourLane, so the two can be compared directly; only
    // the way of convolving changes with the argument.
    splitter.design (BandPlan::forParameters (shapedParameters(), true), 512, rate, realtimeBlock, convolution);
    BandBlock bands;
    bands.allocate (realtimeBlock);
    const auto input = noise (realtimeBlock);

    for ([[maybe_unused]] auto _ : state)
    {
        splitter.processChannel (0, input.data(), realtimeBlock, bands);
        splitter.processChannel (1, input.data(), realtimeBlock, bands);
    }
    state.SetItemsProcessed (state.iterations() * realtimeBlock);
}
}

// Doubles from 64 to 1024, giving five filter lengths: 64, 128, 256, 512 and 1024 taps.
BENCHMARK (offlineDirect)->RangeMultiplier (2)->Range (64, 1024)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (offlineGrouped, wholeHops, GroupedBandSplitter::Convolution::wholeHops)->RangeMultiplier (2)->Range (64, 1024)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (offlineGrouped, direct, GroupedBandSplitter::Convolution::direct)->RangeMultiplier (2)->Range (64, 1024)->Unit (benchmark::kMillisecond);
BENCHMARK (realtimeFourLane)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (realtimeGrouped, direct, GroupedBandSplitter::Convolution::direct)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (realtimeGrouped, partitioned, GroupedBandSplitter::Convolution::partitioned)->Unit (benchmark::kMicrosecond);
