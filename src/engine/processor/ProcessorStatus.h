/*
 * Processor states, unscoped so they convert to the atomic int status.
 */
#pragma once

enum ProcessorStatus : int
{
    Idle = 0,
    Loading = 1,
    Loaded = 2,
    Processing = 3,
    Processed = 4,
    Stopped = 7
};
