/*
 * Places the spectrum and the loudness panel side by side with a two-pixel gap, and passes the
 * loudness panel's reset on to the shared analysis.
 */
#include "RealTimeDisplay.h"

namespace Components::Modules
{
RealTimeDisplay::RealTimeDisplay()
{
    spectrum.setListener (this);
    addAndMakeVisible (spectrum);
    addAndMakeVisible (metering);
}

void RealTimeDisplay::handleComponentEvent (NComponent* source, int code, void*)
{
    if (source != &metering || code != MeteringDisplay::resetCode)
        return;
    analysis->resetMeter();
}

void RealTimeDisplay::resized()
{
    const auto half = (int) (getWidth() * 0.5 - 1.0);
    spectrum.setBounds (0, 0, half, getHeight());
    metering.setBounds (half + 2, 0, half, getHeight());
}

void RealTimeDisplay::visibilityChanged()
{
    // The spectrum's own visibility flag does not change with the panel's, so it is told here to
    // start or stop its timer.
    spectrum.visibilityChanged();
}
}
