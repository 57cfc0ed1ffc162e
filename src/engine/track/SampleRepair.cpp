/*
 * Replaces samples that are not finite with silence, measures the peak of what is left, and turns
 * the findings into warning texts. repairAndMeasure changes the buffer in place and returns the
 * scan that contentWarnings reads.
 */
#include "SampleRepair.h"

#include <cmath>

// Branch-free, so the compiler vectorises the repair; the peak is then
// found with the vector operations.
SampleScan repairAndMeasure (juce::AudioBuffer<float>& buffer, int frames)
{
    SampleScan scan;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        int replaced = 0;
        for (int i = 0; i < frames; ++i)
        {
            const auto finite = std::isfinite (samples[i]);
            replaced += finite ? 0 : 1;
            samples[i] = finite ? samples[i] : 0.0f;
        }
        // Measured after the repair, so no NaN or infinity can reach the peak.
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, frames);
        scan.replaced += replaced;
        // The peak is the largest magnitude over all channels so far: a range from -0.8 to 0.5
        // gives 0.8.
        scan.peak = std::max ({ scan.peak, range.getEnd(), -range.getStart() });
    }
    return scan;
}

juce::StringArray contentWarnings (const SampleScan& scan, int channels)
{
    juce::StringArray warnings;
    if (scan.replaced > 0)
        warnings.add (juce::String (scan.replaced) + " samples were not numbers (NaN or infinite) and were loaded as silence");
    if (channels > 2)
        warnings.add ("it has " + juce::String (channels) + " channels; channels 1 and 2 are used");
    // Exact zero is handled apart, so the decibel figure is given only for a real peak. The floor
    // of -300 keeps very small peaks from being shown as JUCE's default of -100.
    if (scan.peak == 0.0f)
        warnings.add ("it is silent");
    else if (scan.peak < nearlySilentPeak)
        warnings.add ("it is nearly silent (peak " + juce::String (juce::Decibels::gainToDecibels (scan.peak, -300.0f), 1) + " dBFS)");
    return warnings;
}
