#pragma once

#include "engine/IProcessor.h"

// The running stage and a bar on standard error, redrawn in place.
class ProgressDisplay
{
public:
    explicit ProgressDisplay (bool enabled) : shown (enabled) {}

    void update (const IProcessor& processor);
    void finish();

private:
    bool shown;
    bool drawn = false;
};
