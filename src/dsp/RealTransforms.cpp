/*
 * Owns the FFTW buffers and the two plans bound to them, so both transforms work on fixed
 * addresses that change only when prepare replaces them.
 */
#include "RealTransforms.h"

#include "FftwPlanner.h"

#include <fftw3.h>

namespace DSP
{
RealTransforms::~RealTransforms()
{
    release();
}

void RealTransforms::release()
{
    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
    // The plans are null until the first prepare.
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    if (inversePlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    fftwf_free (time);
    fftwf_free (spectrum);
    fftwf_free (product);
    // Nulled so that a later release finds nothing to free twice.
    forwardPlan = inversePlan = nullptr;
    time = nullptr;
    spectrum = product = nullptr;
}

void RealTransforms::prepare (int size)
{
    // Must come before the lock below: release takes the same mutex, which a thread cannot lock
    // twice.
    release();
    binCount = size / 2 + 1;
    const std::lock_guard<std::mutex> hold (fftwPlannerLock());
    time = fftwf_alloc_real ((size_t) size);
    spectrum = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) binCount));
    product = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) binCount));
    forwardPlan = fftwf_plan_dft_r2c_1d (size, time, reinterpret_cast<fftwf_complex*> (spectrum), FFTW_ESTIMATE);
    // Running this plan may overwrite product, so it has to be filled before each inverse.
    inversePlan = fftwf_plan_dft_c2r_1d (size, reinterpret_cast<fftwf_complex*> (product), time, FFTW_ESTIMATE);
}

void RealTransforms::forward() noexcept
{
    fftwf_execute (static_cast<fftwf_plan> (forwardPlan));
}

void RealTransforms::inverse() noexcept
{
    fftwf_execute (static_cast<fftwf_plan> (inversePlan));
}
}
