// Poolable entities of a base definition, placed where the caller says. Each base definition
// gets one extended definition ({"extend": base, "components": [TransformComponent]}) the
// first time it is asked for, so the entities made from it go back to one pool when they
// leave the engine and are taken out of it again, instead of piling up in pools keyed by a
// fresh definition per entity. Since a pooled entity keeps its transform, the place is set
// after the entity is made, never through the definition.
#pragma once

#include <unordered_map>

#include "ecs/core/Entity.h"

namespace vesker::ui {

class PlacedEntities {
public:
    // An entity of `base` (poolable unless asked otherwise) at the local position (x, y), a
    // child of `parent` (none when null). Not yet in an engine.
    runtime::Ref<ecs::core::Entity> create(const runtime::Value& base, double x, double y,
                                           ecs::core::Entity* parent = nullptr, bool poolable = true);
    void clear() { extended_.clear(); }

private:
    std::unordered_map<const runtime::Object*, runtime::Value> extended_;  // base -> its extension
};

}  // namespace vesker::ui
