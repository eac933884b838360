// What the heist systems share: entity definitions given by name or as objects, world
// positions, removal marks, and the splicing of follow-up steps into a running plan.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ecs/core/Entity.h"
#include "engine/ai/AINode.h"
#include "engine/ai/StepResult.h"
#include "engine/core/TransformComponent.h"
#include "engine/services/GameServices.h"
#include "geom/Vec2.h"

namespace vesker::systems {

// A definition name looked up in the game's entity definitions (null when none has it);
// anything else is the definition itself.
runtime::Value definitionOf(tarnwick::engine::GameServices* game, const runtime::Value& definition);
// The entity built from the definition (not in an engine), or null when it names nothing; that
// case is traced as "WARNING: <who>: <key> <definition> names no entity definition".
runtime::Ref<ecs::core::Entity> createFromDefinition(tarnwick::engine::GameServices* game,
                                                     const runtime::Value& definition, bool poolable,
                                                     const std::string& who, const char* key);
// The entity's transform, a new one added when it has none.
tarnwick::engine::core::TransformComponent& ensureTransform(ecs::core::Entity& entity);
// Puts the entity where `from` is, facing as it faces (world terms, through the setters); an
// entity without a transform gets a copy of `from`. Returns the entity's transform.
tarnwick::engine::core::TransformComponent& placeAt(ecs::core::Entity& entity,
                                                    tarnwick::engine::core::TransformComponent& from);
// The world position of the entity's transform, or none.
std::optional<geom::Vec2> worldPosition(ecs::core::Entity* entity);
// The entity leaves the engine at the end of the frame.
void markForRemoval(ecs::core::Entity* entity);
// The entity's name for trace lines ("?" without one).
std::string nameOf(const ecs::core::Entity* entity);

// Inserts every node of the result at `at` of the plan, one after the other (several nodes
// end reversed), and appends each to `remember` when given.
void insertNodes(tarnwick::engine::ai::Plan& plan, const tarnwick::engine::ai::StepResult& result, int at,
                 runtime::Array* remember = nullptr);

}  // namespace vesker::systems
