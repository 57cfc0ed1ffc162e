#pragma once

#include <functional>

// Runs `work` on a worker thread while this thread calls `watch` every
// 50 ms (to pass on an interrupt, to show progress) until it has ended.
// False, with nothing run, when no thread could be started (memory or the
// process's thread limit exhausted).
bool runWatched (const std::function<void()>& work, const std::function<void()>& watch);

// What to say when runWatched or a job's own threads could not start.
inline const char* const noThreadReason = "there is not enough memory to start its work";
