// One arc that a node action generator asks for: from the waypoint being built to
// `targetNode`, with a cost factor, one-way or (with `mutual`) both ways.
#pragma once

#include <string>

#include "engine/ai/AINode.h"

namespace tarnwick::engine::ai {

struct AIAction {
    AIAction(runtime::Ref<AINode> target, double c = 1, std::string n = "", bool m = false)
        : name(std::move(n)), cost(c), targetNode(std::move(target)), mutual(m) {}
    // "AIAction: \"name\" (cost) -> target"
    std::string toString() const;

    std::string name;
    double cost = 1;
    runtime::Ref<AINode> targetNode;
    bool mutual = false;
};

}  // namespace tarnwick::engine::ai
