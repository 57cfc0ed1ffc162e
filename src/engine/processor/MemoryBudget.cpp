#include "MemoryBudget.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace
{
// Measured: a job's working memory beside its track buffers stays below this.
constexpr std::size_t workingBytes = 32 << 20;

double residentBytes()
{
    double pages = 0, resident = 0;
    std::ifstream ("/proc/self/statm") >> pages >> resident;
    return resident * (double) sysconf (_SC_PAGESIZE);
}
}

bool memoryAllows (std::size_t bytes)
{
    const auto wanted = bytes + workingBytes;
    if (residentBytes() + (double) wanted > (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0)
        return false;
    // The address space is asked for, not estimated: untouched, the trial
    // costs no memory, and it sees every limit the system applies.
    auto* trial = std::malloc (wanted);
    std::free (trial);
    return trial != nullptr;
}
