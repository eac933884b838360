// Kiosk Snag as the heist scripts find it: its guard, his back door and the crew member who
// carries the lockpick, shared by the stealth tests and the log's soak run.
#pragma once

#include <cmath>
#include <string>

#include "HeistScript.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TransformComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/navigation/EntranceComponent.h"

namespace heist_testing::kiosk_snag {

inline geom::Vec2 positionOf(ecs::core::Entity* e) {
    return e->get<tarnwick::engine::core::TransformComponent>()->get_position();
}
inline vesker::systems::AlarmSystem* alarm(HeistRunner& r) {
    return r.game().engine ? r.game().engine->getSystem<vesker::systems::AlarmSystem>() : nullptr;
}
inline vesker::navigation::EntranceComponent* backDoor(const HeistRunner& r) {
    ecs::core::Entity* door = r.find("backDoor");
    return door ? door->get<vesker::navigation::EntranceComponent>() : nullptr;
}
// The crew member the hideout sent with a lockpick.
inline Target picker() {
    return {"the crew member with the lockpick",
            [](const HeistRunner& r) -> ecs::core::Entity* {
                for (ecs::core::Entity* e : r.crew()) {
                    auto* carried = e->get<vesker::components::InventoryComponent>();
                    if (carried && carried->hasItemOfType("lockpick")) return e;
                }
                return nullptr;
            },
            Target::Space::world};
}
// The back door's leaf, which takes the orders given on the door.
inline Target backDoorGate() {
    return {"the back door",
            [](const HeistRunner& r) -> ecs::core::Entity* {
                auto* entrance = backDoor(r);
                return entrance ? entrance->gateEntity.get() : nullptr;
            },
            Target::Space::world};
}
inline std::string guardState(HeistRunner& r) {
    ecs::core::Entity* guard = r.find("guard");
    auto* ai = guard ? guard->get<tarnwick::engine::ai::AIComponent>() : nullptr;
    return ai ? ai->currentStateName.value_or("") : "";
}
// On his round at the far side of the back room, his back to the door.
inline bool guardAwayFromTheDoor(HeistRunner& r) {
    ecs::core::Entity* guard = r.find("guard");
    ecs::core::Entity* door = r.find("backDoor");
    if (!guard || !door || guardState(r) != "guardRound") return false;
    auto* transform = guard->get<tarnwick::engine::core::TransformComponent>();
    return positionOf(guard).x > 18.5 && std::abs(transform->angleTo(positionOf(door))) > 2.0;
}

}  // namespace heist_testing::kiosk_snag
