#pragma once

#include "AnalysisSink.h"
#include "PlaybackSource.h"
#include "RealtimeLevelMatch.h"
#include "VisualContext.h"
#include "engine/processor/IProcessor.h"
#include "shared/SpinGate.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

// The one object the audio device calls. For every block the player writes
// the track, the realtime chain runs over it in realtime mode (MATCH levelling
// the chain off and on), and the peak holders follow the result. Opens a
// running JACK server's output when there is one, otherwise the system's
// default output.
class AudioEngine : public juce::AudioIODeviceCallback
{
public:
    explicit AudioEngine (std::shared_ptr<IProcessor> processorToUse);
    ~AudioEngine() override;

    // Two outputs, no inputs. False, said once on standard output, when no
    // device opened: the program then runs silent.
    bool openDevice();

    // Stops the callbacks and closes the device; afterwards nothing the
    // callback uses is touched again. Safe to call twice.
    void closeDevice();

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    std::shared_ptr<VisualContext> getVisualContext() const { return std::atomic_load (&visualContext); }

    juce::AudioDeviceManager deviceManager;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<PlaybackSource*> player { nullptr };

    // Set before the device opens, so the first start prepares it too.
    std::shared_ptr<AnalysisSink> realTimeDisplay;

private:
    void runRealtimeChain (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples,
                           bool levelsMatched) noexcept;
    void raisePeakHolders (VisualContext& levels, const float* const* outputs, int numOutputs, int numSamples) noexcept;

    std::shared_ptr<IProcessor> processor;
    std::shared_ptr<VisualContext> visualContext;
    RealtimeLevelMatch levelMatch;
    SpinGate busy;
};
