#pragma once

#include "engine/parameters/MasteringParameters.h"
#include "shared/HandOver.h"

#include <memory>

// A face's realtime chain (the app's playback, the plugin's insert) and what
// keeps it running. A chain prepared on another thread (a new rate, a new
// oversampling) is handed over without a lock and put in place at the audio
// thread's next block; a parameter change retunes the chain in place at the
// block where it arrives, offline renders included. The audio thread never
// allocates, frees, locks or waits here: a chain it replaced goes back to the
// preparing thread, which frees it at its next offer. The chain needs
// `retune (const ParameterSet&) noexcept`.
template <typename Chain>
class RealtimeHost
{
public:
    // Not the audio thread: `prepared`, prepared for `parameters`, replaces
    // the chain in use at the next block.
    void offer (std::unique_ptr<Chain> prepared, const ParameterSet& parameters)
    {
        auto next = std::make_unique<Prepared>();
        next->chain = std::move (prepared);
        next->parameters = parameters;
        offers.offer (std::move (next));
    }

    // Audio thread: the chain for this block, tuned to `parameters`; none
    // before the first offer.
    Chain* chainFor (const ParameterSet& parameters) noexcept
    {
        offers.takeNewest ([this] (Prepared& next)
        {
            std::swap (chain, next.chain);
            tuning = next.parameters;
        });
        if (chain != nullptr && parameters != tuning)
        {
            chain->retune (parameters);
            tuning = parameters;
        }
        return chain.get();
    }

private:
    struct Prepared
    {
        std::unique_ptr<Chain> chain;
        ParameterSet parameters {};
    };

    HandOver<Prepared> offers;
    // The audio thread's.
    std::unique_ptr<Chain> chain;
    ParameterSet tuning {};
};
