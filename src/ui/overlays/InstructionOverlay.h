#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One line of guidance, centred over a waveform view; takes no clicks.
class InstructionOverlay : public juce::Component
{
public:
    explicit InstructionOverlay (juce::String textToShow);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String text;
    juce::Colour textColour { 0x88BBCCDD };
};

// Lies over the source view until a file is being loaded.
class InstructionOverlayComponent : public InstructionOverlay
{
public:
    InstructionOverlayComponent() : InstructionOverlay ("Drag and Drop source audio file here or click browse!") {}
};

// Lies over the processed view while a loaded track waits for processing.
class ProcessInstructionOverlay : public InstructionOverlay
{
public:
    ProcessInstructionOverlay() : InstructionOverlay ("Highlight and process or process the entire track!") {}
};
