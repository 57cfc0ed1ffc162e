#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Base of the program's own panels, screens and small widgets. Each reports
// to one listener through handleComponentEvent; the listener compares the
// source with its members to tell which child spoke. Message thread only,
// except `dirty`, which is exchanged atomically.
class NComponent : public juce::Component
{
public:
    explicit NComponent (NComponent* listenerToUse = nullptr) : listener (listenerToUse) {}

    // Called by an owner's timer; nothing by default.
    virtual void update() {}
    virtual void setListener (NComponent* newListener) { listener = newListener; }
    virtual void handleComponentEvent (NComponent* source, int code, void* data);

    // Set when the look has changed; painters that skip redundant work clear it.
    std::atomic<bool> dirty { true };
    NComponent* listener = nullptr;
};
