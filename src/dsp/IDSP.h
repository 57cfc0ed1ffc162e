#pragma once

namespace DSP
{
// Base of the sample-by-sample blocks. Set up (allocating) on any thread
// before use; processSample never allocates or locks.
class IDSP
{
public:
    virtual ~IDSP() = default;
    virtual void reset() {}
};
}
