/*
 * Works the options controls and checks the parameters, settings and messages that follow, then
 * masters a track to a loudness target and feeds the realtime panel by hand. The MainScreen tests
 * go through their fixture's scene and processor, and the two that need audio open a written track
 * before they process or switch mode. The OptionsScene tests build that scene alone, with bounds
 * of 1040 by 540 on which the expected layout rests. Work that ends later is awaited with the
 * fixture's waiting helpers before its result is read.
 */
#include "MainScreenTestFixture.h"
#include "engine/analysis/TrackAnalysis.h"

using namespace ScreenDriver;

TEST_F (MainScreen, OptionsSetTheirParametersAtOnceAndCloseOnABackgroundClick)
{
    auto& options = scene.optionsScene;
    click (scene.optionsButton);
    ASSERT_TRUE (options.isVisible());

    // Knob values run as fractions, while the message shows the unit: 0.75 reads 150hz and 1.0
    // reads 200hz on the same knob.
    const struct
    {
        VLKnob* knob;
        float value;
        const char* message;
    } cases[] = { { &options.monoBassKnob, 0.75f, "Frq: 150hz" }, { &options.monoBassKnob, 1.0f, "Frq: 200hz" },
                  { &options.releaseKnob, 0.5f, "Gain: 20ms" } };
    // Has to come before the loop, which expects each knob change to show in parameterSnapshot
    // without another prepare.
    processor->prepareRealtime (44100.0);
    for (const auto& c : cases)
    {
        c.knob->setValue (c.value);
        // The handler is called directly, so the check does not depend on whether setValue
        // notifies listeners.
        options.knobValueChanged (c.knob);
        EXPECT_NEAR (masteringParameters[(size_t) c.knob->id].load(), c.value, 1.0e-6f);
        EXPECT_EQ (processor->parameterSnapshot[(size_t) c.knob->id], c.knob->getValue()) << "heard at once in realtime mode";
        EXPECT_EQ (scene.feedback.area.text, c.message);
    }

    // Cleared first, so that the check after both clicks can only pass if toggling set it again.
    settingsChanged = false;
    click (options.renderEngineToggle);
    EXPECT_EQ (fftRenderEngine, "software");
    click (options.renderEngineToggle);
    EXPECT_EQ (fftRenderEngine, "gpu");
    EXPECT_TRUE (settingsChanged);

    settingsChanged = false;
    // The synchronous notification runs the change handler before this call returns, so the checks
    // below need no wait. Id 114 is the -14 LUFS entry.
    options.targetLoudnessBox.setSelectedId (114, juce::sendNotificationSync);
    EXPECT_EQ (options.targetLoudnessBox.getText(), "-14 LUFS (streaming)");
    EXPECT_EQ (targetLoudnessLufs(), -14.0);
    EXPECT_TRUE (settingsChanged);
    EXPECT_EQ (scene.feedback.area.text, "Target: -14 LUFS");

    saveArtefact (scene, "options-screen.png");
    // The key goes straight to the main scene, not to the options, so it is the scene itself that
    // has to ignore it while they are open.
    scene.keyPressed (juce::KeyPress ('p'), &scene);
    EXPECT_EQ (findAlert ("Process entire track!"), nullptr) << "keys do nothing under the options";

    // Both points are equal, so mouseEvent builds a plain click; with its default down position of
    // (0, 0) the event would count as a drag.
    options.mouseDown (mouseEvent (options, { 500.0f, 500.0f }, { 500.0f, 500.0f }));
    EXPECT_FALSE (options.isVisible());
}

TEST (OptionsScene, ASecondEngineReplacesTheDeviceSelector)
{
    OptionsScene options (nullptr);
    options.setBounds (0, 0, 1040, 540);
    options.setAudioEngine (std::make_shared<AudioEngine> (nullptr));
    options.setAudioEngine (std::make_shared<AudioEngine> (nullptr));
    int selectors = 0;
    // The cast gives null for every child of another type, so the sum counts selectors only. A
    // first selector left in place would make it 2.
    for (auto* child : options.getChildren())
        selectors += dynamic_cast<juce::AudioDeviceSelectorComponent*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (selectors, 1);
    // The selector sets its own height to what it shows.
    EXPECT_EQ (options.deviceSelector->getBounds().withHeight (0), juce::Rectangle<int> (520, 95, 480, 0));
}

// "10ms" … "40ms" were cut to "10…" in a box sized for two digits.
TEST (OptionsScene, KnobChoicesAreWrittenInFull)
{
    OptionsScene options (nullptr);
    options.setBounds (0, 0, 1040, 540);
    for (const auto* label : { &options.releaseLabel, &options.monoBassLabel })
        for (int i = 0; i < (int) label->choices->size(); ++i)
        {
            // Each choice is measured at the label's own font height, so a longer text or a larger
            // font fails here until the area grows with it.
            const juce::String text ((*label->choices)[(size_t) i]);
            const auto area = label->choiceArea (i);
            EXPECT_GE (area.getWidth(), juce::Font (label->choiceFontHeight).getStringWidth (text)) << text;
            EXPECT_TRUE (label->getLocalBounds().contains (area)) << text << " lies inside the label, which clips";
        }
}

TEST (OptionsScene, LinksToTheMakersSiteFittedToItsText)
{
    OptionsScene options (nullptr);
    options.setBounds (0, 0, 1040, 540);
    const auto& link = options.websiteLink;
    EXPECT_TRUE (link.isVisible());
    // Setting the width to 0 on the left compares position and height alone; the width follows the
    // text and is checked below.
    EXPECT_EQ (link.getBounds().withWidth (0), juce::Rectangle<int> (630, 360, 0, 24));
    // Drawn at 0.7 of its height; the width is the text's, no more.
    const auto textWidth = juce::Font (24.0f * 0.7f).getStringWidth (link.getButtonText());
    EXPECT_GE (link.getWidth(), textWidth);
    // The 12 pixels are the slack allowed around the text, so the clickable area cannot run on
    // into empty space.
    EXPECT_LE (link.getWidth(), textWidth + 12);
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colour (0xFFDDEEFF));
    EXPECT_TRUE (link.getURL().toString (false).startsWith ("https://"));
}

// PROCESS with a target loudness masters to it, as the tool does; a target
// out of reach is said, with what was reached.
TEST_F (MainScreen, ProcessReachesTheTargetLoudnessOrSaysWhatItReached)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav", 3 * 44100)));
    scene.optionsScene.showTargetLoudness (std::nullopt);
    targetLoudness = "-20";
    ASSERT_TRUE (processAndWait());
    const auto master = processor->getProcessedBuffer();
    // A loudness that cannot be measured becomes 0.0, which is 20 away from the target and fails.
    // Accepted are -20.05 to -19.95.
    EXPECT_NEAR (integratedLoudnessOf (*master, 44100.0).value_or (0.0), -20.0, 0.05);
    EXPECT_EQ (findAlert ("Target loudness not reached"), nullptr);

    targetLoudness = "-5";
    ASSERT_TRUE (processAndWait());
    // The alert may appear only after processing is reported done, so it is polled for before its
    // text is read.
    ASSERT_TRUE (runUntil ([] { return findAlert ("Target loudness not reached") != nullptr; }));
    EXPECT_TRUE (alertMessage ("Target loudness not reached").contains ("short of -5.00 LUFS")) << alertMessage ("Target loudness not reached");
    // Put back so that the unreachable target does not stay set after this test.
    targetLoudness = "off";
}

TEST_F (MainScreen, RealtimeModeShowsSpectrumLoudnessAndLevels)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav", 44100 * 4)));
    click (scene.modeToggle);
    ASSERT_TRUE (scene.realTimeDisplay->isVisible());

    // What the engine would push while the chain plays the track.
    const auto track = processor->getSourceBuffer();
    // Only whole blocks are pushed: 176400 samples give 344 blocks of 512, and the last 272
    // samples are left out.
    for (int start = 0; start + 512 <= track->getNumSamples(); start += 512)
    {
        const float* block[] = { track->getReadPointer (0, start), track->getReadPointer (1, start) };
        scene.realTimeDisplay->analysis->pushAudio (block, 2, 512);
    }
    // Stands in for the levels of a playing chain: a positive peak on one channel and a negative
    // one on the other.
    scene.master.visualContext = std::make_shared<VisualContext> (44100.0);
    scene.master.visualContext->levels[0].max = 0.5f;
    scene.master.visualContext->levels[1].min = -0.5f;
    // The readings are compared with the meter below, so every queued update has to be worked off
    // first.
    ASSERT_TRUE (runUntil ([this] { return scene.realTimeDisplay->analysis->readings.pendingUpdates.load() == 0; }));
    // Off screen the spectrum's timer does not run: its tick is taken here.
    EXPECT_TRUE (scene.realTimeDisplay->spectrum.analyseWaitingBlock());
    // Gives the meters time to take up the levels set above; paintedLevel is checked after this.
    settle (150);

    EXPECT_NEAR (scene.realTimeDisplay->analysis->readings.shortTerm.load(), scene.realTimeDisplay->analysis->loudnessMeter.shortTermLoudness.load(), 1.0e-6f);
    EXPECT_GT (scene.realTimeDisplay->analysis->readings.integrated.load(), -20.0f);
    EXPECT_GT (scene.master.leftMeter->paintedLevel, 0.0f);
    saveArtefact (scene, "realtime-mode.png");

    // The panel steps aside for an overlay and comes back after it.
    click (scene.optionsButton);
    EXPECT_FALSE (scene.realTimeDisplay->isVisible());
    click (scene.optionsScene.closeButton);
    EXPECT_TRUE (scene.realTimeDisplay->isVisible());
}
