#include "MainScreenTestFixture.h"

using namespace ScreenDriver;

// Closing the window (or Ctrl+Q) quits at once when nothing would be lost;
// an unsaved master is asked about: Cancel keeps the app, Discard quits,
// Save quits once the master is written and not when the save is called off.
TEST_F (MainScreen, ClosingAsksOnlyWhenAnUnsavedMasterWouldBeLost)
{
    auto quits = 0;
    const auto quit = [&quits] { ++quits; };
    scene.onQuitRequested = [this, quit] { scene.askBeforeQuitting (quit); };
    const auto ctrlQ = [this] { scene.keyPressed (juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0), &scene); };

    ctrlQ();
    EXPECT_EQ (quits, 1) << "nothing loaded";
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    ctrlQ();
    EXPECT_EQ (quits, 2) << "loaded, nothing processed";

    ASSERT_TRUE (processAndWait());
    const auto question = "Discard the unsaved master?";
    const struct
    {
        int answer; // 1 Save, 2 Discard, 0 Cancel
        int quitsAfter;
    } answers[] = { { 0, 2 }, { 2, 3 } };
    for (const auto& a : answers)
    {
        ctrlQ();
        ASSERT_NE (findAlert (question), nullptr) << "answer " << a.answer;
        if (a.answer == 0)
            saveArtefact (findAlert (question)->createComponentSnapshot (findAlert (question)->getLocalBounds()), "quit-unsaved-master.png");
        answerAlert (question, a.answer);
        EXPECT_EQ (quits, a.quitsAfter) << "answer " << a.answer;
    }

    // Save, then called off: the app stays.
    ctrlQ();
    answerAlert (question, 1);
    ASSERT_TRUE (scene.saveScene.isVisible());
    scene.saveScene.closeButtonClicked (nullptr);
    settle (200);
    EXPECT_EQ (quits, 3);

    // Save, and the master written: the app quits.
    ctrlQ();
    answerAlert (question, 1);
    ASSERT_TRUE (scene.saveScene.isVisible());
    scene.saveScene.fileChosen (folder.file ("Song.velmora.wav"));
    ASSERT_TRUE (runUntil ([&quits] { return quits == 4; }));
    EXPECT_EQ (quits, 4);
    EXPECT_TRUE (folder.file ("Song.velmora.wav").existsAsFile());

    // Saved: nothing to lose.
    ctrlQ();
    EXPECT_EQ (findAlert (question), nullptr);
    EXPECT_EQ (quits, 5);
}

// Closing while PROCESS runs offers to cancel the job and quit, or to keep working.
TEST_F (MainScreen, ClosingDuringAJobOffersToCancelItOrKeepWorking)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Long.wav", 60 * 44100)));
    writeMasteringParameters ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, -0.3f, 1.0f });
    click (scene.processButton);
    ASSERT_TRUE (answerAlert ("Process entire track!", 1));
    ASSERT_TRUE (runUntil ([this] { return processor->status.load() == Processing; }));

    auto quits = 0;
    const auto question = "Processing is running";
    scene.askBeforeQuitting ([&quits] { ++quits; });
    ASSERT_NE (findAlert (question), nullptr);
    answerAlert (question, 0);
    EXPECT_EQ (quits, 0);
    EXPECT_FALSE (processor->cancelRequested.load()) << "Keep working";

    scene.askBeforeQuitting ([&quits] { ++quits; });
    answerAlert (question, 1);
    EXPECT_EQ (quits, 1);
    EXPECT_TRUE (processor->cancelRequested.load());
    EXPECT_TRUE (runUntil ([this] { return processor->status.load() != Processing; }));
}
