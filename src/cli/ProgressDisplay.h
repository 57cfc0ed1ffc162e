#pragma once

#include "engine/processor/IProcessor.h"

#include <string>

// A label and a bar on standard error, redrawn in place.
class ProgressDisplay
{
public:
    explicit ProgressDisplay (bool enabled) : shown (enabled) {}

    // The running stage of a job and its share of the whole job.
    void update (const IProcessor& processor);
    void show (const std::string& label, float fraction);
    void finish();

private:
    bool shown;
    bool drawn = false;
};
