#pragma once

#include "engine/processor/IProcessor.h"
#include "ui/widgets/VLButton.h"

class MainScene;

// The content of the preset-name dialog: a field that opens for typing at
// once, and CANCEL. Enter stores the preset under the typed name.
class InputDialogComponent : public juce::Component,
                             public VLButtonListener,
                             public juce::Label::Listener,
                             public juce::KeyListener,
                             public juce::Timer
{
public:
    InputDialogComponent();
    ~InputDialogComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (VLButton* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // An empty name is refused with a message; otherwise the preset is
    // stored, the main screen is asked to select it, and the dialog closes.
    void savePreset (const juce::String& name);

    juce::Colour backgroundColour { 0xFF000000 };
    juce::Label nameLabel;
    VLButton cancelButton;
    MainScene* mainScene = nullptr;
    std::shared_ptr<IProcessor> processor;

private:
    void close();
};
