// One subscription of a signal. Nodes belong to their signal and are recycled through the
// signal's own pool, never shared between signals.
#pragma once

#include "ecs/SizeClassPool.h"
#include "ecs/signals/Listener.h"

namespace ecs::signals {

struct ListenerNode {
    ListenerNode* previous = nullptr;
    ListenerNode* next = nullptr;
    Listener listener;  // empty while the node is spare or parked
    bool once = false;  // remove the listener after its first call

    QUENDREL_POOLED_ALLOCATION(shared)
};

}  // namespace ecs::signals
