#pragma once

#include "engine/ProcessorTypeI.h"
#include "ui/overlays/UserFeedbackComponent.h"
#include "ui/overlays/VelmoraIcon.h"
#include "ui/widgets/NavPanelButton.h"
#include "ui/widgets/NToggle.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnobLabel.h"

#include <array>

// The application's one screen: header with presets, mode switch and the
// PROCESS and SAVE buttons; the waveform panel; the eight mastering knobs;
// the strip with processing rate, ceiling and TRUE PEAK; the console column.
// Laid out for 1040 by 540 only.
class MainScene : public NComponent,
                  public VLKnobListener,
                  public VLButtonListener
{
public:
    static constexpr int knobCount = 8;

    explicit MainScene (std::shared_ptr<ProcessorTypeI> processorToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;

    struct KnobGroup
    {
        VLKnobLabel label;
        VLKnob knob { 1.0f };
    };

    juce::Rectangle<int> headerArea, logoBackArea, waveformArea, knobArea, bottomArea, consoleArea;
    std::array<KnobGroup, knobCount> knobs;
    VLButton processButton, saveButton, savePresetButton, erasePresetButton, truePeakButton;
    juce::Label processModeLabel, realtimeModeLabel;
    Components::NToggle modeToggle { this };
    UserFeedbackComponent feedback;
    juce::ComboBox presetBox { "testBox" };
    juce::Slider ceilingSlider;
    juce::Label ceilingLabel, sampleRateLabel;
    juce::ComboBox sampleRateBox;
    Components::NavPanelButton browseButton { this }, optionsButton { this };
    std::shared_ptr<ProcessorTypeI> processor;
    std::unique_ptr<VelmoraIcon> icon;
    juce::Component logoHolder;
    std::unique_ptr<juce::Drawable> logo;
    int selectionActive = 0;
    int presetRefreshPending = 0;
    int presetIndexToSelect = 0;

    // Where the children that arrive with playback, waveform drawing and
    // analysis take their places.
    juce::Rectangle<int> sourceViewArea, processedViewArea;
};
