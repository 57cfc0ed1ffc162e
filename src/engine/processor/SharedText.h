#pragma once

#include <mutex>
#include <string>

// A string written by a worker and read by a screen. The lock is held only to
// copy the text, never on the audio thread.
class SharedText
{
public:
    void set (std::string newText)
    {
        const std::lock_guard<std::mutex> hold (lock);
        text = std::move (newText);
    }

    std::string get() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return text;
    }

private:
    mutable std::mutex lock;
    std::string text;
};
