/*
 * Plays synthetic signals through the realtime mastering chain, either directly or through a
 * processor in realtime mode, and checks the output against the bare network, a second chain or
 * the signal's own earlier course. Processing works in place, so the helpers copy their input and
 * hand back the processed copy. The mastering parameters are global and outlive a test, so tests
 * that use a processor write them before prepareRealtime. A chain is prepared first, then
 * processed, with retunings between blocks. In the threaded tests one thread plays while the other
 * turns knobs, and results are judged after the join.
 */
#include "AllocationCounter.h"
#include "engine/chain/RealtimeMasteringChain.h"
#include "engine/processor/ProcessorTypeI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Tests copy this set and change single entries by MasteringParameter index, so the order of the
// values has to follow those indices.
const ParameterSet settings { 0.25f, 0.7f, 0.4f, 0.5f, 0.6f, 0.5f, 0.3f, 0.75f, 0.5f, 0.5f, -0.3f, 0.0f };

// The seed is fixed, so every call with the same length gives the same signal. The second
// channel's sine runs at twice the first one's frequency and the noise differs between channels,
// so swapped channels would show. Peaks stay within 0.4 + 0.1 = 0.5, the peak level the tests pass
// to the chain.
std::array<std::vector<float>, 2> music (int frames)
{
    std::array<std::vector<float>, 2> signal;
    juce::Random random (7);
    for (size_t c = 0; c < 2; ++c)
    {
        signal[c].resize ((size_t) frames);
        for (size_t i = 0; i < signal[c].size(); ++i)
            signal[c][i] = 0.4f * std::sin (0.013f * (float) i * (float) (c + 1)) + 0.2f * (random.nextFloat() - 0.5f);
    }
    return signal;
}

// Runs the chain over `signal` in device blocks of `blockSize` frames.
std::array<std::vector<float>, 2> played (RealtimeMasteringChain& chain, std::array<std::vector<float>, 2> signal, int blockSize)
{
    // The last block may be shorter: 6000 frames in blocks of 4096 are played as 4096 and then
    // 1904.
    for (size_t start = 0; start < signal[0].size(); start += (size_t) blockSize)
    {
        const auto frames = (int) std::min ((size_t) blockSize, signal[0].size() - start);
        float* channels[] = { signal[0].data() + start, signal[1].data() + start };
        // The two levels belong together: a peak of 0.5 times the gain of 1.84 puts the loudest
        // samples at 0.92.
        chain.process (channels, 2, frames, 0.5f, 1.84f);
    }
    return signal;
}

// A processor playing a quiet tone in realtime mode: processed, it is many
// times louder than the tone itself, so an unprocessed block stands out.
struct QuietTonePlayer
{
    static constexpr int blockFrames = 256;
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    // Kept between calls so that the tone runs on unbroken from block to block; a restart at zero
    // would add steps of its own.
    double phase = 0.0;

    QuietTonePlayer()
    {
        // Earlier tests leave other values in the global parameters, so they are set anew before
        // anything is prepared from them.
        writeMasteringParameters (settings);
        processor->robustPeak = 0.05f;
        // The gain is 0.92 / 0.05 = 18.4, which lifts the tone's peak from 0.04 to about 0.74
        // ahead of the chain.
        processor->normalisationGain = 0.92f / 0.05f;
        processor->status = Loaded;
        processor->prepareRealtime (44100.0);
    }

    std::array<std::vector<float>, 2> play()
    {
        std::array<std::vector<float>, 2> block { std::vector<float> (blockFrames), std::vector<float> (blockFrames) };
        for (int i = 0; i < blockFrames; ++i, phase += 0.0314)
            block[0][(size_t) i] = block[1][(size_t) i] = 0.04f * (float) std::sin (phase);
        // Copied before processRealtime overwrites the block, so that a caller can tell an
        // untouched block from a processed one.
        lastInput = block[0];
        float* channels[] = { block[0].data(), block[1].data() };
        processor->processRealtime (nullptr, 0, channels, 2, blockFrames);
        return block;
    }

    std::vector<float> lastInput;
};

// Compares neighbours inside [from, to) only. The step into `from` is not counted, so a caller
// interested in a seam at frame n has to pass n - 1.
float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = from + 1; i < to; ++i)
        step = std::max (step, std::abs (signal[i] - signal[i - 1]));
    return step;
}
}

TEST (RealtimeChain, IsTheNetworkFrameByFrameWhateverTheBlockSize)
{
    const auto input = music (6000);

    // The reference: the realtime network one frame at a time on the
    // normalised signal.
    auto network = NetworkSettings::forRealtime (44100.0);
    MasteringNetwork reference;
    reference.setUp (settings, network);
    auto expected = input;
    for (size_t i = 0; i < expected[0].size(); ++i)
    {
        // The same normalisation the chain is asked for by its last two arguments. Both channels
        // are scaled before the network sees the frame, since it takes the pair together and
        // overwrites it.
        for (auto& channel : expected)
            channel[i] = std::clamp (channel[i], -0.5f, 0.5f) * 1.84f;
        reference.processFrame (expected[0][i], expected[1][i]);
    }

    for (const auto blockSize : { 64, 512, 4096 })
    {
        // A new chain for each block size, so that no filter history from the previous run colours
        // the comparison.
        RealtimeMasteringChain chain;
        chain.prepare (settings, 44100.0);
        const auto output = played (chain, input, blockSize);
        // Every seventh frame is enough: 7 shares no factor with the block sizes, so the checked
        // frames fall at changing positions within the blocks.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < output[c].size(); i += 7)
                ASSERT_NEAR (output[c][i], expected[c][i], 1.0e-6f) << "blocks of " << blockSize << ", frame " << i;
    }
}

TEST (RealtimeChain, RetuningSoundsLikePreparingWithTheNewSettings)
{
    const auto input = music (3000);
    // Knobs from the ceiling's index onwards are left out.
    for (int knob = 0; knob < MasteringParameter::ceiling; ++knob)
    {
        auto next = settings;
        // 0.9 occurs nowhere in `settings`, so each knob set to it really moves.
        next[(size_t) knob] = knob == MasteringParameter::quality ? 0.0f : 0.9f;

        RealtimeMasteringChain retuned, prepared;
        retuned.prepare (settings, 48000.0);
        // Retuned before a single frame has been played: there is no history to carry over, so
        // nothing but the settings can make the two chains differ.
        retuned.retune (next);
        prepared.prepare (next, 48000.0);

        const auto a = played (retuned, input, 512);
        const auto b = played (prepared, input, 512);
        for (size_t i = 0; i < a[0].size(); i += 11)
            ASSERT_NEAR (a[0][i], b[0][i], 1.0e-6f) << masteringParameterName (knob) << ", frame " << i;
    }
}

// The plugin's split by partitioned convolution: the direct split's sound,
// to rounding, one partition later, through retunings too.
TEST (RealtimeChain, PartitionedSplitSoundsLikeTheDirectOneAPartitionLater)
{
    const auto input = music (6000);
    auto turned = settings;
    turned[MasteringParameter::lowCut] = 0.8f;
    turned[MasteringParameter::brightness] = 0.9f;
    for (const auto rate : { 44100.0, 96000.0 })
    {
        RealtimeMasteringChain direct, partitioned;
        direct.prepare (settings, rate);
        partitioned.prepare (settings, rate, NetworkSettings::BandSplit::partitioned);
        const auto delay = GroupedBandSplitter::partitionFrames;
        // The latency grows by the same number of frames at both rates, because a partition is
        // counted in frames and not in time.
        EXPECT_EQ (partitioned.latencyFrames(), direct.latencyFrames() + delay);

        // Knobs of the split alone, turned where a partition starts: the
        // partition's outputs, heard a partition later, have the new taps.
        const auto playWithTurn = [&] (RealtimeMasteringChain& chain, int turnAt)
        {
            auto signal = input;
            float* first[] = { signal[0].data(), signal[1].data() };
            chain.process (first, 2, turnAt, 0.5f, 1.84f);
            chain.retune (turned);
            float* rest[] = { signal[0].data() + turnAt, signal[1].data() + turnAt };
            chain.process (rest, 2, (int) signal[0].size() - turnAt, 0.5f, 1.84f);
            return signal;
        };
        // The comparison relies on frame 2048 being the start of a partition, so it has to remain
        // a multiple of partitionFrames if that changes.
        const auto a = playWithTurn (direct, 2048);
        const auto b = playWithTurn (partitioned, 2048);
        float worst = 0.0f;
        // Frame i of the direct chain is heard at i + delay in the partitioned one. The direct
        // chain's last `delay` frames have no counterpart in the output, so the loop ends before
        // them.
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i + (size_t) delay < a[c].size(); ++i)
                worst = std::max (worst, std::abs (a[c][i] - b[c][i + (size_t) delay]));
        EXPECT_LT (worst, 1.0e-5f) << rate;
    }
}

TEST (RealtimeChain, TurningAKnobKeepsTheFilterHistories)
{
    // A smooth tone, so that any gap stands out against its small steps.
    std::array<std::vector<float>, 2> input;
    for (auto& channel : input)
        for (int i = 0; i < 8192; ++i)
            channel.push_back (0.4f * std::sin (0.02f * (float) i));

    for (const auto knob : { MasteringParameter::lowCut, MasteringParameter::bodyGain })
    {
        RealtimeMasteringChain chain;
        chain.prepare (settings, 44100.0);
        auto signal = input;
        float* first[] = { signal[0].data(), signal[1].data() };
        // Half the tone fills the histories before the turn, and the second call goes on at frame
        // 4096. The steps from 4000 to 4400 therefore span the turn, while those from 3000 to 4000
        // lie wholly before it and serve as the measure.
        chain.process (first, 2, 4096, 0.5f, 1.84f);

        auto next = settings;
        // A small turn changes the sound itself only slightly, so a large step can only come from
        // lost history.
        next[(size_t) knob] += 0.02f;
        chain.retune (next);
        float* second[] = { signal[0].data() + 4096, signal[1].data() + 4096 };
        chain.process (second, 2, 4096, 0.5f, 1.84f);

        // A restarted filter would fall silent for half its length: a jump
        // far larger than the music's own steps.
        EXPECT_LT (largestStep (signal[0], 4000, 4400), 2.0f * largestStep (signal[0], 3000, 4000)) << "knob " << knob;
    }
}

TEST (RealtimeChain, UnusableInputLevelsOrDevicesAreSafe)
{
    RealtimeMasteringChain chain;
    auto zeroBass = settings;
    zeroBass[MasteringParameter::lowCutStereo] = 0.0f;
    chain.prepare (zeroBass, 8000.0);

    // One channel instead of two, and all 20000 frames in a single call, far more than the blocks
    // used elsewhere here.
    std::vector<float> mono (20000, 0.3f);
    float* channels[] = { mono.data() };
    chain.process (channels, 1, (int) mono.size(), 0.5f, 1.84f);
    for (const auto sample : mono)
        ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 2.0f);

    std::vector<float> untouched (256, 0.25f);
    float* block[] = { untouched.data(), untouched.data() };
    // Levels such as a silent track would yield: a peak of zero, and a gain of 0.92 divided by it.
    // The block has to come back as it went in.
    chain.process (block, 2, 256, 0.0f, std::numeric_limits<float>::infinity());
    EXPECT_EQ (untouched[100], 0.25f) << "a non-finite gain never enters the chain";
}

// The app's callback as a device drives it: knobs turned between blocks are
// heard from the next block, retuned in place, and no block allocates.
// Oversampled as the options screen asks, too.
TEST (RealtimeChain, TheAppsCallbackRetunesAtTheNextBlockWithoutAllocating)
{
    for (const auto oversampling : { 1, 4 })
    {
        SCOPED_TRACE (oversampling);
        writeMasteringParameters (settings);
        ProcessorTypeI processor;
        processor.robustPeak = 0.5f;
        processor.normalisationGain = 1.84f;
        processor.status = Loaded;
        processor.masteringOptions = MasteringOptions::clean (oversampling, MasteringOptions::TruePeakMode::scale);
        processor.prepareRealtime (44100.0);

        RealtimeMasteringChain direct;
        // Set up with the same rate, settings and oversampling as the processor, true peak
        // handling included only when oversampled, so that the two can be compared exactly.
        direct.prepare (settings, 44100.0, NetworkSettings::BandSplit::grouped, oversampling, oversampling > 1);
        const auto input = music (512 * 40);
        auto heard = input, expected = input;
        // Taken after all buffers exist, because creating them allocates. Everything in the loop
        // is counted, the direct chain's retuning and processing as well as the processor's.
        const auto before = allocationCount();
        for (int block = 0; block < 40; ++block)
        {
            auto turned = settings;
            turned[MasteringParameter::loudness] = 0.3f + 0.01f * (float) block;
            turned[MasteringParameter::lowCut] = 0.2f + 0.01f * (float) block;
            // Nothing but the global parameters tells the processor of the turn; processRealtime
            // has to pick it up itself, in the very block for which the direct chain is retuned.
            writeMasteringParameters (turned);
            direct.retune (turned);
            float* device[] = { heard[0].data() + block * 512, heard[1].data() + block * 512 };
            processor.processRealtime (nullptr, 0, device, 2, 512);
            float* reference[] = { expected[0].data() + block * 512, expected[1].data() + block * 512 };
            direct.process (reference, 2, 512, 0.5f, 1.84f);
        }
        EXPECT_EQ (allocationCount() - before, 0u);
        // Exact equality, not nearness: both sides go through the same retunings and the same
        // blocks in the same order.
        EXPECT_EQ (heard, expected);
    }
}

TEST (RealtimeChain, AKnobStormDuringPlaybackNeitherStallsNorBreaksTheSound)
{
    writeMasteringParameters (settings);
    auto processor = std::make_shared<ProcessorTypeI>();
    processor->robustPeak = 0.5f;
    processor->normalisationGain = 1.84f;
    processor->status = Loaded;
    processor->prepareRealtime (44100.0);

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> broken { false };
    std::thread audio ([&]
    {
        auto signal = music (512);
        while (playing)
        {
            // Each round starts from a fresh copy; processing one buffer over and over would feed
            // the chain its own output.
            auto block = signal;
            float* channels[] = { block[0].data(), block[1].data() };
            processor->processRealtime (nullptr, 0, channels, 2, 512);
            for (const auto& channel : block)
                for (const auto sample : channel)
                    if (! std::isfinite (sample) || std::abs (sample) > 1.5f)
                        broken = true;
            ++blocks;
        }
    });

    // Knobs turn without pause until the audio thread has played 50 blocks
    // through the storm (or ten million turns show it stalled).
    juce::Random random (3);
    // The audio thread is already running, so blocks played before the storm are subtracted.
    const auto blocksBefore = blocks.load();
    for (int change = 0; blocks.load() < blocksBefore + 50 && change < 10000000; ++change)
    {
        // Draws an index from 0 to 9, so the last two of the twelve parameters keep their values
        // from `settings`.
        masteringParameters[(size_t) random.nextInt (10)] = random.nextFloat();
        processor->updateRealtimeParameters();
    }
    const auto blocksDuringStorm = blocks.load() - blocksBefore;
    playing = false;
    // The thread uses this function's locals by reference, so it has to end before they are read
    // for the verdict or destroyed.
    audio.join();

    EXPECT_FALSE (broken.load());
    EXPECT_GE (blocksDuringStorm, 50) << "the audio thread kept going";
}

TEST (RealtimeChain, EveryBlockIsProcessedWhileKnobsTurnAThousandTimesASecond)
{
    QuietTonePlayer player;
    // Eight blocks, 2048 frames, are played on this thread before the audio thread takes over the
    // player, which has no locking of its own.
    for (int warmUp = 0; warmUp < 8; ++warmUp)
        player.play();

    std::atomic<bool> playing { true };
    std::atomic<int> blocks { 0 }, unprocessed { 0 };
    std::thread audio ([&]
    {
        while (playing)
        {
            // The comparison refers to lastInput itself and not to an earlier copy, so it sees the
            // input this very call to play stored.
            if (player.play()[0] == player.lastInput)
                ++unprocessed;
            ++blocks;
        }
    });

    juce::Random random (11);
    for (int change = 0; change < 1000; ++change)
    {
        // Values stay between 0.25 and 0.75, away from the ends of the range.
        masteringParameters[(size_t) random.nextInt (10)] = random.nextFloat() * 0.5f + 0.25f;
        player.processor->updateRealtimeParameters();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    playing = false;
    audio.join();

    EXPECT_EQ (unprocessed.load(), 0) << "of " << blocks.load() << " blocks";
    // Without a fair number of blocks played, a count of zero unprocessed ones would prove little.
    EXPECT_GT (blocks.load(), 100);
}

// A device restart at the same rate, a switch into realtime mode and a preset
// chosen while playing keep the chain's histories and envelopes: the tone
// goes on without the drop to silence a new chain would make.
TEST (RealtimeChain, StateCarriesOverRestartsModeSwitchesAndPresets)
{
    QuietTonePlayer player;
    std::vector<float> heard;
    const auto listen = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const auto block = player.play();
            heard.insert (heard.end(), block[0].begin(), block[0].end());
        }
    };
    listen (40);
    // Measured over the last 2048 of 10240 frames, when the chain has settled.
    const auto steady = largestStep (heard, heard.size() - 2048, heard.size());

    auto preset = settings;
    preset[MasteringParameter::brightness] = 0.55f;
    preset[MasteringParameter::compression] = 0.35f;
    const std::function<void()> changes[] = {
        [&] { player.processor->prepareRealtime (44100.0); }, // device restart, or realtime mode chosen
        [&] { writeMasteringParameters (preset); player.processor->prepareRealtime (44100.0); },
    };
    // The tone's period is about 200 frames (2 pi / 0.0314), so 256 frames always hold a crest and
    // the maximum does not depend on the phase. The data pointer is fetched at each call because
    // `heard` may move as it grows.
    const auto level = [&] (size_t from) { return juce::FloatVectorOperations::findMaximum (heard.data() + from, 256); };
    for (const auto& change : changes)
    {
        // The first frame after the change. Measuring steps from one frame earlier includes the
        // seam, and the levels compared are those of the blocks on either side of it.
        const auto from = heard.size();
        change();
        listen (8);
        EXPECT_LT (largestStep (heard, from - 1, heard.size()), 3.0f * steady) << "steady steps of " << steady;
        EXPECT_GT (level (from), 0.8f * level (from - 256)) << "no fall towards silence";
    }
}
