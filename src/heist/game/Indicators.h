// Indicator entities of the reaction displays: made from the entity definition a component
// holds, as a child of the character (so it follows it and leaves the engine with it), and
// taken away with it detached. Bad content is traced once a level per component field and
// definition (GameServices::firstReport), and shows nothing: a definition that gives no entity (not an object), or an
// indicator without the child its display animates.
#pragma once

#include <string>

#include "ecs/core/Entity.h"
#include "ecs/fwd.h"

namespace vesker::game {

class Indicators {
public:
    // The new indicator in the engine, or null (traced) when the definition gives none.
    static runtime::Ref<ecs::core::Entity> make(ecs::core::Engine& engine, tarnwick::engine::GameServices& game,
                                                const runtime::Value& definition, ecs::core::Entity* owner,
                                                const char* field);
    // Removes a live indicator from the engine and clears the field.
    static void remove(ecs::core::Engine& engine, runtime::Ref<ecs::core::Entity>& indicator);
    // The indicator's first child of the tag, or null (traced).
    static ecs::core::Entity* taggedChild(tarnwick::engine::GameServices& game, ecs::core::Entity& indicator,
                                          const char* tag, const char* field);
};

}  // namespace vesker::game
