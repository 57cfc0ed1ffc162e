/*
 * Allocates the track buffer and, before any sample is written, asks Linux to back each channel's
 * range with huge pages; elsewhere nothing is asked.
 */
#include "TrackBuffer.h"

#if JUCE_LINUX
 #include <sys/mman.h>
 #include <unistd.h>
#endif

namespace
{
void preferHugePages ([[maybe_unused]] float* samples, [[maybe_unused]] int count)
{
#if JUCE_LINUX && defined(MADV_HUGEPAGE)
    // Only whole pages inside the samples; refusal just keeps small pages.
    const auto page = (std::uintptr_t) sysconf (_SC_PAGESIZE);
    // The start rounds up and the end down: with 4096-byte pages, bytes 5000 to 20000 become 8192
    // to 16384.
    const auto begin = ((std::uintptr_t) samples + page - 1) & ~(page - 1);
    const auto end = ((std::uintptr_t) (samples + count)) & ~(page - 1);
    if (end > begin)
        madvise ((void*) begin, end - begin, MADV_HUGEPAGE);
#endif
}
}

std::shared_ptr<juce::AudioBuffer<float>> makeTrackBuffer (int channels, int frames)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        preferHugePages (buffer->getWritePointer (channel), frames);
    return buffer;
}
