#include "DriveInput.h"

#include "engine/processor/MemoryBudget.h"
#include "engine/track/TrackBuffer.h"

#include <algorithm>
#include <system_error>

namespace
{
// Noted gains take at most an eighth of the memory of the mix: a gain for
// one frame in sixteen, while on music they act on a few in ten thousand.
constexpr std::size_t framesPerNotedGain = 16;
}

void DriveInput::Channel::note (std::vector<NotedGain>& gains, int frame, float gain)
{
    if (keyed.size() + midKeyed.size() < gainLimit)
        gains.push_back ({ frame, gain });
    else
        overflowed = true;
}

const DriveInput::NotedGain* DriveInput::Channel::firstFrom (const std::vector<NotedGain>& gains, int frame) noexcept
{
    return std::lower_bound (gains.data(), gains.data() + gains.size(), frame,
                             [] (const NotedGain& noted, int wanted) { return noted.frame < wanted; });
}

void DriveInput::makeRoom (int frames, const std::atomic<bool>& stop)
{
    if (state != State::empty)
        return;
    const auto perChannel = (std::size_t) std::max (0, frames);
    if (! memoryAllows (channels.size() * perChannel * sizeof (float)))
    {
        state = State::unusable;
        return;
    }
    // A step at a time, so that a cancelled job is not kept waiting for it.
    const auto makeMixes = [frames, count = (int) channels.size(), &stop]
    {
        constexpr int step = 1 << 20;
        auto made = makeTrackBuffer (count, frames);
        for (int c = 0; c < count; ++c)
            for (int start = 0; start < frames && ! stop.load (std::memory_order_relaxed); start += step)
                juce::FloatVectorOperations::clear (made->getWritePointer (c, start), std::min (step, frames - start));
        return made;
    };
    try
    {
        roomBeingMade = std::async (std::launch::async, makeMixes);
    }
    catch (const std::system_error&)
    {
        // No thread to spare: made here, then.
        roomBeingMade = std::async (std::launch::deferred, makeMixes);
    }
    for (auto& kept : channels)
        kept.gainLimit = perChannel / framesPerNotedGain;
    state = State::roomMade;
}

bool DriveInput::startFilling()
{
    if (state != State::roomMade)
        return false;
    if (roomBeingMade.valid())
        mixes = roomBeingMade.get();
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].mix = mixes->getWritePointer ((int) c);
    state = State::filling;
    return true;
}

void DriveInput::finishFilling()
{
    if (state != State::filling)
        return;
    if (std::any_of (channels.begin(), channels.end(), [] (const Channel& kept) { return kept.overflowed; }))
        giveUp();
    else
        state = State::filled;
}

void DriveInput::startOver()
{
    if (state != State::filled)
        return;
    for (auto& kept : channels)
    {
        kept.keyed.clear();
        kept.midKeyed.clear();
    }
    state = State::roomMade;
}

void DriveInput::giveUp()
{
    channels = {};
    mixes = nullptr;
    state = State::unusable;
}

DriveInput::TrackBuffer DriveInput::takeSpare (int numChannels, int frames)
{
    if (spare == nullptr || spare->getNumChannels() != numChannels || spare->getNumSamples() != frames)
        return nullptr;
    return std::move (spare);
}
