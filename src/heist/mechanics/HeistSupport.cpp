/*
 * Helpers the heist systems share to turn definitions into entities, place entities and change
 * running plans. A definition is resolved first and built second, so a name that leads nowhere
 * ends in a trace line and a null result. The transform helpers supply a missing transform, so
 * callers can write positions without checking. Nothing here keeps state between calls.
 */
#include "heist/mechanics/HeistSupport.h"

#include <algorithm>

#include "engine/core/GarbageComponent.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using ecs::core::Entity;
using runtime::Value;

Value definitionOf(tarnwick::engine::GameServices* game, const Value& definition) {
    if (!definition.isString()) return definition;
    // Without a game or a table a name resolves to null, the same answer as for an unknown name.
    runtime::Record* table = game ? game->get_entityDefinitions() : nullptr;
    return table ? table->get(definition.asString()) : Value();
}

runtime::Ref<Entity> createFromDefinition(tarnwick::engine::GameServices* game, const Value& definition, bool poolable,
                                          const std::string& who, const char* key) {
    const Value resolved = definitionOf(game, definition);
    if (resolved.isObject()) return Entity::create(resolved, nullptr, poolable);
    const std::string text = runtime::trace::excerpt(runtime::toString(definition));
    // Names are quoted in the trace and other values are not, which tells a misspelt name from a
    // value of the wrong kind.
    runtime::trace::write("WARNING: " + who + ": " + key + " " + (definition.isString() ? "\"" + text + "\"" : text) +
                          " names no entity definition");
    return nullptr;
}

tarnwick::engine::core::TransformComponent& ensureTransform(Entity& entity) {
    using tarnwick::engine::core::TransformComponent;
    if (auto* t = entity.get<TransformComponent>()) return *t;
    auto t = tarnwick::engine::Component::create<TransformComponent>();
    entity.add(t.get());
    return *t;
}

tarnwick::engine::core::TransformComponent& placeAt(Entity& entity, tarnwick::engine::core::TransformComponent& from) {
    auto* t = entity.get<tarnwick::engine::core::TransformComponent>();
    if (!t) {
        auto copy = from.clone();
        entity.add(copy.get());
        t = copy.get();
    }
    t->set_position(from.get_position());
    t->set_rotation(from.get_rotation());
    return *t;
}

std::optional<geom::Vec2> worldPosition(Entity* entity) {
    auto* t = entity ? entity->get<tarnwick::engine::core::TransformComponent>() : nullptr;
    if (!t) return std::nullopt;
    return t->get_position();
}

void markForRemoval(Entity* entity) {
    // The mark is a component like others: attach and dropInventoryItem take it off again to keep
    // an entity in the world.
    if (entity) entity->add(tarnwick::engine::core::GarbageComponent::reusableInstance());
}

std::string nameOf(const Entity* entity) { return entity && entity->name ? *entity->name : std::string("?"); }

void insertNodes(tarnwick::engine::ai::Plan& plan, const tarnwick::engine::ai::StepResult& result, int at,
                 runtime::Array* remember) {
    for (const auto& node : result.nodes) {
        // Clamped on each pass, so an `at` past the end appends. With at = 0 and nodes A and B, A
        // goes in first and B then lands before it; with at = 5 in a plan of two steps they go to
        // 2 and 3 and keep their order.
        const auto position = std::min<std::size_t>(static_cast<std::size_t>(at), plan.steps.size());
        plan.steps.insert(plan.steps.begin() + static_cast<std::ptrdiff_t>(position), node);
        if (remember) remember->push(Value(node));
    }
}

}  // namespace vesker::systems
