#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace MessageLoop
{
// Runs JUCE's message loop until `done` holds; false after `timeoutMs`.
inline bool runUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
}
