/*
 * Checks the main screen at rest, 1040 by 540 pixels and with no track loaded: where its parts
 * lie, how the controls start and which colours it paints. The layout test reads bounds straight
 * after setBounds, while the colour test renders the screen to an image and samples single pixels.
 * The fixture gives the screen a bare processor and does not initialise the app data.
 */
#include "ScreenDriver.h"
#include "engine/processor/ProcessorTypeI.h"
#include "ui/main/MainScene.h"

#include <gtest/gtest.h>

namespace juce
{
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// Rectangle. Without it a failed comparison would print the rectangle's raw bytes instead of its
// numbers.
void PrintTo (const Rectangle<int>& rectangle, std::ostream* os)
{
    *os << rectangle.toString();
}
}

namespace
{
class MainSceneAt1040x540 : public ::testing::Test
{
protected:
    MainSceneAt1040x540() { scene.setBounds (0, 0, 1040, 540); }

    MainScene scene { std::make_shared<ProcessorTypeI>() };
};

struct Placement
{
    const char* name;
    juce::Rectangle<int> actual;
    juce::Rectangle<int> expected;
};
}

TEST_F (MainSceneAt1040x540, LaysEverythingOutAtItsPlace)
{
    // Below the header, panels keep 10 pixels from the window's edge and from each other: the
    // waveform panel ends at 66 + 246 = 312 and the knob panel starts at 322. The two views sit 2
    // pixels inside the waveform panel and 2 apart, as 68 + 120 + 2 = 190. The processed view, its
    // instruction and the realtime display share one rectangle.
    const Placement placements[] = {
        { "headerArea", scene.headerArea, { 0, 0, 1040, 56 } },
        { "logoBackArea", scene.logoBackArea, { 488, 0, 64, 56 } },
        { "logoHolder", scene.logoHolder.getBounds(), { 490, -2, 80, 80 } },
        { "consoleArea", scene.consoleArea, { 890, 66, 140, 464 } },
        { "master", scene.master.getBounds(), { 890, 66, 140, 464 } },
        { "realTimeDisplay", scene.realTimeDisplay->getBounds(), { 12, 190, 866, 120 } },
        { "player", scene.player.getBounds(), { 10, 15, 145, 41 } },
        { "optionsScene", scene.optionsScene.getBounds(), { 0, 0, 1040, 540 } },
        { "waveformArea", scene.waveformArea, { 10, 66, 870, 246 } },
        { "sourceView", scene.sourceView.getBounds(), { 12, 68, 866, 120 } },
        { "dropInstruction", scene.dropInstruction.getBounds(), { 12, 68, 866, 120 } },
        { "processedView", scene.processedView.getBounds(), { 12, 190, 866, 120 } },
        { "processInstruction", scene.processInstruction.getBounds(), { 12, 190, 866, 120 } },
        { "knobArea", scene.knobArea, { 10, 322, 870, 155 } },
        { "bottomArea", scene.bottomArea, { 10, 487, 870, 43 } },
        { "presetBox", scene.presetBox.getBounds(), { 155, 15, 244, 26 } },
        { "savePresetButton", scene.savePresetButton.getBounds(), { 404, 15, 35, 26 } },
        { "erasePresetButton", scene.erasePresetButton.getBounds(), { 444, 15, 35, 26 } },
        { "processModeLabel", scene.processModeLabel.getBounds(), { 613, 0, 54, 56 } },
        { "modeToggle", scene.modeToggle.getBounds(), { 667, 19, 32, 18 } },
        { "realtimeModeLabel", scene.realtimeModeLabel.getBounds(), { 699, 0, 54, 56 } },
        { "saveButton", scene.saveButton.getBounds(), { 773, 15, 60, 26 } },
        { "processButton", scene.processButton.getBounds(), { 838, 15, 60, 26 } },
        { "optionsButton", scene.optionsButton.getBounds(), { 918, 0, 56, 56 } },
        { "browseButton", scene.browseButton.getBounds(), { 974, 0, 56, 56 } },
        { "sampleRateLabel", scene.sampleRateLabel.getBounds(), { 20, 487, 84, 43 } },
        { "sampleRateBox", scene.sampleRateBox.getBounds(), { 104, 496, 180, 25 } },
        { "ceilingLabel", scene.ceilingLabel.getBounds(), { 462, 487, 54, 43 } },
        { "ceilingSlider", scene.ceilingSlider.getBounds(), { 521, 495, 280, 27 } },
        { "truePeakButton", scene.truePeakButton.getBounds(), { 806, 498, 64, 21 } },
        { "icon", scene.icon->getBounds(), { 375, 146, 140, 140 } },
        { "feedback", scene.feedback.getBounds(), { 0, 0, 1040, 540 } },
        { "processingScene", scene.processingScene.getBounds(), { 0, 0, 1040, 540 } },
        { "saveScene", scene.saveScene.getBounds(), { 0, 0, 1040, 540 } },
    };
    for (const auto& placement : placements)
        EXPECT_EQ (placement.actual, placement.expected) << placement.name;

    // The steps are uneven, 102 pixels after the first knob and 103 after the others, so a fixed
    // step would miss the last place: 64 + 7 * 103 = 785, not 784.
    const int knobX[] = { 64, 166, 269, 372, 475, 578, 681, 784 };
    for (size_t k = 0; k < scene.knobs.size(); ++k)
    {
        EXPECT_EQ (scene.knobs[k].knob.getBounds(), juce::Rectangle<int> (knobX[k], 372, 50, 50)) << "knob " << k;
        // The label is a 100 pixel square centred on its 50 pixel knob, so it starts 25 further
        // left and up.
        EXPECT_EQ (scene.knobs[k].label.getBounds(), juce::Rectangle<int> (knobX[k] - 25, 347, 100, 100)) << "label " << k;
    }
}

TEST_F (MainSceneAt1040x540, StartsWithItsControlsSetUp)
{
    EXPECT_EQ (scene.sampleRateBox.getSelectedId(), 5);
    EXPECT_EQ (scene.sampleRateBox.getText(), "Same as source");
    EXPECT_EQ (scene.presetBox.getName(), "testBox");
    EXPECT_FALSE (scene.processButton.isEnabled());
    EXPECT_FALSE (scene.saveButton.isEnabled());
    EXPECT_EQ (scene.ceilingSlider.getValue(), 0.0);
    EXPECT_EQ (scene.ceilingSlider.getMinimum(), -6.0);
    EXPECT_EQ (scene.ceilingSlider.getInterval(), 0.01);
    // Half the slider's length gives -1.5 and not -3, the middle of -6 to 0, so the upper half of
    // the travel is spent on the last 1.5 dB.
    EXPECT_NEAR (scene.ceilingSlider.proportionOfLengthToValue (0.5), -1.5, 1.0e-9);
    EXPECT_EQ (scene.ceilingSlider.getTextFromValue (-1.5), "-1.50 db");
    EXPECT_EQ (scene.truePeakButton.normal.fill, juce::Colour (0xFF49610A));
    EXPECT_EQ (scene.truePeakButton.fillColour, juce::Colour (0xFF49610A));
    EXPECT_EQ (scene.knobs[7].knob.getValue(), 0.75f);
    EXPECT_EQ (scene.browseButton.type, 3);
    EXPECT_EQ (scene.optionsButton.type, 2);
}

TEST_F (MainSceneAt1040x540, PaintsThePanelsInTheirColours)
{
    const auto image = ScreenDriver::saveArtefact (scene, "main-screen.png");
    ASSERT_TRUE (juce::File (VELMORA_TEST_ARTEFACTS).getChildFile ("main-screen.png").existsAsFile());

    // The points are chosen to miss the controls: x 11 is in the panel's 2 pixel rim left of the
    // view, and 489, 54 lies just left of the logo holder. The first knob spans x 64 to 114, so 89
    // is its middle, with y 373 on the rim and 385 on the face.
    const struct
    {
        const char* where;
        int x, y;
        juce::uint32 colour;
    } pixels[] = {
        { "header", 300, 5, 0xFF222328 },
        { "logo block", 489, 54, 0xFFEB5018 },
        { "waveform panel", 11, 100, 0xFF454954 },
        { "empty source view", 30, 80, 0xFF000000 },
        { "knob panel", 20, 330, 0xFF454954 },
        { "bottom strip", 400, 490, 0xFF454954 },
        { "background", 5, 300, 0xFF2E3138 },
        { "console", 895, 70, 0xFF454954 },
        { "knob rim", 89, 373, 0xFF000000 },
        { "knob face", 89, 385, 0xFF272B2E },
    };
    for (const auto& pixel : pixels)
    {
        const auto found = image.getPixelAt (pixel.x, pixel.y);
        const auto expected = juce::Colour (pixel.colour);
        // The three channel differences are summed, so 2 off in each still passes. They are
        // computed as int, so a darker pixel gives a negative difference and does not wrap.
        EXPECT_LE (std::abs (found.getRed() - expected.getRed()) + std::abs (found.getGreen() - expected.getGreen())
                       + std::abs (found.getBlue() - expected.getBlue()),
                   6)
            << pixel.where << ": " << found.toDisplayString (true);
    }
}
