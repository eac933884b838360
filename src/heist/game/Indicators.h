// Indicator entities of the reaction displays: made from the entity definition a component
// holds, as a child of the character (so it follows it and leaves the engine with it), and
// taken away with it detached. Bad content is traced once per component field and
// definition, and shows nothing: a definition that gives no entity (not an object), or an
// indicator without the child its display animates.
#pragma once

#include <string>
#include <unordered_set>

#include "ecs/core/Entity.h"
#include "ecs/fwd.h"

namespace vesker::game {

class Indicators {
public:
    // The new indicator in the engine, or null (traced) when the definition gives none.
    runtime::Ref<ecs::core::Entity> make(ecs::core::Engine& engine, const runtime::Value& definition,
                                         ecs::core::Entity* owner, const char* field);
    // Removes a live indicator from the engine and clears the field.
    static void remove(ecs::core::Engine& engine, runtime::Ref<ecs::core::Entity>& indicator);
    // The indicator's first child of the tag, or null (traced).
    ecs::core::Entity* taggedChild(ecs::core::Entity& indicator, const char* tag, const char* field);

private:
    void traceOnce(const std::string& key, const std::string& line);
    std::unordered_set<std::string> traced_;
};

}  // namespace vesker::game
