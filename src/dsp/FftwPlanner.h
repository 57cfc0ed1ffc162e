#pragma once

#include <mutex>

namespace DSP
{
// FFTW's planner is not thread-safe; executing a plan is. Every plan is
// made and destroyed under this lock.
std::mutex& fftwPlannerLock();
}
