/*
 * Creates and removes the child entities that display a reaction, and looks up the child a display
 * animates. A new indicator gets its owner as parent before it joins the engine, and the fog is
 * consulted after that. Content that cannot be shown ends in a report and a null result, so
 * callers have to cope with null.
 */
#include "heist/game/Indicators.h"

#include "ecs/core/Engine.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/services/GameServices.h"
#include "runtime/Reflect.h"

namespace vesker::game {

using ecs::core::Entity;
using runtime::Value;

namespace {

// The definition's variable name, else its text.
std::string nameOf(const Value& definition) {
    const Value name = definition.isObject() ? runtime::getField(definition, "definitionVarName") : Value();
    return runtime::trace::excerpt(runtime::toString(name.isString() ? name : definition));
}

// Only a record or a string map passes; a text, a number or null is turned away before
// Entity::create sees it.
bool givesEntity(const Value& definition) {
    return definition.as<runtime::Record>() || definition.as<runtime::StringMap>();
}

}  // namespace

runtime::Ref<Entity> Indicators::make(ecs::core::Engine& engine, tarnwick::engine::GameServices& game,
                                      const Value& definition, Entity* owner, const char* field) {
    if (!givesEntity(definition)) {
        game.firstReport(std::string("WARNING: ") + field + ": " + nameOf(definition) + " gives no indicator entity");
        return nullptr;
    }
    runtime::Ref<Entity> indicator = Entity::create(definition, owner);
    engine.addEntity(indicator.get());
    // The fog may hide its owner now: the indicator is hidden with it.
    if (auto* fog = engine.getSystem<tarnwick::engine::game::FogOfWarSystem>()) fog->hideWithUnseenOwner(indicator.get());
    return indicator;
}

void Indicators::remove(ecs::core::Engine& engine, runtime::Ref<Entity>& indicator) {
    if (!indicator) return;
    // An indicator that is no longer alive is not given to the engine again; only its link to the
    // parent is cut. In both cases the caller's reference is cleared, so a null field means that
    // an indicator may be made.
    if (indicator->alive)
        engine.removeEntity(indicator.get(), true);
    else
        indicator->set_parent(nullptr);
    indicator = nullptr;
}

Entity* Indicators::taggedChild(tarnwick::engine::GameServices& game, Entity& indicator, const char* tag,
                                const char* field) {
    const auto children = indicator.getChildEntitiesByTag(std::string(tag));
    if (!children.empty()) return children.front();
    const std::string name = nameOf(indicator.definition());
    game.firstReport(std::string("WARNING: ") + field + ": " + name + " has no child tagged \"" + tag + "\"");
    return nullptr;
}

}  // namespace vesker::game
