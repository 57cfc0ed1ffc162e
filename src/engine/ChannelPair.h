#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

// Runs a step for both channels at once: the first on the calling thread,
// the second on one thread kept for the object's life, so a job does not
// start a thread for every block. A failure on either side (memory running
// out) reaches the caller once both have ended.
class ChannelPair
{
public:
    ChannelPair();
    ~ChannelPair();

    void run (const std::function<void (int channel)>& step);

    ChannelPair (const ChannelPair&) = delete;
    ChannelPair& operator= (const ChannelPair&) = delete;

private:
    void serveSecondChannel();

    std::mutex lock;
    std::condition_variable changed;
    const std::function<void (int)>* pending = nullptr;
    std::exception_ptr secondFailure;
    bool quitting = false;
    std::thread second;
};
