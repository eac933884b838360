// One subscription of a signal. Nodes belong to their signal and are recycled through the
// signal's own pool, never shared between signals.
#pragma once

#include <cstdint>

#include "ecs/SizeClassPool.h"
#include "ecs/signals/Listener.h"

namespace ecs::signals {

struct ListenerNode {
    ListenerNode* previous = nullptr;
    ListenerNode* next = nullptr;
    Listener listener;  // empty while the node is spare or parked
    bool once = false;  // remove the listener after its first call
    // The listener's identity hash, taken when it subscribed: the key of the signal's index,
    // which stays valid when the cycle collector clears a function value in place.
    std::uint32_t hash = 0;

    QUENDREL_POOLED_ALLOCATION(shared)
};

}  // namespace ecs::signals
