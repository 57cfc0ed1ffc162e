/*
 * Runs the transport: play and stop, the volume, the A and B sources and level matching. A click
 * passes through buttonClicked, which changes the playback state or source, and the owner is then
 * told through callbacks that may be unset. A is the source and B the processed track; in mode 1
 * the two buttons switch the realtime chain off and on instead. A button's colours follow isActive
 * and its enabled state only after updateColours(), so each change here is followed by that call.
 */
#include "PlayerComponent.h"

#include <cmath>

namespace
{
void setUpSourceButton (VLButton& button, const char* text, juce::uint32 normalFill, juce::uint32 overFill, juce::uint32 activeFill)
{
    button.setText (text);
    button.normal.fill = juce::Colour (normalFill);
    button.mouseOver.fill = juce::Colour (overFill);
    button.mouseOver.text = juce::Colour (0xffffffff);
    button.active.fill = juce::Colour (activeFill);
    button.borderThickness = 0.0f;
}

}

PlayerComponent::PlayerComponent()
{
    volumeKnob.id = 1;
    volumeKnob.rimColour = juce::Colour (0xf0000000);
    volumeKnob.setRange (0.0f, 1.0f, 0.001f);
    volumeKnob.setValue (1.0f);
    volumeKnob.setListener (this);
    volumeKnob.setBounds (45, 0, 25, 25);

    playButton.setText ("PLAY");
    // Replaces the fill and border but carries over the button's existing text colour.
    playButton.normal = { juce::Colour (0xff114422), juce::Colour (0xff228844), playButton.normal.text };
    playButton.mouseOver.fill = juce::Colour (0xff228844);
    playButton.mouseOver.text = juce::Colour (0xffffffff);
    playButton.active.fill = juce::Colour (0xff44ff44);
    playButton.active.border = juce::Colour (0xff44ff44);
    playButton.setBounds (0, 0, 40, 25);

    setUpSourceButton (buttonA, "A", 0xff111144, 0xf22433bb, 0xff2288ff);
    buttonA.setBounds (75, 0, 25, 25);
    setUpSourceButton (buttonB, "B", 0xff441111, 0xffbb2222, 0xffff4444);
    buttonB.setBounds (105, 0, 25, 25);

    matchButton.setText ("MATCH");
    matchButton.normal = { juce::Colour (0xff222328), juce::Colour (0xff666a75), juce::Colour (0xffaaaaaa) };
    matchButton.mouseOver = { juce::Colour (0xff454954), juce::Colour (0xffcccccc), juce::Colour (0xffffffff) };
    matchButton.active = { juce::Colour (0xffeb5018), juce::Colour (0xffeb5018), juce::Colour (0xffffffff) };
    matchButton.borderThickness = 1.0f;
    matchButton.setBounds (75, 28, 55, 13);

    for (auto* button : { &playButton, &buttonA, &buttonB, &matchButton })
    {
        button->listener = this;
        // Only MATCH can be used from the start; PLAY, A and B stay disabled until something
        // enables them.
        button->setEnabled (button == &matchButton);
        button->updateColours();
    }
    for (auto* child : std::initializer_list<juce::Component*> { &volumeKnob, &playButton, &buttonA, &buttonB, &matchButton })
        addAndMakeVisible (*child);
}

// The button is lit from levelsMatched() read again after the change, so it shows the state
// actually in force.
void PlayerComponent::toggleLevelMatch()
{
    setLevelMatch (! levelsMatched());
    matchButton.isActive = levelsMatched();
    matchButton.updateColours();
    if (showMessage)
        showMessage (levelsMatched() ? "MATCH ON" : "MATCH OFF", 1);
    if (onLevelMatchChanged)
        onLevelMatchChanged();
}

void PlayerComponent::selectSourceButton (VLButton& button)
{
    buttonA.isActive = &button == &buttonA;
    buttonB.isActive = &button == &buttonB;
    buttonA.updateColours();
    buttonB.updateColours();
}

// Neither A nor B is lit, since the reference is neither of them. The source is set before
// onSourceChanged so that the listener finds it in place.
void PlayerComponent::playReference (std::shared_ptr<Buffer> track, double rate)
{
    buttonA.isActive = buttonB.isActive = false;
    buttonA.updateColours();
    buttonB.updateColours();
    setReferenceSource (std::move (track), rate);
    if (onSourceChanged)
        onSourceChanged();
}

// Returns PLAY, A and B to their unlit, disabled state and then lets go of the source. MATCH is
// left as the user set it.
void PlayerComponent::reset()
{
    for (auto* button : { &buttonA, &buttonB, &playButton })
    {
        button->isActive = false;
        button->setEnabled (false);
        button->updateColours();
    }
    release();
}

void PlayerComponent::togglePlay()
{
    // State 1 is playing, so a press stops. The function returns here and the source stays
    // selected for the next press.
    if (playState.load() == 1)
    {
        playButton.isActive = false;
        playButton.updateColours();
        playState = 2;
        return;
    }

    // With no source chosen yet, PLAY falls back to A, provided A is enabled and the source buffer
    // holds samples. If that fails too, the press does nothing and the button stays unlit.
    if (! hasSource() && buttonA.isEnabled() && processor != nullptr && processor->getSourceBuffer()->getNumSamples() > 0)
    {
        selectSourceButton (buttonA);
        setSource (processor->getSourceBuffer(), processor->sourceSampleRate);
        if (onSourceChanged)
            onSourceChanged();
    }
    if (! hasSource())
        return;

    playButton.isActive = true;
    playButton.updateColours();
    playState = 1;
}

void PlayerComponent::buttonClicked (VLButton* button)
{
    if (! button->isEnabled())
        return;

    if (button == &playButton)
    {
        togglePlay();
        return;
    }
    if (button == &matchButton)
    {
        toggleLevelMatch();
        return;
    }

    // From here the button is A or B. The processor is used without a test, so it must be set
    // before either is enabled.
    const auto chooseB = button == &buttonB;
    selectSourceButton (*button);
    if (processor->mode.load() == 1)
    {
        // In mode 1 the source is not swapped; only the chain's flag changes.
        processor->realtimeChainOn = chooseB;
        if (showMessage)
            showMessage (chooseB ? "CHAIN ON" : "CHAIN OFF", 1);
    }
    else if (chooseB)
    {
        // Buffer and rate come from one call, so the rate belongs to that very track.
        const auto processed = processor->getProcessedTrack();
        setSource (processed.buffer, processed.sampleRate);
    }
    else
    {
        setSource (processor->getSourceBuffer(), processor->sourceSampleRate);
    }
    if (onSourceChanged)
        onSourceChanged();
}

void PlayerComponent::knobValueChanged (VLKnob* knob)
{
    if (knob != &volumeKnob)
        return;
    // The knob's 0 to 1 is the volume itself; the message shows it in percent, 0.8 as 80%.
    volume = knob->getValue();
    if (showMessage)
        showMessage ("Vol: " + juce::String (juce::roundToInt (knob->getValue() * 100.0f)) + "%", 1);
}
