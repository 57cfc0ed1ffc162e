/*
 * Runs at most one drawing at a time on a worker thread and paints whatever picture it handed over
 * last. renderWaveform joins the previous worker before it starts the next; each picture goes
 * through showPicture, and paint fetches it through getPicture under the same lock. The worker
 * moves the state from Drawing to Drawn, and acknowledgeDrawing moves it on to Shown. The worker
 * never asks for a repaint itself, so the owner has to keep polling for progress to be seen.
 */
#include "WaveFormView.h"

#include "WaveformPicture.h"
#include "shared/Diagnostics.h"

namespace
{
juce::Image blankPicture (int width, int height)
{
    return juce::Image (juce::Image::RGB, std::max (width, 1), std::max (height, 1), true, juce::NativeImageType());
}
}

WaveFormView::WaveFormView()
{
    WaveformPicture guides (780, 100, 0, 44100.0);
    guides.drawGuideLines();
    waveformImage = guides.toImage();

    addChildComponent (playhead);
    playhead.setVisible (true);
    playhead.setAlpha (0.75f);
    playhead.setBounds (0, 0, 2, 100);

    // Added hidden; setRange is what makes it visible.
    addChildComponent (selection);
    selection.setBounds (0, 0, 780, 100);
    selection.setAlpha (0.33f);

    addAndMakeVisible (captions);
}

WaveFormView::~WaveFormView()
{
    stopDrawing();
}

void WaveFormView::stopDrawing()
{
    // A worker that has run to its end is still joinable until joined, and assigning a new thread
    // over it would terminate the program.
    if (! worker.joinable())
        return;
    stopRequested = true;
    worker.join();
    // Lowered only after the join: earlier, the old worker could miss the request; left raised,
    // the next drawing would stop at its first chunk.
    stopRequested = false;
}

void WaveFormView::clear()
{
    // Joined first, or a late picture from the worker could replace the blank one and its Drawn
    // could overwrite Empty.
    stopDrawing();
    drawingState = Empty;
    showPicture (blankPicture (getWidth(), getHeight()));
    repaint();
}

void WaveFormView::renderWaveform (std::shared_ptr<const Buffer> track, double rate)
{
    stopDrawing();
    buffer = track;
    drawingState = Drawing;
    // The size is read here, on the calling thread, and the lambda holds its own share of the
    // track, so the samples outlive the drawing.
    worker = std::thread ([this, track, w = getWidth(), h = getHeight(), rate] { drawSamples (track, w, h, rate); });
}

void WaveFormView::drawSamples (std::shared_ptr<const Buffer> track, int width, int height, double rate)
{
    writeDiagnosticLine ("drawing samples : " + std::to_string (track != nullptr ? track->getNumSamples() : 0));
    // A null track is drawn as an empty buffer: guide lines only, and the state still reaches
    // Drawn.
    const auto finished = drawWaveform (track != nullptr ? *track : Buffer(), width, height, rate, stopRequested,
                                        [this] (juce::Image picture) { showPicture (std::move (picture)); });
    if (finished)
        drawingState = Drawn;
}

void WaveFormView::showPicture (juce::Image picture)
{
    const std::lock_guard<std::mutex> hold (pictureLock);
    waveformImage = std::move (picture);
}

juce::Image WaveFormView::getPicture() const
{
    // Copies a reference-counted handle, not pixels, so the lock is short and paint keeps its
    // image even if the worker swaps in another meanwhile.
    const std::lock_guard<std::mutex> hold (pictureLock);
    return waveformImage;
}

bool WaveFormView::pollDrawingState()
{
    const auto current = drawingState.load();
    if (current == Drawing)
        repaint();
    const auto changed = current != lastPolledState;
    lastPolledState = current;
    return changed;
}

bool WaveFormView::acknowledgeDrawing()
{
    if (drawingState.load() == Drawn)
    {
        repaint();
        drawingState = Shown;
        lastPolledState = Shown;
    }
    return drawingState.load() == Shown;
}

void WaveFormView::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    const auto picture = getPicture();
    g.drawImage (picture, 0, 0, picture.getWidth(), picture.getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}

void WaveFormView::setCaption (const juce::String& text)
{
    caption = text;
    captions.caption = text;
    captions.repaint();
}

void WaveFormView::setFigures (const juce::String& text, bool warning)
{
    figures = text;
    figuresWarn = warning;
    captions.figures = text;
    captions.figuresWarn = warning;
    captions.repaint();
}

void WaveFormView::resized()
{
    // A drawing made for the old size is dropped, as the picture is.
    stopDrawing();
    if (drawingState == Drawing)
        drawingState = Empty;
    showPicture (blankPicture (getWidth(), getHeight()));
    playhead.setBounds (0, 0, 2, getHeight());
    selection.setBounds (getLocalBounds());
    captions.setBounds (2, 2, std::max (0, getWidth() - 4), CaptionStrip::height);
    repaint();
}

void WaveFormView::mouseMove (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseMove (event);
}

void WaveFormView::mouseDown (const juce::MouseEvent& event)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (event);
}

void WaveFormView::mouseDrag (const juce::MouseEvent& event)
{
    if (onDrag)
        onDrag (event);
}
