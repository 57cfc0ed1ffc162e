/*
 * Checks loudness matching by pulling audio out of the player and measuring it, first with
 * matching off, then on, then off again.
 */
#include "MainScreenTestFixture.h"
#include "engine/analysis/TrackAnalysis.h"

TEST_F (MainScreen, MatchPlaysTheTrackAndItsLouderMasterAtOneLoudness)
{
    const auto frames = 4 * 44100;
    const auto quietTrack = folder.file ("Quiet.wav");
    ASSERT_TRUE (AudioFixtures::write (quietTrack, AudioFixtures::tone (2, frames, 44100.0, 0.1f), 44100.0));
    ASSERT_TRUE (openAndWait (quietTrack));
    ASSERT_TRUE (processAndWait());
    scene.player.togglePlay();

    // Selects a side, replays the same four seconds from the start and measures them. Each call
    // selects its own side, so the order in which a subtraction evaluates its two calls does not
    // matter.
    const auto loudnessOf = [&] (int arrowKey)
    {
        scene.keyPressed (juce::KeyPress (arrowKey), &scene);
        return integratedLoudnessOf (playFromStart (scene.player, frames), 44100.0).value_or (0.0);
    };
    const auto loudnessOfA = [&] { return loudnessOf (juce::KeyPress::upKey); };
    const auto loudnessOfB = [&] { return loudnessOf (juce::KeyPress::downKey); };
    const auto masterAbove = loudnessOfB() - loudnessOfA();
    ASSERT_GT (masterAbove, 3.0) << "the fixture's master must be louder for MATCH to show";

    scene.keyPressed (juce::KeyPress ('m'), &scene);
    EXPECT_TRUE (scene.player.matchButton.isActive);
    ScreenDriver::saveArtefact (scene, "match-on.png");
    // Waits for the message that B has been turned down before measuring again.
    ASSERT_TRUE (ScreenDriver::runUntil ([this] { return scene.feedback.area.text.startsWith ("MATCH: B down"); }));
    EXPECT_NEAR (loudnessOfB() - loudnessOfA(), 0.0, 0.5);
    EXPECT_LT (loudnessOfB(), loudnessOfA() + masterAbove - 3.0) << "the louder side is turned down, not the quieter up";

    scene.keyPressed (juce::KeyPress ('m'), &scene);
    EXPECT_FALSE (scene.player.matchButton.isActive);
    // With matching off the original gap must return, so no gain may stay behind.
    EXPECT_NEAR (loudnessOfB() - loudnessOfA(), masterAbove, 0.05);
}
