/*
 * Makes entities from a cached extension of their base definition, then sets parent and position
 * on the finished entity.
 */
#include "heist/ui/PlacedEntities.h"

#include "engine/core/TransformComponent.h"
#include "runtime/Objects.h"

namespace vesker::ui {

using ecs::core::Entity;
using tarnwick::engine::core::TransformComponent;

runtime::Ref<Entity> PlacedEntities::create(const runtime::Value& base, double x, double y, Entity* parent, bool poolable) {
    // The first request for a base inserts a null value here, which the block below fills in place
    // through the reference.
    runtime::Value& definition = extended_[base.heap()];
    if (definition.isNull()) {
        auto transform = runtime::newRecord();
        transform->set("c", runtime::Value(runtime::ClassValue::of(TransformComponent::staticClass())));
        transform->set("d", runtime::Value(runtime::newRecord()));
        auto record = runtime::newRecord();
        record->set("extend", base);
        record->set("components", runtime::Value(runtime::newArray({runtime::Value(transform)})));
        definition = runtime::Value(record);
    }
    runtime::Ref<Entity> entity = Entity::create(definition, parent, poolable);
    if (entity->parent() != parent) entity->set_parent(parent);  // a pooled one keeps its last parent
    // The extension always lists a TransformComponent, so one is expected here even if the base
    // has none.
    entity->get<TransformComponent>()->localPositionFromValues(x, y);
    return entity;
}

}  // namespace vesker::ui
