/*
 * Checks the message box that appears in a corner of the screen and the dialog that names a new
 * preset. The feedback tests call paint and timerCallback themselves, so position and opacity
 * follow from counted ticks and not from the clock. The dialog tests use a real processor and
 * screen in a temporary home, and follow a name from the field into the preset list, the presets
 * file and the request left on the screen.
 */
#include "ScreenDriver.h"
#include "engine/processor/ProcessorTypeI.h"
#include "persistence/AppData.h"
#include "support/CapturedDiagnostics.h"
#include "support/TemporaryHome.h"
#include "ui/main/MainScene.h"
#include "ui/overlays/InputDialogComponent.h"
#include "ui/overlays/UserFeedbackComponent.h"

#include <gtest/gtest.h>

namespace
{
// Paints into an off-screen image and then reads the box, so the bounds are those the paint left.
// The component needs its size first, because the image takes its dimensions from it.
juce::Rectangle<int> placedBox (UserFeedbackComponent& feedback)
{
    juce::Image image (juce::Image::ARGB, feedback.getWidth(), feedback.getHeight(), true);
    juce::Graphics g (image);
    feedback.paint (g);
    return feedback.area.getBounds();
}
}

TEST (UserFeedback, PlacesTheBoxInTheChosenCorner)
{
    UserFeedbackComponent feedback;
    feedback.setBounds (0, 0, 1040, 540);

    // Boxes keep 20 pixels from the edges: 1040 - 200 - 20 = 820 and 540 - 50 - 20 = 470. An
    // unknown corner such as 9 falls back to the top left.
    const std::pair<int, juce::Rectangle<int>> corners[] = {
        { 0, { 20, 20, 200, 50 } }, { 1, { 820, 20, 200, 50 } }, { 2, { 20, 470, 200, 50 } },
        { 3, { 820, 470, 200, 50 } }, { 9, { 20, 20, 200, 50 } },
    };
    for (const auto& [corner, box] : corners)
    {
        feedback.showMessage ("Volume 50%", corner);
        EXPECT_EQ (placedBox (feedback), box) << "corner " << corner;
        EXPECT_EQ (feedback.area.text, "Volume 50%");
    }
}

TEST (UserFeedback, DetailLinesWidenTheBoxWithinTheScreenAndHoldItLonger)
{
    UserFeedbackComponent feedback;
    feedback.stopTimer();
    feedback.setBounds (0, 0, 1040, 540);

    feedback.showMessage ("SAVED", 0, { "Song.velmora.wav", "in /home/someone/Music/Albums/2026" });
    const auto box = placedBox (feedback);
    EXPECT_GT (box.getWidth(), 200);
    EXPECT_GT (box.getHeight(), 50);
    for (int tick = 0; tick < 100; ++tick)
        feedback.timerCallback();
    EXPECT_EQ (feedback.area.getAlpha(), 1.0f) << "still fully there after 2.5 s";

    // The width stops at 1040 - 2 * 20 = 1000, and the taller box moves up to keep its margin: 540
    // - 20 - 66 = 454.
    feedback.showMessage ("SAVED", 3, { "in /" + juce::String::repeatedString ("folder/", 200) });
    EXPECT_EQ (placedBox (feedback), juce::Rectangle<int> (20, 454, 1000, 66)) << "a long path fits the screen's width";

    feedback.showMessage ("Volume 50%", 1);
    EXPECT_EQ (placedBox (feedback), juce::Rectangle<int> (820, 20, 200, 50)) << "plain messages keep the plain box";
}

TEST (UserFeedback, HoldsThreeQuartersOfASecondThenFadesInHalfASecond)
{
    UserFeedbackComponent feedback;
    feedback.stopTimer();
    feedback.showMessage ("Realtime", 1);

    std::vector<float> opacities;
    for (int tick = 0; tick < 60; ++tick)
    {
        feedback.timerCallback();
        opacities.push_back (feedback.area.getAlpha());
    }

    // Ticks of 25 ms: full for 30 ticks (0.75 s), gone 20 ticks later.
    EXPECT_EQ (opacities[0], 1.0f);
    EXPECT_EQ (opacities[29], 1.0f);
    EXPECT_LT (opacities[31], 1.0f);
    // Index 39 is the fortieth tick, 10 of the 20 fade ticks in, hence one half.
    EXPECT_NEAR (opacities[39], 0.5f, 0.03f);
    EXPECT_EQ (opacities[49], 0.0f);
    EXPECT_EQ (opacities[59], 0.0f);

    feedback.showMessage ("Process", 0);
    feedback.timerCallback();
    EXPECT_EQ (feedback.area.getAlpha(), 1.0f) << "a new message restarts at full opacity";
}

namespace
{
class PresetDialog : public ::testing::Test
{
protected:
    PresetDialog()
    {
        initialiseAppData (processor);
        dialog.processor = processor;
        dialog.mainScene = &scene;
        dialog.setBounds (0, 20, 300, 65);
    }

    CapturedDiagnostics diagnostics;
    // Members are built in this order and destroyed in reverse, so HOME points at the temporary
    // folder before the processor and screen exist and until they are gone.
    TemporaryHome home;
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    MainScene scene { processor };
    InputDialogComponent dialog;
};
}

TEST_F (PresetDialog, EnterWithANameAddsOnePresetAndAsksTheScreenToSelectIt)
{
    // The synchronous notification runs the save within this call, so the checks can follow at
    // once.
    dialog.nameLabel.setText ("Late Night", juce::sendNotificationSync);

    ASSERT_EQ (processor->presetCount, 8);
    EXPECT_EQ (processor->presets.back().name, "Late Night");
    // The index counts from zero, so the eighth preset is 7.
    EXPECT_EQ (scene.presetIndexToSelect, 7);
    EXPECT_EQ (scene.presetRefreshPending, 1);
    EXPECT_TRUE (juce::File (presetsFilePath).loadFileAsString().contains ("<name>Late Night</name>"));
    EXPECT_EQ (diagnostics.lines, (std::vector<std::string> { "Saving preset name : Late Night" }));
}

TEST_F (PresetDialog, AnEmptyNameIsRefused)
{
    dialog.savePreset ({});
    EXPECT_EQ (processor->presetCount, 7);
    EXPECT_EQ (scene.presetRefreshPending, 0);

    auto* box = ScreenDriver::findAlert ("No preset name");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "No preset name");
    box->exitModalState (0);
}

TEST_F (PresetDialog, LaysOutItsFieldAndCancel)
{
    EXPECT_EQ (dialog.nameLabel.getBounds(), juce::Rectangle<int> (5, 5, 290, 24));
    EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (107, 34, 80, 25));
}
