/*
 * Accumulates samples as light in an RGB byte array and copies that array out as images.
 * drawWaveform drives a whole picture: before each chunk it checks the stop flag, after each it
 * hands over a copy, and at the end it adds the guide lines and hands over the last one. Colour
 * depends on the step from the previous sample, which is kept from one chunk to the next.
 */
#include "WaveformPicture.h"

#include <array>
#include <cmath>

namespace
{
// Each stored level as a fraction, so the hot loop does not divide.
const std::array<float, 256> levelFractions = []
{
    std::array<float, 256> fractions {};
    for (size_t level = 0; level < fractions.size(); ++level)
        fractions[level] = (float) level / 255.0f;
    return fractions;
}();

// Adds on a 0 to 1 scale and clamps, so a byte cannot wrap round. The factor just under 256 keeps
// a level unchanged when no light is added: 100 / 255 × 255.996 is 100.39, stored as 100.
std::uint8_t addLight (std::uint8_t old, float light)
{
    const auto value = levelFractions[old] + light;
    if (value <= 0.0f)
        return 0;
    if (value >= 1.0f)
        return 255;
    return (std::uint8_t) (value * 255.996f);
}
}

// More samples per column mean less light each: 780000 samples over 780 columns are 1000 per
// column, so brightness is 1200 / 1000 = 1.2. maxDelta follows the sample period, 0.05 at 44100
// Hz. With no samples or no width, brightness is 0 instead of a division by zero. invMaxDelta is
// computed from maxDelta and must stay declared after it.
WaveformPicture::WaveformPicture (int w, int h, int total, double sampleRate)
    : width (std::max (w, 0)),
      height (std::max (h, 0)),
      totalSamples (std::max (total, 0)),
      centreY (height * 0.5),
      amplitudeScale (height * 0.5 * 0.9),
      brightness (totalSamples > 0 && width > 0 ? (float) (1200.0 / ((double) totalSamples / width)) : 0.0f),
      maxDelta ((float) (2205.0 / sampleRate)),
      invMaxDelta (1.0f / maxDelta),
      pixels ((size_t) width * (size_t) height * 3, 0)
{
}

void WaveformPicture::draw (const float* channel, int begin, int end)
{
    const auto columnsPerSample = (double) width / (double) totalSamples;

    for (int i = begin; i < end; ++i)
    {
        // A NaN or infinity would poison every later difference.
        const auto s = std::isfinite (channel[i]) ? channel[i] : 0.0f;
        const auto x = (int) (i * columnsPerSample);
        // At height 100, samples of -1, 0 and 1 land in rows 5, 50 and 95.
        const auto y = (int) (float) (s * amplitudeScale + centreY);

        const auto d = std::min (std::abs (s - previous), maxDelta);
        // Stored before the bounds test, so a sample outside the picture still counts as the next
        // one's neighbour.
        previous = s;
        if (x < 0 || x >= width || y < 0 || y >= height)
            continue;

        // n runs from 0 (still) to 1 (maxDelta or more). At n = 0.25 the red, green and blue
        // shares are 0.75, 0.125 and 0.25; at n = 0.75 they are 0.25, 0.625 and 0.75.
        const auto n = d * invMaxDelta;
        const auto g = d < maxDelta * 0.5f ? n * 0.5f : 1.0f - n * 0.5f;
        auto* p = pixels.data() + offset (x, y);
        p[0] = addLight (p[0], (1.0f - n) * brightness);
        p[1] = addLight (p[1], g * brightness);
        p[2] = addLight (p[2], n * brightness);
    }
}

void WaveformPicture::drawGuideLines()
{
    const int rows[] = { (int) centreY, (int) (centreY + amplitudeScale), (int) (centreY - amplitudeScale) };
    for (const auto row : rows)
    {
        if (row < 0 || row >= height)
            continue;
        for (int x = 0; x < width; ++x)
        {
            auto* p = pixels.data() + offset (x, row);
            // Two parts picture to one part grey: black becomes 50 and 255 becomes 220, so the
            // waveform shows through the line.
            for (int c = 0; c < 3; ++c)
                p[c] = (std::uint8_t) ((2 * p[c] + 150) / 3);
        }
    }
}

juce::Image WaveformPicture::toImage() const
{
    // An image needs at least one pixel, so an empty picture gives a black 1 × 1 one.
    juce::Image image (juce::Image::RGB, std::max (width, 1), std::max (height, 1), true, juce::NativeImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto* p = pixels.data() + offset (x, y);
            reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y))->setARGB (255, p[0], p[1], p[2]);
        }
    return image;
}

bool drawWaveform (const juce::AudioBuffer<float>& track, int width, int height, double sampleRate,
                   const std::atomic<bool>& stop, const std::function<void (juce::Image)>& show)
{
    // Samples drawn between checks for a stop and hand-overs: a few
    // milliseconds of work each.
    constexpr int chunkSamples = 1 << 18;

    // A buffer without channels counts as empty, so channel 0 is not read and only the guide lines
    // are drawn.
    const auto samples = track.getNumChannels() > 0 ? track.getNumSamples() : 0;
    WaveformPicture picture (width, height, samples, sampleRate);
    for (int begin = 0; begin < samples; begin += chunkSamples)
    {
        if (stop.load())
            return false;
        picture.draw (track.getReadPointer (0), begin, std::min (samples, begin + chunkSamples));
        show (picture.toImage());
    }

    picture.drawGuideLines();
    show (picture.toImage());
    return true;
}
