// The planner's queued events as text, for tests that compare what a system raised: entities
// are named by a list ("-" for none, "?" for one not in the list), and reading the events
// empties the queue.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/ai/AISystem.h"

namespace engine_game_test {

class EntityNames {
public:
    EntityNames(const std::vector<runtime::Ref<ecs::core::Entity>>& named, const std::vector<std::string>& names)
        : named_(named), names_(names) {}
    std::string operator()(const ecs::core::Entity* e) const {
        for (std::size_t i = 0; i < named_.size(); ++i)
            if (named_[i].get() == e) return names_[i];
        return e ? "?" : "-";
    }

private:
    const std::vector<runtime::Ref<ecs::core::Entity>>& named_;
    const std::vector<std::string>& names_;
};

// One line per queued event, made by `line` (event -> text), in queue order; the queue is
// emptied.
template <class Line>
std::vector<std::string> drainEvents(tarnwick::engine::ai::AISystem& ai, Line line) {
    std::vector<std::string> out;
    for (const auto& ev : ai.triggerQueue) out.push_back(line(ev));
    ai.triggerQueue.clear();
    return out;
}

}  // namespace engine_game_test
