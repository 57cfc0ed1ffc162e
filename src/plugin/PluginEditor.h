#pragma once

#include "OutputMeter.h"
#include "PluginProcessor.h"
#include "shared/ParameterTable.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnob.h"
#include "ui/widgets/VLKnobLabel.h"

#include <memory>

// The plugin's window in the app's look: the preset box above, INPUT GAIN,
// the eight knobs and the options screen's two, then the ceiling slider and
// TRUE PEAK, and a meter of the output. Every control follows its parameter, whoever moves it.
class VelmoraPluginEditor : public juce::AudioProcessorEditor,
                            private VLKnobListener,
                            private VLButtonListener
{
public:
    explicit VelmoraPluginEditor (VelmoraPluginProcessor& processorToEdit);
    ~VelmoraPluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int width = 1080, height = 300;

    struct KnobGroup
    {
        VLKnob knob { 1.0f };
        VLKnobLabel label;
        std::unique_ptr<juce::ParameterAttachment> attachment;
    };
    // The main screen's knobs, MONO BASS FREQ, LOUDNESS RELEASE, then INPUT GAIN.
    std::array<KnobGroup, masteringKnobCount + 3> knobs;
    juce::ComboBox presetBox;
    juce::Label ceilingLabel;
    juce::Slider ceilingSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft };
    VLButton truePeakButton;
    OutputMeter meter;

private:
    void knobValueChanged (VLKnob* knob) override;
    void buttonClicked (VLButton* button) override;
    void attachKnob (KnobGroup& group, const juce::String& parameterId);

    VelmoraPluginProcessor& plugin;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> ceilingAttachment;
    std::unique_ptr<juce::ParameterAttachment> truePeakAttachment;
    juce::Rectangle<int> headerArea, knobArea, bottomArea;
};
