#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// The light-accumulating picture of one channel: every sample adds light to
// the pixel at its column and row, red for slow movement, blue for fast,
// saturating towards white. Drawn in plain pixels so a worker can fill it
// fast and hand out finished copies as images.
class WaveformPicture
{
public:
    // `totalSamples` spreads over the whole width: sample i lands in column
    // trunc(i × width / totalSamples).
    WaveformPicture (int width, int height, int totalSamples, double sampleRate);

    // Draws samples [begin, end) of `channel`, which holds all totalSamples;
    // ranges must follow each other in order.
    void draw (const float* channel, int begin, int end);

    // The zero line and the two full-scale lines, over what is drawn.
    void drawGuideLines();

    juce::Image toImage() const;

    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    size_t offset (int x, int y) const { return 3 * ((size_t) y * (size_t) width + (size_t) x); }

    int width, height, totalSamples;
    double centreY, amplitudeScale;
    float brightness, maxDelta, invMaxDelta;
    float previous = 0.0f;
    std::vector<std::uint8_t> pixels; // r, g, b per pixel, rows top to bottom
};

// Draws channel 0 of `track` whole into a picture of width × height, then the
// guide lines, handing the growing picture to `show` every few milliseconds
// of work and the finished one last. False when `stop` cut it short.
bool drawWaveform (const juce::AudioBuffer<float>& track, int width, int height, double sampleRate,
                   const std::atomic<bool>& stop, const std::function<void (juce::Image)>& show);
