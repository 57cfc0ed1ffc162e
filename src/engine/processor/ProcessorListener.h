#pragma once

// Told when a file load starts and ends. Screens mostly poll the processor
// instead, so the default does nothing.
class ProcessorListener
{
public:
    virtual ~ProcessorListener() = default;
    virtual void processorStateChanged() {}
};
