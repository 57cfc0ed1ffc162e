/*
 * Windows a frame, transforms it with a plan made once in the constructor, and writes the squared
 * magnitudes into a vector that the next call overwrites, so one object serves one caller at a
 * time.
 */
#include "PowerSpectrum.h"

#include "FftwPlanner.h"

#include <fftw3.h>

#include <cmath>

namespace DSP
{
PowerSpectrum::PowerSpectrum (int size) : frameSize (size), window ((size_t) size), power ((size_t) size / 2 + 1)
{
    // Divided by size, not size - 1, which makes the window periodic: 0, 0.5, 1, 0.5 for size 4.
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));

    // FFTW's planner is not thread-safe; executing a finished plan needs no lock.
    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
    timeBuffer = fftwf_alloc_real ((size_t) size);
    spectrum = fftwf_alloc_complex (power.size());
    plan = fftwf_plan_dft_r2c_1d (size, timeBuffer, static_cast<fftwf_complex*> (spectrum), FFTW_ESTIMATE);
}

PowerSpectrum::~PowerSpectrum()
{
    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
    fftwf_destroy_plan (static_cast<fftwf_plan> (plan));
    fftwf_free (timeBuffer);
    fftwf_free (spectrum);
}

const std::vector<float>& PowerSpectrum::of (const float* frame) noexcept
{
    for (size_t i = 0; i < window.size(); ++i)
        timeBuffer[i] = frame[i] * window[i];
    fftwf_execute (static_cast<fftwf_plan> (plan));
    const auto* bins = static_cast<const fftwf_complex*> (spectrum);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = bins[k][0] * bins[k][0] + bins[k][1] * bins[k][1];
    return power;
}
}
