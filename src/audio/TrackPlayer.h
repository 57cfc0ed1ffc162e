#pragma once

#include "PlaybackSource.h"
#include "engine/processor/IProcessor.h"
#include "shared/SpinGate.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class AudioEngine;

// What the device plays: the loaded or the processed track, or a reference,
// at the device's rate (resampled when the two differ), confined to the loop
// range when one is set, at the volume and, with MATCH, at one loudness for
// A and B: the louder is turned down by the difference of their loudness.
//
// The source, its rate and the position change only under the gate; the
// audio thread tries the gate once and plays a silent block when it is held,
// so a buffer is never freed under it. No window is needed: the strip that
// shows it is a view over this.
class TrackPlayer : public PlaybackSource
{
public:
    using Buffer = juce::AudioBuffer<float>;

    void fillBlock (float* const* outputs, int numChannels, int numSamples) noexcept override;
    bool isPlaying() const noexcept override { return playState.load() == 1; }
    bool levelsMatched() const noexcept override { return levelMatch.load(); }

    // Keeps the time position: the position scales by the rates' ratio.
    void setSource (std::shared_ptr<Buffer> buffer, double rate);
    bool isSource (const std::shared_ptr<Buffer>& buffer) const;
    bool hasSource() const { return source != nullptr; }
    int sourceLength() const;

    // Plays the reference, turned by referenceGain.
    void setReferenceSource (std::shared_ptr<Buffer> track, double rate);
    void setLevelMatch (bool on) { levelMatch = on; }
    // The integrated loudness of A and of B over the stretch compared; a
    // side not measured plays as it is.
    void setComparedLoudness (std::optional<double> loudnessA, std::optional<double> loudnessB);

    // Stopped, no source, position 0, A and B not levelled until measured
    // again (MATCH itself stays as it is).
    void release();

    // Fractions of the source's length.
    void seek (double fraction);
    void setLoop (double start, double end);
    void clearLoop();
    double positionFraction() const;

    std::shared_ptr<IProcessor> processor;
    std::shared_ptr<AudioEngine> audioEngine;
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
