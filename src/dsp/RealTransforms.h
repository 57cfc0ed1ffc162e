#pragma once

#include <complex>

namespace DSP
{
// A real signal of `size` samples and its spectrum, with FFTW's plans
// between them: forward from `time` into `spectrum`, inverse from
// `product` into `time`. Unnormalised, as FFTW's are. prepare allocates and
// plans under the planner's lock; the transforms do neither.
class RealTransforms
{
public:
    RealTransforms() = default;
    ~RealTransforms();
    RealTransforms (const RealTransforms&) = delete;
    RealTransforms& operator= (const RealTransforms&) = delete;

    void prepare (int size);

    void forward() noexcept;
    void inverse() noexcept;

    int bins() const noexcept { return binCount; }

    float* time = nullptr;
    std::complex<float>* spectrum = nullptr;
    std::complex<float>* product = nullptr;

private:
    void release();

    int binCount = 0;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};
}
