/*
 * Takes the main screen through a table of user changes and checks that undo and redo restore the
 * parameters, the preset box and the widgets alike. Every entry runs the same round: change, undo,
 * redo, a redo too many, undo. A round ends where it began, so all entries are compared with one
 * start state read before the loop.
 */
#include "MainScreenTestFixture.h"
#include "MouseEvents.h"

using namespace ScreenDriver;

namespace
{
// A person's turn of a knob: one press, several moves, one release.
void turn (VLKnob& knob, float pixelsUp)
{
    knob.mouseDown (mouseEvent (knob, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
    // Each move is measured from the same press point. For 60 pixels the pointer rises by 15, 30,
    // 45 and 60, so y goes from 2 to -58.
    for (int step = 1; step <= 4; ++step)
        knob.mouseDrag (mouseEvent (knob, { 2.0f, 2.0f - pixelsUp * (float) step / 4.0f }, { 2.0f, 2.0f }));
    knob.mouseUp (mouseEvent (knob, { 2.0f, 2.0f - pixelsUp }, { 2.0f, 2.0f }));
}
}

// Ctrl+Z takes back each knob turn (a whole drag as one step), ceiling move
// (a drag, or a value typed), TRUE PEAK switch and preset choice;
// Ctrl+Shift+Z and Ctrl+Y bring it back; the preset box's "*" follows.
TEST_F (MainScreen, UndoAndRedoTakeBackEachChangeOfTheControls)
{
    // This modifier is Ctrl on Windows and Linux and Cmd on macOS.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto press = [this] (juce::KeyPress key) { scene.keyPressed (key, &scene); };
    const auto undo = [&] { press (juce::KeyPress ('z', command, 0)); };
    const auto redo = [&] { press (juce::KeyPress ('y', command, 0)); };
    const auto presetName = scene.presetBox.getText();
    const auto start = readMasteringParameters();
    auto& loudness = scene.knobs[MasteringParameter::loudness].knob;

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "a knob turned", [&] { turn (loudness, 60.0f); } },
        { "the ceiling moved",
          [this]
          {
              // The start and end calls bracket both values as one drag, so a single undo must go
              // from -2.0 past -1.5 to the start. The typed value below has no bracket and is a
              // step of its own.
              scene.sliderDragStarted (&scene.ceilingSlider);
              scene.ceilingSlider.setValue (-1.5, juce::sendNotificationSync);
              scene.ceilingSlider.setValue (-2.0, juce::sendNotificationSync);
              scene.sliderDragEnded (&scene.ceilingSlider);
          } },
        { "the ceiling typed", [this] { scene.ceilingSlider.setValue (-3.0, juce::sendNotificationSync); } },
        { "TRUE PEAK switched", [this] { scene.buttonClicked (&scene.truePeakButton); } },
        { "another preset chosen", [this] { scene.presetBox.setSelectedId (3, juce::sendNotificationSync); } },
    };
    for (const auto& c : changes)
    {
        c.change();
        const auto changed = readMasteringParameters();
        const auto changedName = scene.presetBox.getText();
        // If the change did nothing, the undo checks below would pass without proving anything, so
        // the test ends here.
        ASSERT_NE (changed, start) << c.what;

        undo();
        EXPECT_EQ (readMasteringParameters(), start) << c.what;
        EXPECT_EQ (scene.presetBox.getText(), presetName) << c.what << ": the \"*\" goes with the change";
        // The parameters could be right while the knob still shows the old value, so the widget is
        // asked too.
        EXPECT_EQ (loudness.getValue(), start[MasteringParameter::loudness]) << c.what;
        if (juce::String (c.what) == "a knob turned")
            saveArtefact (scene, "main-screen-undone.png");

        redo();
        EXPECT_EQ (readMasteringParameters(), changed) << c.what;
        EXPECT_EQ (scene.presetBox.getText(), changedName) << c.what;
        press (juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0));
        EXPECT_EQ (readMasteringParameters(), changed) << c.what << ": nothing more to redo";
        undo();
    }
    // The slider holds a double and the parameter a float; the cast makes an exact comparison
    // possible.
    EXPECT_EQ ((float) scene.ceilingSlider.getValue(), start[MasteringParameter::ceiling]);
    EXPECT_EQ (scene.truePeakButton.isActive, start[MasteringParameter::truePeak] > 0.5f);
}
