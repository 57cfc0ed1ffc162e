/*
 * One function-local mutex, built thread-safely on first call, serves every caller.
 */
#include "FftwPlanner.h"

namespace DSP
{
std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}
}
