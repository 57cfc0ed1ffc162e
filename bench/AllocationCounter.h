#pragma once

#include <cstddef>

// How many times operator new has run in this program so far: the
// benchmarks replace the global allocation functions to count them.
std::size_t allocationCount();
