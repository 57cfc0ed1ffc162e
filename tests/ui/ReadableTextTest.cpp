/*
 * Checks legibility on the laid-out main screen by comparing pixels and rectangles. A loaded
 * track's name strip is snapshotted with the playhead away from it and then across it, and the two
 * pictures must be identical. A long message is then shown in four corners in turn, and its box is
 * held against the text width, the controls and the waveform area.
 */
#include "MainScreenTestFixture.h"

using namespace ScreenDriver;

// A track's name and figures read over any picture: on a backing, above the
// playhead. Messages show whole, over the waveforms, and cover no control.
TEST_F (MainScreen, NamesFiguresAndMessagesReadWholeAndCoverNoControl)
{
    ASSERT_TRUE (openAndWait (writeTrack ("A Song With A Rather Long Name.wav", 3 * 44100)));
    // The figures arrive some time after the load, so waiting here keeps them from changing the
    // view between the two snapshots.
    ASSERT_TRUE (runUntil ([this] { return scene.sourceView.figures.isNotEmpty(); }));

    // The playhead across the name leaves the name as it is, on its backing.
    auto& view = scene.sourceView;
    const auto nameArea = juce::Rectangle<int> (0, 0, 120, CaptionStrip::height) + view.captions.getPosition();
    // At x 400 the playhead stands clear of the 120 pixel wide name area; at 30 it crosses it.
    view.playhead.setTopLeftPosition (400, 0);
    const auto clear = view.createComponentSnapshot (nameArea);
    view.playhead.setTopLeftPosition (30, 0);
    const auto crossed = view.createComponentSnapshot (nameArea);
    saveArtefact (scene, "main-screen-playhead-over-name.png");
    for (int y = 0; y < nameArea.getHeight(); ++y)
        for (int x = 0; x < nameArea.getWidth(); ++x)
            ASSERT_EQ (crossed.getPixelAt (x, y), clear.getPixelAt (x, y)) << "the playhead shows through the name at " << x << ", " << y;
    EXPECT_LT (clear.getPixelAt (1, CaptionStrip::height / 2).getBrightness(), 0.2f) << "the name has a dark backing";
    EXPECT_EQ (view.captions.caption, "A Song With A Rather Long Name.wav");

    juce::Array<juce::Component*> controls { &scene.player.playButton, &scene.player.buttonA, &scene.player.buttonB,
                                             &scene.player.matchButton, &scene.presetBox, &scene.saveButton, &scene.processButton,
                                             &scene.optionsButton, &scene.browseButton, &scene.ceilingSlider, &scene.truePeakButton };
    for (auto& group : scene.knobs)
        controls.add (&group.knob);
    const auto longest = juce::String ("MATCH: B down 12.3 dB");
    for (int corner = 0; corner < 4; ++corner)
    {
        scene.feedback.showMessage (longest, corner);
        // The box is read after a paint, and a one-pixel image is enough of a target for that.
        scene.feedback.paint (*std::make_unique<juce::Graphics> (juce::Image (juce::Image::ARGB, 1, 1, true)));
        const auto box = scene.feedback.area.getBounds();
        EXPECT_GE (box.getWidth(), juce::Font (UserFeedbackArea::textFontHeight).getStringWidthFloat (longest)) << "corner " << corner;
        for (auto* control : controls)
        {
            // Knobs and buttons sit in different parents, so screen positions less the scene's own
            // bring them into the box's coordinates.
            const auto place = control->getScreenBounds() - scene.getScreenPosition();
            EXPECT_FALSE (box.intersects (place)) << "corner " << corner << " covers " << control->getName() << " at " << place.toString();
        }
        EXPECT_TRUE (scene.waveformArea.contains (box)) << "corner " << corner << ": " << box.toString();
    }
    saveArtefact (scene, "main-screen-message-whole.png");
}
