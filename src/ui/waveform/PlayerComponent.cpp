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

// The cubic from y0 to y1 whose inner control points lie a third of a
// sample along the neighbouring slopes (Catmull-Rom): exact on straight
// lines. Extending the slopes over a whole sample instead would lift the
// treble by several dB and colour the comparison of A and B.
float interpolate (const float* samples, int last, double d) noexcept
{
    const auto i = (int) std::floor (d);
    const auto t = d - i;
    const auto at = [samples, last] (int index) { return samples[std::clamp (index, 0, last)]; };
    const auto y0 = at (i);
    if (t == 0.0)
        return y0;
    const auto y1 = at (i + 1);
    const auto c0 = y0 + (y1 - at (i - 1)) / 6.0f;
    const auto c1 = y1 - (at (i + 2) - y0) / 6.0f;
    const auto u = 1.0 - t;
    return (float) (u * u * u * y0 + 3.0 * u * u * t * c0 + 3.0 * u * t * t * c1 + t * t * t * y1);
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
        button->setEnabled (button == &matchButton);
        button->updateColours();
    }
    for (auto* child : std::initializer_list<juce::Component*> { &volumeKnob, &playButton, &buttonA, &buttonB, &matchButton })
        addAndMakeVisible (*child);
}

double PlayerComponent::deviceRate() const
{
    return audioEngine != nullptr ? audioEngine->sampleRate.load() : 44100.0;
}

void PlayerComponent::fillBlock (float* const* outputs, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    if (! busy.tryEnter())
        return;

    const auto* track = source.get();
    const auto length = track != nullptr ? track->getNumSamples() : 0;
    auto start = position.load();

    // The loop keeps playback inside its range: past either end it goes back
    // to the start of the range. The range is a stretch of the track, which
    // means nothing in the reference.
    if (loopEnabled.load() && length > 0 && ! sourceIsReference)
    {
        const auto s = length * loopStart.load();
        const auto e = length * loopEnd.load();
        if (e > s && (start >= e || start < s))
            start = s;
    }

    if (playState.load() == 1 && length > 1 && track->getNumChannels() > 0)
    {
        const auto ratio = bufferSampleRate / deviceRate();
        const auto last = length - 1;
        const auto gain = volume.load();
        // A change of the level gain moves across the block, without a click.
        const auto levelGain = levelGainOfSource();
        const auto levelStep = (levelGain - appliedLevelGain) / (float) numSamples;
        bool reachedEnd = false;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = track->getReadPointer (std::min (channel, track->getNumChannels() - 1));
            auto* out = outputs[channel];
            for (int k = 0; k < numSamples; ++k)
            {
                const auto d = k * ratio + start;
                if (d > last - 1.0)
                {
                    reachedEnd = true;
                    break;
                }
                out[k] = (ratio == 1.0 ? samples[(int) (k + start)] : interpolate (samples, last, d)) * gain
                         * (appliedLevelGain + levelStep * (float) (k + 1));
            }
        }

        appliedLevelGain = levelGain;
        blockCounter.fetch_add (1);
        start = reachedEnd ? 0.0 : start + numSamples * ratio;
    }

    position = start;
    busy.leave();
}

void PlayerComponent::setSource (std::shared_ptr<Buffer> buffer, double rate)
{
    {
        const SpinGate::Scope hold (busy);
        position = position.load() * rate / bufferSampleRate;
        bufferSampleRate = rate;
        sourceIsProcessed = buffer != nullptr && processor != nullptr && buffer == processor->getProcessedBuffer();
        sourceIsReference = buffer != nullptr && buffer == reference;
        if (! sourceIsReference)
            reference.reset();
        std::swap (source, buffer);
    }
    // The previous buffer, if this held its last reference, is freed here,
    // on the message thread.
}

float PlayerComponent::levelGainOfSource() const noexcept
{
    if (sourceIsReference)
        return referenceGain.load();
    // In realtime mode the engine matches the chain off and on instead.
    if (! levelMatch.load() || (processor != nullptr && processor->mode.load() != 0))
        return 1.0f;
    return levelGains[sourceIsProcessed ? 1 : 0].load();
}

void PlayerComponent::toggleLevelMatch()
{
    levelMatch = ! levelMatch.load();
    matchButton.isActive = levelMatch.load();
    matchButton.updateColours();
    if (showMessage)
        showMessage (levelMatch.load() ? "MATCH ON" : "MATCH OFF", 1);
    if (onLevelMatchChanged)
        onLevelMatchChanged();
}

void PlayerComponent::setComparedLoudness (std::optional<double> loudnessA, std::optional<double> loudnessB)
{
    const auto bAboveA = loudnessA && loudnessB ? (float) (*loudnessB - *loudnessA) : 0.0f;
    levelGains[0] = juce::Decibels::decibelsToGain (std::min (0.0f, bAboveA));
    levelGains[1] = juce::Decibels::decibelsToGain (std::min (0.0f, -bAboveA));
}

bool PlayerComponent::isSource (const std::shared_ptr<Buffer>& buffer) const
{
    return source != nullptr && source == buffer;
}

int PlayerComponent::sourceLength() const
{
    return source != nullptr ? source->getNumSamples() : 0;
}

double PlayerComponent::positionFraction() const
{
    const auto length = sourceLength();
    return length > 0 ? position.load() / length : 0.0;
}

void PlayerComponent::seek (double fraction)
{
    const SpinGate::Scope hold (busy);
    position = juce::jlimit (0.0, 1.0, fraction) * (source != nullptr ? source->getNumSamples() : 0);
    blockCounter.fetch_add (1);
}

void PlayerComponent::setLoop (double start, double end)
{
    loopStart = std::min (start, end);
    loopEnd = std::max (start, end);
    loopEnabled = true;
}

void PlayerComponent::clearLoop()
{
    loopEnabled = false;
}

void PlayerComponent::selectSourceButton (VLButton& button)
{
    buttonA.isActive = &button == &buttonA;
    buttonB.isActive = &button == &buttonB;
    buttonA.updateColours();
    buttonB.updateColours();
}

void PlayerComponent::playReference (std::shared_ptr<Buffer> track, double rate)
{
    buttonA.isActive = buttonB.isActive = false;
    buttonA.updateColours();
    buttonB.updateColours();
    reference = track;
    setSource (std::move (track), rate);
    if (onSourceChanged)
        onSourceChanged();
}

void PlayerComponent::reset()
{
    playState = 0;
    for (auto* button : { &buttonA, &buttonB, &playButton })
    {
        button->isActive = false;
        button->setEnabled (false);
        button->updateColours();
    }
    setSource (nullptr, bufferSampleRate);
    setComparedLoudness ({}, {});
    seek (0.0);
}

void PlayerComponent::togglePlay()
{
    if (playState.load() == 1)
    {
        playButton.isActive = false;
        playButton.updateColours();
        playState = 2;
        return;
    }

    if (source == nullptr && buttonA.isEnabled() && processor != nullptr && processor->getSourceBuffer()->getNumSamples() > 0)
    {
        selectSourceButton (buttonA);
        setSource (processor->getSourceBuffer(), processor->sourceSampleRate);
        if (onSourceChanged)
            onSourceChanged();
    }
    if (source == nullptr)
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

    const auto chooseB = button == &buttonB;
    selectSourceButton (*button);
    if (processor->mode.load() == 1)
    {
        processor->realtimeChainOn = chooseB;
        if (showMessage)
            showMessage (chooseB ? "CHAIN ON" : "CHAIN OFF", 1);
    }
    else if (chooseB)
    {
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
    volume = knob->getValue();
    if (showMessage)
        showMessage ("Vol: " + juce::String (juce::roundToInt (knob->getValue() * 100.0f)) + "%", 1);
}
