#pragma once

#include "ScreenDriver.h"
#include "engine/processor/ProcessorTypeI.h"
#include "persistence/AppData.h"
#include "support/AudioFixtures.h"
#include "support/TemporaryHome.h"
#include "ui/main/MainScene.h"

#include <gtest/gtest.h>

// What the player strip sends to the device from the track's start, as a
// stereo buffer at 44.1 kHz, every frame of it.
inline juce::AudioBuffer<float> playFromStart (PlayerComponent& player, int frames)
{
    juce::AudioBuffer<float> heard (2, frames);
    player.seek (0.0);
    for (int start = 0; start < frames; start += 512)
    {
        float* block[] = { heard.getWritePointer (0, start), heard.getWritePointer (1, start) };
        player.fillBlock (block, 2, std::min (512, frames - start));
    }
    return heard;
}

// The real main screen over a processor with the factory presets, in a
// temporary home, with generated tracks in a scratch folder.
class MainScreen : public ::testing::Test
{
protected:
    MainScreen()
    {
        initialiseAppData (processor);
        scene.setBounds (0, 0, 1040, 540);
        scene.refreshPresetList (0);
        ScreenDriver::settle();
    }

    ~MainScreen() override { ScreenDriver::closeAllAlerts(); }

    juce::File writeTrack (const juce::String& name, int samples = 44100, double sampleRate = 44100.0)
    {
        const auto file = folder.file (name);
        EXPECT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, samples, sampleRate), sampleRate));
        return file;
    }

    bool sourceShown() const { return scene.sourceView.drawingState.load() == WaveFormView::Shown; }
    bool processedShown() const { return scene.processedView.drawingState.load() == WaveFormView::Shown; }

    // Opens as a drop does and waits until PROCESS is offered.
    bool openAndWait (const juce::File& file)
    {
        scene.openFile (file, true);
        return ScreenDriver::runUntil ([this] { return sourceShown() && scene.processButton.isEnabled(); });
    }

    // PROCESS, OK in the confirmation, then waits until the screen has taken
    // this job's result (a new track in the processed view) and drawn it.
    bool processAndWait (const char* confirmation = "Process entire track!")
    {
        const auto previous = scene.processedView.getBuffer();
        ScreenDriver::click (scene.processButton);
        if (! ScreenDriver::answerAlert (confirmation, 1))
            return false;
        return ScreenDriver::runUntil ([this, previous]
                                       {
                                           return processor->status.load() == Processed && scene.processedView.getBuffer() != previous
                                                  && processedShown() && scene.saveButton.isEnabled();
                                       });
    }

    TemporaryHome home;
    AudioFixtures::ScratchFolder folder;
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    MainScene scene { processor };
};
