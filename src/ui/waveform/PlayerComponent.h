#pragma once

#include "audio/TrackPlayer.h"
#include "ui/widgets/VLButton.h"
#include "ui/widgets/VLKnob.h"

#include <functional>

// The transport strip over the player: PLAY, volume, the A and B buttons
// (the loaded or the processed track; in realtime mode, the chain off or
// on) and MATCH beneath them. The reference is a third source with no
// button of its own. In realtime mode MATCH is the audio engine's: it levels
// the chain off and on.
class PlayerComponent : public juce::Component,
                        public TrackPlayer,
                        public VLKnobListener,
                        public VLButtonListener
{
public:
    PlayerComponent();

    void selectSourceButton (VLButton& button);
    // Plays the reference, neither A nor B lit.
    void playReference (std::shared_ptr<Buffer> track, double rate);
    void togglePlay();
    void toggleLevelMatch();

    // The player released, A, B and PLAY off and disabled.
    void reset();

    void buttonClicked (VLButton* button) override;
    void knobValueChanged (VLKnob* knob) override;

    VLKnob volumeKnob { 0.6f };
    VLButton playButton, buttonA, buttonB, matchButton;

    // The main screen's reactions: waveform opacities, and status messages.
    std::function<void()> onSourceChanged;
    std::function<void (const juce::String&, int)> showMessage;
    // MATCH turned on or off: the main screen measures what is compared.
    std::function<void()> onLevelMatchChanged;
};
