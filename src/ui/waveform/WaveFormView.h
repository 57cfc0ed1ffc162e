#pragma once

#include "CaptionStrip.h"
#include "PlayheadComponent.h"
#include "SelectionComponent.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Shows one track's waveform, drawn on a worker thread into a picture of the
// view's size. The worker draws into its own picture and hands finished
// copies over under a short lock, so painting never sees a half-replaced
// image; a new drawing, clear, resize or destruction stops and joins it.
class WaveFormView : public juce::Component
{
public:
    using Buffer = juce::AudioBuffer<float>;

    enum DrawingState : int
    {
        Empty = 0,
        Drawing = 2,
        Shown = 3,
        Drawn = 4
    };

    WaveFormView();
    ~WaveFormView() override;

    // Black picture, no guide lines, state Empty.
    void clear();

    // Starts drawing channel 0 of `track` (at `rate`) on a worker thread,
    // after stopping any drawing still running.
    void renderWaveform (std::shared_ptr<const Buffer> track, double rate);

    // True when drawingState changed since the previous call; while drawing,
    // repaints so the picture is seen growing.
    bool pollDrawingState();

    // A finished drawing becomes Shown (repainted once) without counting as
    // another change at the next poll. True when the picture is Shown.
    bool acknowledgeDrawing();

    bool isDrawingFinished() const { return drawingState.load() == Drawn || drawingState.load() == Shown; }

    // The track last given to renderWaveform, for the screen's checks.
    std::shared_ptr<const Buffer> getBuffer() const { return buffer; }

    juce::Image getPicture() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    // Shown in the top-left corner, on a backing over the picture and the
    // playhead: which track this is.
    void setCaption (const juce::String& text);
    // Shown small in the top-right corner: the track's loudness figures, in
    // a warning colour when they hold something to act on.
    void setFigures (const juce::String& text, bool warning);

    juce::Colour backgroundColour { 0xff000000 };
    juce::String caption;
    juce::String figures;
    bool figuresWarn = false;
    PlayheadComponent playhead;
    SelectionComponent selection;
    CaptionStrip captions;
    std::atomic<int> drawingState { Empty };
    int lastPolledState = Empty;

    // The main screen turns drags into selections.
    std::function<void (const juce::MouseEvent&)> onDrag;

private:
    void stopDrawing();
    void drawSamples (std::shared_ptr<const Buffer> track, int width, int height, double rate);
    void showPicture (juce::Image picture);

    std::shared_ptr<const Buffer> buffer;
    mutable std::mutex pictureLock;
    juce::Image waveformImage;
    std::thread worker;
    std::atomic<bool> stopRequested { false };
};
