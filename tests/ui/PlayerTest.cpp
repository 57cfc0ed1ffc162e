/*
 * Plays short known tracks through PlayerComponent without an audio device, by calling fillBlock
 * as a device callback would. The fixture joins the player to a processor and an engine; a test
 * sets a source, asks for blocks, and compares samples and position with the place in the track
 * they should come from. The position carries over from block to block and from one source to the
 * next, so the order of seeks and blocks within a test matters. The last test goes through the
 * buttons instead and reads back the source, the chain switch and the messages.
 */
#include "ScreenDriver.h"
#include "audio/AudioEngine.h"
#include "engine/processor/ProcessorTypeI.h"
#include "ui/waveform/PlayerComponent.h"

#include <gtest/gtest.h>

namespace
{
// A ramp 0, 1, 2 … per channel (scaled), so every output sample tells
// where in the track it came from.
std::shared_ptr<juce::AudioBuffer<float>> ramp (int channels, int samples)
{
    // The first channel rises from 0 towards 1 and any other is its negative, so swapped channels
    // show up too. With 1000 samples, sample 400 is 0.4 on the first and -0.4 on the second.
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer->setSample (c, i, (float) i / (float) samples * (c == 0 ? 1.0f : -1.0f));
    return buffer;
}

class Player : public ::testing::Test
{
protected:
    Player()
    {
        player.processor = processor;
        player.audioEngine = engine;
    }

    // One device block of n frames on two channels.
    std::array<std::vector<float>, 2> block (int n)
    {
        // Filled with 9, which no ramp reaches, so a test for silence passes only if fillBlock
        // really wrote the zeros.
        std::array<std::vector<float>, 2> out { std::vector<float> ((size_t) n, 9.0f), std::vector<float> ((size_t) n, 9.0f) };
        float* channels[] = { out[0].data(), out[1].data() };
        player.fillBlock (channels, 2, n);
        return out;
    }

    // Sets the state directly instead of clicking the button: 1 is playing, 2 is stopped. It does
    // not seek, so a test that needs a certain start has to do that itself.
    void play (std::shared_ptr<juce::AudioBuffer<float>> track, double rate)
    {
        player.setSource (std::move (track), rate);
        player.playState = 1;
    }

    // Declared before the player, so both exist when the constructor body hands them over, and the
    // player is destroyed first.
    std::shared_ptr<IProcessor> processor = std::make_shared<ProcessorTypeI>();
    std::shared_ptr<AudioEngine> engine = std::make_shared<AudioEngine> (nullptr);
    PlayerComponent player;
};
}

TEST_F (Player, PlaysTheSourceAtItsVolumeAndCountsBlocks)
{
    const auto track = ramp (2, 1000);
    play (track, 44100.0);
    player.volume = 0.5f;

    const auto out = block (100);
    EXPECT_FLOAT_EQ (out[0][10], 0.5f * track->getSample (0, 10));
    EXPECT_FLOAT_EQ (out[1][99], 0.5f * track->getSample (1, 99));
    EXPECT_EQ (player.position.load(), 100.0);
    EXPECT_EQ (player.blockCounter.load(), 1);
}

TEST_F (Player, StoppedOrWithoutSourceItWritesSilence)
{
    // Playing is switched on with no source set, so the silence must come from the missing track
    // and not from the state.
    player.playState = 1;
    EXPECT_EQ (block (64)[0][3], 0.0f) << "no source";
    play (ramp (1, 1000), 44100.0);
    player.playState = 2;
    EXPECT_EQ (block (64)[1][3], 0.0f) << "stopped";
    // Neither silent block may move the position, or playback would later begin too far in.
    EXPECT_EQ (player.position.load(), 0.0);
}

TEST_F (Player, ResamplesToTheDeviceRateAndScalesByVolumeAlike)
{
    // Makes the device faster than the track, so each output frame advances 44100 / 48000 =
    // 0.91875 source samples.
    engine->sampleRate = 48000.0;
    play (ramp (2, 4800), 44100.0);
    const auto full = block (480);
    // Back to the start, so both blocks cover the same stretch and differ by volume alone.
    player.seek (0.0);
    player.volume = 0.25f;
    const auto quiet = block (480);

    const auto ratio = 44100.0 / 48000.0;
    // Frame 100 falls at source sample 91.875, between two samples, and should read 91.875 / 4800,
    // about 0.01914.
    for (const auto k : { 7, 100, 479 })
    {
        // On a straight line the cubic is exact.
        EXPECT_NEAR (full[0][(size_t) k], k * ratio / 4800.0, 1.0e-6) << k;
        EXPECT_FLOAT_EQ (quiet[0][(size_t) k], 0.25f * full[0][(size_t) k]);
    }
    EXPECT_NEAR (player.position.load(), 480 * ratio, 1.0e-9);

    // Treble keeps its level: an 8 kHz tone comes out within 1.5 dB (whole-
    // sample slopes in the cubic lifted it by about 4 dB).
    auto tone = std::make_shared<juce::AudioBuffer<float>> (1, 4800);
    for (int i = 0; i < 4800; ++i)
        tone->setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 8000.0 * i / 44100.0));
    // Same rate as the ramp before, so playback goes on from sample 441. The 2000 frames below use
    // 1837.5 samples and end well inside the 4800.
    play (tone, 44100.0);
    player.volume = 1.0f;
    const auto out = block (2000);
    // Leaves out 100 frames at either end, so that only the steady tone is measured and not the
    // jump from the ramp.
    const auto peak = juce::FloatVectorOperations::findMinAndMax (out[0].data() + 100, 1800).getEnd();
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peak / 0.5f), 0.0f, 1.5f);
}

TEST_F (Player, AMonoTrackFeedsBothOutputs)
{
    play (ramp (1, 1000), 44100.0);
    const auto out = block (50);
    EXPECT_EQ (out[0][20], out[1][20]);
    EXPECT_GT (out[1][20], 0.0f);
}

TEST_F (Player, TheEndOfTheTrackIsSilentAndPlaybackStartsAgain)
{
    play (ramp (2, 1000), 44100.0);
    // Starts at sample 950, so 50 frames remain: frame 40 still plays sample 990, while frame 60
    // lies beyond the end. The rest of the block stays silent, and the next one begins at 0.
    player.seek (0.95);
    const auto out = block (100);
    EXPECT_GT (out[0][40], 0.0f);
    EXPECT_EQ (out[0][60], 0.0f) << "past the end";
    EXPECT_EQ (player.position.load(), 0.0);
    EXPECT_TRUE (player.isPlaying());
}

TEST_F (Player, TheLoopKeepsPlaybackInsideItsRange)
{
    const auto track = ramp (2, 1000);
    play (track, 44100.0);
    // The ends are given in reverse on purpose; the range still has to be samples 400 to 600.
    player.setLoop (0.6, 0.4);

    // One start lies after the range and one before it; both must jump to sample 400.
    for (const auto start : { 0.9, 0.1 })
    {
        player.seek (start);
        const auto out = block (10);
        EXPECT_FLOAT_EQ (out[0][0], track->getSample (0, 400)) << "from " << start << " the loop starts over";
    }

    player.seek (0.59);
    // From sample 590 the range ends after 10 of the 20 frames. The next block is expected at
    // exactly 400, not 410, so the remaining frames must not use up the start of the loop.
    block (20);
    EXPECT_EQ (block (1)[0][0], track->getSample (0, 400)) << "the end of the range wraps to its start";

    player.clearLoop();
    player.seek (0.9);
    EXPECT_FLOAT_EQ (block (1)[0][0], track->getSample (0, 900));

    const auto reference = ramp (2, 1000);
    // The loop is set again so that there is one to ignore: were it applied to the reference,
    // sample 400 would be heard instead of 900.
    player.setLoop (0.6, 0.4);
    player.playReference (reference, 44100.0);
    player.seek (0.9);
    EXPECT_FLOAT_EQ (block (1)[0][0], reference->getSample (0, 900)) << "the track's stretch does not hold the reference";
}

TEST_F (Player, SwitchingTracksKeepsTheTimePosition)
{
    play (ramp (2, 44100), 44100.0);
    block (441);
    EXPECT_EQ (player.position.load(), 441.0);

    // The position is counted in samples, so it has to be rescaled with the rate: 441 * 48000 /
    // 44100 = 480.
    player.setSource (ramp (2, 48000), 48000.0);
    EXPECT_DOUBLE_EQ (player.position.load(), 480.0) << "10 ms in either track";
    EXPECT_TRUE (player.isPlaying());
}

TEST_F (Player, ButtonsChooseTheTrackOrTheChainAndSayWhatTheyDid)
{
    std::vector<juce::String> messages;
    player.showMessage = [&messages] (const juce::String& text, int) { messages.push_back (text); };
    processor->setSourceBuffer (ramp (2, 100));
    processor->setProcessedBuffer (ramp (2, 200), 44100.0);
    for (auto* button : { &player.buttonA, &player.buttonB, &player.playButton })
        button->setEnabled (true);

    ScreenDriver::click (player.buttonB);
    EXPECT_TRUE (player.isSource (processor->getProcessedBuffer()));
    EXPECT_TRUE (player.buttonB.isActive);
    ScreenDriver::click (player.buttonA);
    EXPECT_TRUE (player.isSource (processor->getSourceBuffer()));

    // In mode 1 the same two buttons switch realtimeChainOn and leave the source alone, where
    // before they chose between the source and processed buffers.
    processor->mode = 1;
    ScreenDriver::click (player.buttonA);
    EXPECT_FALSE (processor->realtimeChainOn.load());
    ScreenDriver::click (player.buttonB);
    EXPECT_TRUE (processor->realtimeChainOn.load());
    EXPECT_TRUE (player.isSource (processor->getSourceBuffer())) << "in realtime mode the track stays";

    player.volumeKnob.setValue (0.6f);
    player.knobValueChanged (&player.volumeKnob);
    // Comparing the whole list also shows that the first two clicks, made before the mode changed,
    // gave no message.
    EXPECT_EQ (messages, (std::vector<juce::String> { "CHAIN OFF", "CHAIN ON", "Vol: 60%" }));

    ScreenDriver::click (player.playButton);
    EXPECT_TRUE (player.isPlaying());
    ScreenDriver::click (player.playButton);
    EXPECT_EQ (player.playState.load(), 2);
}
