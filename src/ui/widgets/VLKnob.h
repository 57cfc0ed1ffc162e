#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VLKnob;

class VLKnobListener
{
public:
    virtual ~VLKnobListener() = default;
    virtual void knobValueChanged (VLKnob*) {}
    // Around a drag: a person's one turn, however many changes it makes.
    virtual void knobDragStarted (VLKnob*) {}
    virtual void knobDragEnded (VLKnob*) {}
};

// A rotary knob with a 270-degree sweep. Dragging 200 pixels up or right
// covers the whole range; the position snaps to `step`. Calls back on every
// drag event, enabled or not; the setters never call back.
class VLKnob : public juce::Component
{
public:
    explicit VLKnob (float scaleToUse);

    void setListener (VLKnobListener* newListener) { listener = newListener; }
    void setRange (float newMinimum, float newMaximum, float newStep);
    void setValue (float v);
    void setNormalisedValue (float position);
    float getValue() const { return value; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    float scale;
    float innerRadius = 20.0f;
    float outerRadius = 25.0f;
    float pointerStart = 0.4f;
    float pointerThickness = 2.0f;
    int id = -1;
    juce::Colour rimColour { 0xFF000000 };
    juce::Colour faceColour { 0xFF272B2E };
    juce::Colour pointerColour { 0xFFE0E0E0 };
    float minimum = 0.0f, maximum = 1.0f;
    float step = 0.01f;
    float value = 0.5f;
    float dragStartValue = 0.5f;
    VLKnobListener* listener = nullptr;
};
