/*
 * Counts calls to the global operator new in an atomic and takes the memory from malloc, so both
 * forms of delete hand it to free.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<std::size_t> allocations { 0 };
}

std::size_t allocationCount()
{
    return allocations.load();
}

void* operator new (std::size_t size)
{
    ++allocations;
    // malloc (0) may return null, which would end in a bad_alloc, so an empty request asks for one
    // byte.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
