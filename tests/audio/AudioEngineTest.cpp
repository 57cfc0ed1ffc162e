/*
 * Tests the audio engine in two ways: through a JACK device on a temporary server, and by calling
 * its device callback directly. EngineOnJack wires a processor, an engine and a player together;
 * EngineCallback adds a tone and prepared settings so that blocks can run without a device. Tests
 * with a server wait until it is ready, open the device, and close it before the server object
 * leaves scope. The engine receives the player's address, so callbacks must have stopped before
 * the player is destroyed.
 */
#include "AllocationCounter.h"
#include "audio/AudioEngine.h"
#include "audio/RealtimeAnalysis.h"
#include "audio/TrackPlayer.h"
#include "engine/analysis/TrackAnalysis.h"
#include "engine/processor/ProcessorTypeI.h"
#include "support/AudioFixtures.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A JACK server on the dummy backend: real-time callbacks without a sound
// card. Runs under a name of its own, so parallel tests never share one.
class DummyJackServer
{
public:
    // Returns once the playback port is listed or the attempts run out; a failed start throws
    // nothing, so callers must check `ready`.
    explicit DummyJackServer (int sampleRate)
    {
        const auto name = "velmora-test-" + juce::String (getpid()) + "-" + juce::String (sampleRate);
        // Both jack_lsp and the engine find the server through this variable, so it has to be set
        // before either connects.
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        const juce::StringArray arguments { "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", juce::String (sampleRate), "-p", "512", "-C", "0" };
        // These pointers refer into `arguments`, which must stay alive and unchanged until the
        // spawn call returns.
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));
        // The null entry marks the end of the argument list for posix_spawnp.
        argv.push_back (nullptr);
        if (posix_spawnp (&server, "jackd", nullptr, nullptr, argv.data(), environ) != 0)
            return;
        // A spawned server does not accept clients at once. A hundred tries with 50 ms pauses
        // allow it at least five seconds.
        for (int attempt = 0; attempt < 100 && ! ready; ++attempt)
        {
            juce::ChildProcess list;
            ready = list.start ("jack_lsp") && list.readAllProcessOutput().contains ("system:playback_1");
            if (! ready)
                juce::Thread::sleep (50);
        }
    }

    // Asked to stop, so that it removes its shared memory as it goes.
    ~DummyJackServer()
    {
        // With a pid of 0, kill would signal the whole process group, the test itself included.
        if (server > 0)
        {
            kill (server, SIGTERM);
            // Reaps the child and holds the destructor until it has exited, so a following server
            // does not overlap with it.
            waitpid (server, nullptr, 0);
        }
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    bool ready = false;

private:
    pid_t server = 0;
};

class EngineOnJack : public ::testing::Test
{
protected:
    EngineOnJack()
    {
        player.processor = processor;
        player.audioEngine = engine;
    }

    // Members are destroyed in reverse order, so the player would go before the engine that holds
    // its address; closing the device first ends the callbacks.
    ~EngineOnJack() override { engine->closeDevice(); }

    // Declared ahead of the engine because the engine's initialiser uses it.
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    std::shared_ptr<AudioEngine> engine = std::make_shared<AudioEngine> (processor);
    TrackPlayer player;
};
}

TEST_F (EngineOnJack, PlaysThroughARunningServerInRealTime)
{
    DummyJackServer jack (44100);
    ASSERT_TRUE (jack.ready) << "jackd's dummy backend did not start";

    ASSERT_TRUE (engine->openDevice());
    ASSERT_NE (engine->deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (engine->deviceManager.getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (engine->sampleRate.load(), 44100.0);

    auto track = std::make_shared<juce::AudioBuffer<float>> (AudioFixtures::tone (2, 88200, 44100.0));
    player.setSource (track, 44100.0);
    player.playState = 1;
    engine->player = &player;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // At 44100 Hz, 22050 frames last 500 ms; the lower bound of 300 ms below leaves slack but
    // still catches callbacks that run much too fast.
    ASSERT_TRUE (MessageLoop::runUntil ([this] { return player.position.load() >= 22050.0; }, 10000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_GT (elapsed, 300.0) << "half a second of audio takes about half a second";

    const auto levels = engine->getVisualContext();
    ASSERT_NE (levels, nullptr);
    // One channel is checked for its maximum and the other for its minimum, so both channels and
    // both signs are covered.
    EXPECT_GT (levels->levels[0].max.load(), 0.4f) << "the peak holders saw the tone";
    EXPECT_LT (levels->levels[1].min.load(), -0.4f);

    engine->closeDevice();
    const auto stoppedAt = player.position.load();
    // A 512-frame block lasts about 11.6 ms, so a device still running would move the position
    // several times in this pause.
    juce::Thread::sleep (100);
    EXPECT_EQ (player.position.load(), stoppedAt) << "no callback after closing";
}

TEST_F (EngineOnJack, EveryDeviceStartPreparesTheChainAndTheDisplayForItsRate)
{
    processor->mode = 1;
    auto analysis = std::make_shared<RealtimeAnalysis>();
    // Attached before the first openDevice, so that the first start has to pass its rate on too.
    engine->realTimeDisplay = analysis;
    {
        DummyJackServer jack (44100);
        ASSERT_TRUE (jack.ready);
        ASSERT_TRUE (engine->openDevice());
        EXPECT_EQ (processor->realtimeSampleRate, 44100.0);
        EXPECT_EQ (analysis->sampleRate, 44100.0) << "the first start too";
        engine->closeDevice();
    }

    // A second server at another rate shows that reopening replaces the earlier rates instead of
    // keeping them.
    DummyJackServer jack (48000);
    ASSERT_TRUE (jack.ready);
    ASSERT_TRUE (engine->openDevice());
    EXPECT_EQ (engine->sampleRate.load(), 48000.0);
    EXPECT_EQ (processor->realtimeSampleRate, 48000.0);
    EXPECT_EQ (engine->getVisualContext()->sampleRate, 48000.0);
    EXPECT_EQ (analysis->spectrum.sampleRate.load(), 48000.0);
    engine->closeDevice(); // before its server goes, so the client leaves cleanly
}

namespace
{
// The engine's callback driven directly, as a device would, without one.
class EngineCallback : public EngineOnJack
{
protected:
    // The base constructor has already linked the player to the processor and engine. The
    // processor's gain and status are set by hand here, as no analysis runs, and the source is one
    // second of tone at amplitude 0.3.
    EngineCallback()
    {
        writeMasteringParameters ({ 0.25f, 0.7f, 0.4f, 0.5f, 0.6f, 0.5f, 0.3f, 0.75f, 0.5f, 0.5f, -0.3f, 0.0f });
        processor->robustPeak = 0.5f;
        processor->normalisationGain = 1.84f;
        processor->status = Loaded;
        processor->prepareRealtime (44100.0);
        player.setSource (std::make_shared<juce::AudioBuffer<float>> (AudioFixtures::tone (2, 44100, 44100.0, 0.3f)), 44100.0);
        player.playState = 1;
        engine->player = &player;
    }

    // Runs one block with no inputs and returns what the engine wrote, one vector per channel. It
    // allocates its buffers, so the allocation test calls the engine directly instead.
    std::vector<std::vector<float>> callback (int channels, int frames = 512)
    {
        std::vector<std::vector<float>> out ((size_t) channels, std::vector<float> ((size_t) frames, 0.0f));
        std::vector<float*> pointers;
        for (auto& channel : out)
            pointers.push_back (channel.data());
        engine->audioDeviceIOCallbackWithContext (nullptr, 0, pointers.data(), channels, frames, {});
        return out;
    }
};
}

TEST_F (EngineCallback, TheChainRunsOnlyInRealtimeModeWithItsSwitchOn)
{
    const struct
    {
        int mode;
        bool chainOn;
        bool processed;
    } cases[] = { { 0, true, false }, { 1, false, false }, { 1, true, true } };

    for (const auto& c : cases)
    {
        processor->mode = c.mode;
        processor->realtimeChainOn = c.chainOn;
        // Starts each case at frame 22050 of the one-second track, so sample 100 of the block is
        // frame 22150 of the tone.
        player.seek (0.5);
        const auto out = callback (2);
        // Unprocessed, the block is the tone as the player wrote it.
        const auto unprocessed = std::abs (out[0][100] - 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (22050 + 100) / 44100.0)) < 1.0e-6f;
        EXPECT_EQ (unprocessed, ! c.processed) << "mode " << c.mode << ", chain " << c.chainOn;
    }
}

TEST_F (EngineCallback, AOneOutputDeviceGetsTheChainOnItsOnlyChannel)
{
    processor->mode = 1;
    const auto out = callback (1, 2048);
    for (const auto sample : out[0])
        ASSERT_TRUE (std::isfinite (sample));
    // Silence would also be finite, so the peak must show that sound reached the channel.
    EXPECT_GT (juce::FloatVectorOperations::findMinAndMax (out[0].data(), 2048).getEnd(), 0.1f);
}

TEST_F (EngineCallback, MatchHearsTheChainOffAndOnAtOneLoudness)
{
    // Music-like: the level swells and falls, so the chain's gain moves.
    auto track = std::make_shared<juce::AudioBuffer<float>> (AudioFixtures::tone (2, 40 * 44100, 44100.0, 0.3f));
    // The factor swings between 0.1 and 1.0, taking the amplitude from 0.03 to 0.3 and back about
    // every 0.7 seconds.
    for (int i = 0; i < track->getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            track->setSample (c, i, track->getSample (c, i) * (0.55f + 0.45f * (float) std::sin (i * 0.0002)));
    player.setSource (track, 44100.0);
    processor->mode = 1;

    const auto loudnessOver = [this] (bool chainOn, double seconds)
    {
        processor->realtimeChainOn = chainOn;
        // Rounded down to whole blocks: 8 seconds are 352800 frames, of which 689 blocks or 352768
        // frames are played.
        juce::AudioBuffer<float> heard (2, (int) (seconds * 44100.0) / 512 * 512);
        for (int start = 0; start < heard.getNumSamples(); start += 512)
        {
            const auto out = callback (2);
            for (int c = 0; c < 2; ++c)
                heard.copyFrom (c, start, out[(size_t) c].data(), 512);
        }
        return integratedLoudnessOf (heard, 44100.0).value_or (0.0);
    };

    // Limits for the loudness with the chain on minus that with it off: clearly louder without
    // matching, within half a unit with it.
    const struct
    {
        bool matched;
        double least, most;
    } cases[] = { { false, 3.0, 30.0 }, { true, -0.5, 0.5 } };
    for (const auto& c : cases)
    {
        player.setLevelMatch (c.matched);
        player.seek (0.0);
        loudnessOver (true, 10.0); // the difference settles
        // Both measurements start from the same place, so they compare the same passage of the
        // swelling track.
        player.seek (0.25);
        const auto on = loudnessOver (true, 8.0);
        player.seek (0.25);
        const auto off = loudnessOver (false, 8.0);
        EXPECT_GE (on - off, c.least) << "MATCH " << c.matched;
        EXPECT_LE (on - off, c.most) << "MATCH " << c.matched;
    }
}

// Everything a realtime block does (the player, the chain, MATCH, the
// analysis, the peak holders) without one allocation, with denormals flushed.
TEST_F (EngineCallback, ARealtimeBlockAllocatesNothingAndFlushesDenormals)
{
    processor->mode = 1;
    player.setLevelMatch (true);
    auto analysis = std::make_shared<RealtimeAnalysis>();
    engine->realTimeDisplay = analysis;
    // Run before counting starts, so anything set up by the first block is left out of the count.
    callback (2);

    // Allocated ahead of the count and reused for each block.
    std::array<std::vector<float>, 2> out { std::vector<float> (512), std::vector<float> (512) };
    float* device[] = { out[0].data(), out[1].data() };
    const auto before = allocationCount();
    for (int block = 0; block < 50; ++block)
    {
        // Moves loudness from 0.4 to 0.645 over the 50 blocks, so parameter changes during
        // playback must not allocate either.
        auto turned = readMasteringParameters();
        turned[MasteringParameter::loudness] = 0.4f + 0.005f * (float) block;
        writeMasteringParameters (turned);
        engine->audioDeviceIOCallbackWithContext (nullptr, 0, device, 2, 512, {});
    }
    EXPECT_EQ (allocationCount() - before, 0u);
    // With the uncounted first block, 51 blocks have run, so this asks for an average of at least
    // one update per block.
    EXPECT_GT (analysis->readings.pendingUpdates.load(), 50);

    // A source whose tail is all denormals: flushed, they come out as zeros.
    auto tiny = std::make_shared<juce::AudioBuffer<float>> (2, 44100);
    tiny->clear();
    // 1.0e-39 is below the smallest normal float, about 1.18e-38. The fill runs from frame 1000 to
    // the end.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (tiny->getWritePointer (c, 1000), 1.0e-39f, 43100);
    processor->mode = 0;
    player.setLevelMatch (false);
    // Half of 1.0e-39 is still a representable denormal, so without flushing the output would not
    // be zero.
    player.volume = 0.5f;
    player.setSource (tiny, 44100.0);
    // Frame 22050 lies well inside the denormal tail, past the 1000 cleared frames that would give
    // zeros anyway.
    player.seek (0.5);
    const auto heard = callback (2);
    for (const auto sample : heard[0])
        ASSERT_EQ (std::fpclassify (sample), FP_ZERO) << sample;
}
