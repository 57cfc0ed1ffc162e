/*
 * Turns the analyser's held levels into a filled curve over a frequency and level grid. While the
 * component is showing, a timer asks the analyser for a new block; when there is one, the path is
 * rebuilt and a repaint follows. The grid changes only with the size, so resized() draws it once
 * into an image that paint() copies beneath the curve. Grid and curve share xOf() and yOf(), which
 * keeps them aligned.
 */
#include "FFTDisplay.h"

#include <GL/glx.h>

namespace Components::Modules
{
namespace
{
constexpr double minFrequency = 20.0, maxFrequency = 20000.0;
constexpr double topDecibels = 12.0, bottomDecibels = -60.0;
// Whether the X server offers an OpenGL visual at all; asked once.
bool openGLAvailable()
{
    static const bool available = []
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        int errorBase = 0, eventBase = 0;
        int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, None };
        // Without the GLX extension no visual is asked for, and the answer is false.
        auto* visual = glXQueryExtension (display, &errorBase, &eventBase) ? glXChooseVisual (display, DefaultScreen (display), attributes) : nullptr;
        if (visual != nullptr)
            XFree (visual);
        XCloseDisplay (display);
        return visual != nullptr;
    }();
    return available;
}

const std::array<std::pair<double, const char*>, 8> frequencyMarks { {
    { 50, "50hz" }, { 100, "100hz" }, { 200, "200hz" }, { 500, "500hz" }, { 1000, "1khz" }, { 2000, "2khz" }, { 5000, "5khz" }, { 10000, "10khz" } } };
}

FFTDisplay::FFTDisplay (SpectrumAnalyser& analyserToShow) : analyser (analyserToShow)
{
    setOpaque (true);
}

FFTDisplay::~FFTDisplay()
{
    // Detaching first ends OpenGL rendering before the image and the path that paint() reads are
    // destroyed.
    openGLContext.detach();
}

void FFTDisplay::useGpu (bool gpu)
{
    if (gpu && openGLAvailable())
    {
        if (! openGLContext.isAttached())
            openGLContext.attachTo (*this);
    }
    else
    {
        openGLContext.detach();
    }
}

float FFTDisplay::xOf (double frequency) const
{
    // Equal ratios take equal widths: 20 Hz lands at 0, 200 Hz at a third of the width and 20 kHz
    // at the full width. The frequency must be above zero for the logarithm to be finite.
    return (float) ((std::log (frequency) - std::log (minFrequency)) / (std::log (maxFrequency) - std::log (minFrequency)) * getWidth());
}

float FFTDisplay::yOf (double decibels) const
{
    // +12 dB is the top edge and -60 dB the bottom, so at a height of 720, 0 dB lands at 120. The
    // floor of -300 keeps a level of minus infinity from giving the path an infinite coordinate.
    return (float) (getHeight() - (std::max (-300.0, decibels) - bottomDecibels) / (topDecibels - bottomDecibels) * getHeight());
}

bool FFTDisplay::analyseWaitingBlock()
{
    if (! analyser.analyseWaitingBlock())
        return false;

    const auto rate = analyser.sampleRate.load();
    constexpr auto size = SpectrumAnalyser::fftSize;
    spectrumPath.clear();
    spectrumPath.startNewSubPath (0.0f, (float) getHeight());
    // Bin i stands for i * rate / size Hz. Bin 0 is left out because its logarithm is not finite.
    // Bins below 20 Hz get a negative x, outside the component.
    for (int i = 1; i < size / 2; ++i)
        spectrumPath.lineTo (xOf (i * rate / size), yOf (analyser.heldLevels[(size_t) i]));
    spectrumPath.lineTo ((float) getWidth(), (float) getHeight());
    spectrumPath.closeSubPath();
    return true;
}

void FFTDisplay::timerCallback()
{
    if (analyseWaitingBlock())
        repaint();
}

// Also called by the realtime display when it is shown or hidden.
void FFTDisplay::visibilityChanged()
{
    // isShowing() also depends on the parents, so a visible child of a hidden panel does not keep
    // the timer running.
    if (isShowing())
        startTimer (50);
    else
        stopTimer();
}

void FFTDisplay::resized()
{
    drawBackground();
}

void FFTDisplay::drawBackground()
{
    // At least one pixel each way keeps the image valid before the component has a size.
    const auto w = std::max (1, getWidth()), h = std::max (1, getHeight());
    backgroundImage = juce::Image (juce::Image::RGB, w, h, true);
    juce::Graphics g (backgroundImage);

    g.setFont (11.0f);
    for (const auto& [frequency, label] : frequencyMarks)
    {
        const auto x = juce::roundToInt (xOf (frequency));
        g.setColour (juce::Colour (0xff787878));
        g.drawText (label, x + 4, 4, 50, 14, juce::Justification::topLeft, true);
        g.setColour (juce::Colour (0xff464646));
        g.drawVerticalLine (x, 0.0f, (float) h);
    }

    g.setFont (8.0f);
    for (int level = 12; level >= -60; level -= 6)
    {
        const auto y = juce::roundToInt (yOf (level));
        g.setColour (juce::Colour (level == 0 ? 0xff788296 : 0xff464646));
        g.drawHorizontalLine (y, 0.0f, (float) w);
        g.setColour (juce::Colour (0xff787878));
        const auto label = level == 0 ? juce::String ("0") : (level > 0 ? "+" : "") + juce::String (level) + "db";
        g.drawText (label, 2, y - 1, 50, 14, juce::Justification::topLeft, true);
    }
}

void FFTDisplay::paint (juce::Graphics& g)
{
    // Every paint draws the whole picture: a repaint for any reason leaves
    // nothing stale behind.
    g.fillAll (juce::Colours::black);
    g.drawImageAt (backgroundImage, 0, 0);
    if (spectrumPath.isEmpty())
        return;
    g.setColour (juce::Colour (0x32ffffff));
    g.fillPath (spectrumPath);
    g.setColour (juce::Colour (0x64ffffff));
    g.strokePath (spectrumPath, juce::PathStrokeType (1.0f));
}
}
