#pragma once

#include "audio/AudioEngine.h"
#include "audio/PlaybackSource.h"
#include "engine/processor/IProcessor.h"
#include "engine/processor/SpinGate.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnob.h"

#include <functional>

// The transport strip: PLAY, volume, and the A and B buttons (the loaded or
// the processed track; in realtime mode, the chain off or on). It plays its
// source at the device's rate, resampling when the two differ, and confines
// playback to the loop range when one is set.
//
// The source, its rate and the position change only under the gate; the
// audio thread tries the gate once and plays a silent block when it is held,
// so a buffer is never freed under it.
class PlayerComponent : public juce::Component,
                        public PlaybackSource,
                        public VLKnobListener,
                        public VLButtonListener
{
public:
    using Buffer = juce::AudioBuffer<float>;

    PlayerComponent();

    void fillBlock (float* const* outputs, int numChannels, int numSamples) noexcept override;
    bool isPlaying() const noexcept override { return playState.load() == 1; }

    // Keeps the time position: the position scales by the rates' ratio.
    void setSource (std::shared_ptr<Buffer> buffer, double rate);
    bool isSource (const std::shared_ptr<Buffer>& buffer) const;
    int sourceLength() const;

    void selectSourceButton (VLButton& button);
    void togglePlay();
    // Stopped, no source, position 0, the buttons off and disabled.
    void reset();

    // Fractions of the source's length.
    void seek (double fraction);
    void setLoop (double start, double end);
    void clearLoop();
    double positionFraction() const;

    void buttonClicked (VLButton* button) override;
    void knobValueChanged (VLKnob* knob) override;

    std::shared_ptr<IProcessor> processor;
    std::shared_ptr<AudioEngine> audioEngine;
    VLKnob volumeKnob { 0.6f };
    VLButton playButton, buttonA, buttonB;
    std::atomic<int> playState { 0 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<double> loopStart { 0.0 };
    std::atomic<double> loopEnd { 0.0 };
    std::atomic<int> blockCounter { 0 };
    int lastBlockCounter = 0;
    std::atomic<float> volume { 1.0f };
    std::atomic<double> position { 0.0 };
    double bufferSampleRate = 44100.0;

    // The main screen's reactions: waveform opacities, and status messages.
    std::function<void()> onSourceChanged;
    std::function<void (const juce::String&, int)> showMessage;

private:
    double deviceRate() const;

    std::shared_ptr<Buffer> source;
    SpinGate busy;
};
