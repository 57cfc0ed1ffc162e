#pragma once

#include "audio/AudioEngine.h"
#include "ui/widgets/NToggle.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLCloseButton.h"
#include "ui/widgets/VLKnobLabel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <optional>

// The settings that are not on the main screen: LOUDNESS RELEASE and MONO
// BASS FREQ, the target loudness, the reference and MATCH REFERENCE,
// OVERSAMPLING and TRUE PEAK MODE, the audio device, and the spectrum's
// render engine. A click on
// the background or the close button asks the owner to close it (code 1000).
class OptionsScene : public NComponent,
                     public VLKnobListener,
                     public VLCloseButtonListener,
                     public VLButtonListener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int closeRequest = 1000;

    explicit OptionsScene (NComponent* listenerToUse);

    // Puts the device selector on the engine's device manager; once more
    // replaces the earlier selector.
    void setAudioEngine (std::shared_ptr<AudioEngine> engine);

    // The render-engine switch's position from the stored setting.
    void showRenderEngine (const juce::String& engine);
    // The target loudness box's choice from the stored setting.
    void showTargetLoudness (std::optional<double> lufs);
    // The OVERSAMPLING and TRUE PEAK MODE boxes' choices from the stored settings.
    void showCleanMastering (int oversamplingFactor, bool limitsTruePeaks);
    // The reference's name and loudness, or what is happening to it; MATCH
    // REFERENCE can be switched on only while a reference is `usable`.
    void showReference (const juce::String& text, bool usable);
    bool matchesReference() const noexcept { return matchReferenceToggle.isOn; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void knobValueChanged (VLKnob* knob) override;
    void knobDragStarted (VLKnob*) override;
    void knobDragEnded (VLKnob*) override;
    void closeButtonClicked (VLCloseButton* button) override;
    void buttonClicked (VLButton* button) override;
    void handleComponentEvent (NComponent* source, int code, void* data) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::Colour backgroundColour { 0xFF272B2E };
    std::shared_ptr<AudioEngine> audioEngine;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    VLKnob monoBassKnob { 1.0f }, releaseKnob { 1.0f };
    VLKnobLabel monoBassLabel, releaseLabel;
    juce::Label monoBassHelp, releaseHelp, renderEngineLabel, gpuLabel, softwareLabel, targetLoudnessLabel, targetLoudnessHelp;
    juce::ComboBox targetLoudnessBox;
    juce::Label oversamplingLabel, truePeakModeLabel;
    juce::ComboBox oversamplingBox, truePeakModeBox;
    juce::Label referenceLabel, referenceName, matchReferenceLabel;
    VLButton chooseReferenceButton, clearReferenceButton;
    Components::NToggle matchReferenceToggle { this };
    Components::NToggle renderEngineToggle { this };
    juce::Component logoHolder;
    std::unique_ptr<juce::Drawable> logo;
    juce::HyperlinkButton websiteLink { "orvane.com/velmora", juce::URL ("https://orvane.com/velmora") };
    VLCloseButton closeButton;

    // The main screen's reactions: a status message, and retuning the
    // realtime chain so a change is heard at once.
    std::function<void (const juce::String&, int)> showMessage;
    std::function<void()> onParameterChanged;
    // Around a knob's drag, for the controls' history.
    std::function<void()> onEditStarted, onEditEnded;
    std::function<void (bool gpu)> onRenderEngineChanged;
    std::function<void()> onMasteringOptionsChanged;
    std::function<void()> onChooseReference, onClearReference;

private:
    // What MATCH REFERENCE does with the target loudness as it is set.
    void showMatchRule();
    void requestClose();
};
