#pragma once

#include <cstddef>

// Whether `bytes` more, with room beside them for a job's working memory
// (its threads' stacks, FFT plans, block buffers), can be had now: within
// the physical memory and within the process's address-space limit
// (`ulimit -v`). Asked before a whole-track buffer is made, so that running
// short is a message, not an allocation failing deep inside a library that
// aborts on it.
bool memoryAllows (std::size_t bytes);
