#pragma once

#include "audio/AudioEngine.h"
#include "audio/PlaybackSource.h"
#include "engine/processor/IProcessor.h"
#include "shared/SpinGate.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnob.h"

#include <array>
#include <functional>
#include <optional>

// The transport strip: PLAY, volume, the A and B buttons (the loaded or the
// processed track; in realtime mode, the chain off or on) and MATCH beneath
// them; and the reference, a third source with no button of its own. It
// plays its source at the device's rate, resampling when the two differ,
// and confines playback of the track to the loop range when one is set.
//
// MATCH plays A and B at one loudness: the louder is turned down by the
// difference of their loudness as the main screen measures it. In realtime
// mode the audio engine does the same for the chain off and on.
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
    bool levelsMatched() const noexcept override { return levelMatch.load(); }

    // Keeps the time position: the position scales by the rates' ratio.
    void setSource (std::shared_ptr<Buffer> buffer, double rate);
    bool isSource (const std::shared_ptr<Buffer>& buffer) const;
    int sourceLength() const;

    void selectSourceButton (VLButton& button);
    // Plays the reference, neither A nor B lit, turned by referenceGain.
    void playReference (std::shared_ptr<Buffer> track, double rate);
    void togglePlay();
    void toggleLevelMatch();
    // The integrated loudness of A and of B over the stretch compared; a
    // side not measured plays as it is.
    void setComparedLoudness (std::optional<double> loudnessA, std::optional<double> loudnessB);

    // Stopped, no source, position 0, A, B and PLAY off and disabled, A and
    // B not levelled until measured again (MATCH itself stays as it is).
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
    VLButton playButton, buttonA, buttonB, matchButton;
    std::atomic<int> playState { 0 };
    std::atomic<bool> loopEnabled { false };
    std::atomic<double> loopStart { 0.0 };
    std::atomic<double> loopEnd { 0.0 };
    std::atomic<int> blockCounter { 0 };
    int lastBlockCounter = 0;
    std::atomic<float> volume { 1.0f };
    std::atomic<float> referenceGain { 1.0f };
    std::atomic<double> position { 0.0 };
    double bufferSampleRate = 44100.0;

    // The main screen's reactions: waveform opacities, and status messages.
    std::function<void()> onSourceChanged;
    std::function<void (const juce::String&, int)> showMessage;
    // MATCH turned on or off: the main screen measures what is compared.
    std::function<void()> onLevelMatchChanged;

private:
    double deviceRate() const;

    float levelGainOfSource() const noexcept;

    std::shared_ptr<Buffer> source;
    std::atomic<bool> levelMatch { false };
    std::array<std::atomic<float>, 2> levelGains { 1.0f, 1.0f };
    // Under the gate: whether the source is B or the reference, and the gain
    // the last block ended on.
    bool sourceIsProcessed = false;
    bool sourceIsReference = false;
    std::shared_ptr<Buffer> reference;
    float appliedLevelGain = 1.0f;
    SpinGate busy;
};
