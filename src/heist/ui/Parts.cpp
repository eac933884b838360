/*
 * Finds the tagged parts of a screen element and reports the ones the data lacks. The typed
 * lookups run through componentOf, which gets the child from childOf and then asks it for its
 * component, so each miss leads to a single report and a null result. The rest turns key codes
 * into labels, converts world points to screen points and keeps a system's key listeners together
 * with the ids needed to remove them.
 */
#include "heist/ui/Parts.h"

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/services/GameServices.h"
#include "platform/StageEvent.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"

namespace vesker::ui {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

namespace {

// The definition's variable name along its "extend" chain, else its text form.
std::string nameOf(const Value& definition) {
    // Walks from the definition to what it extends until a name turns up. A nameless record
    // extending one named "panel" is thus reported as "panel".
    for (Value d = definition; !d.isNull(); d = runtime::content::get(d, "extend")) {
        const Value name = runtime::content::get(d, "definitionVarName");
        if (!name.isNull()) return runtime::toString(name);
    }
    return definition.isNull() ? "no definition" : "an unnamed definition";
}

// A missing child has already been reported by childOf, so only a child that lacks the component
// is reported here.
template <class C>
C* componentOf(te::GameServices* game, Entity* entity, const char* tag, const char* className) {
    Entity* child = vesker::ui::childOf(game, entity, tag);  // the header's, whatever this namespace holds
    C* c = child ? child->get<C>() : nullptr;
    if (child && !c) traceMissing(game, entity->definition(), std::string(className) + " on the child tagged " + tag);
    return c;
}

}  // namespace

void traceMissing(te::GameServices* game, const Value& definition, std::string_view what) {
    game->firstReport("WARNING: no " + std::string(what) + " in " + nameOf(definition));
}

Entity* childOf(te::GameServices* game, Entity* entity, const char* tag) {
    const auto children = entity->getChildEntitiesByTag(std::string(tag));
    if (children.empty()) traceMissing(game, entity->definition(), std::string("child tagged ") + tag);
    // With several children under one tag the first is taken and the others are ignored, without a
    // report.
    return children.empty() ? nullptr : children.front();
}

te::rendering::PixelTextComponent* textOf(te::GameServices* game, Entity* entity, const char* tag) {
    return componentOf<te::rendering::PixelTextComponent>(game, entity, tag, "PixelTextComponent");
}

te::rendering::SpriteComponent* spriteOf(te::GameServices* game, Entity* entity, const char* tag) {
    return componentOf<te::rendering::SpriteComponent>(game, entity, tag, "SpriteComponent");
}

void scaleOf(te::GameServices* game, Entity* entity, const char* tag, double s) {
    // A missing part leaves nothing to scale; componentOf has reported it by then.
    if (auto* t = componentOf<te::core::TransformComponent>(game, entity, tag, "TransformComponent"))
        t->localScaleFromValues(s, s);
}

// A code without an entry gives no value rather than an empty text, so callers can tell the two
// apart.
std::optional<std::string> keyLabel(int code) {
    const Value* label = te::rendering::PixelTextSystem::characterMap().map.find(code);
    if (!label) return std::nullopt;
    return runtime::toString(*label);
}

geom::Vec2 screenPointOf(te::GameServices* game, ecs::core::Engine* engine, const geom::Vec2& world,
                         std::string_view who) {
    auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
    geom::Vec2 out;
    // worldToScreen gets the default point to fill; the same point is the result when no camera is
    // current.
    if (cameras && cameras->current) return cameras->current->worldToScreen(out, world);
    game->firstReport("WARNING: " + std::string(who) + ": no world camera, placed at the screen origin");
    return out;
}

// Setting all four to null also lets go of the functions they held, along with whatever those
// captured.
void clearCallbacks(te::control::ClickableComponent& clickable) {
    clickable.callback = Value();
    clickable.secondaryCallback = Value();
    clickable.enterCallback = Value();
    clickable.leaveCallback = Value();
}

void StageKeyListeners::listen(tarnwick::engine::GameServices* game, Handler down, Handler up) {
    platform::Stage* stage = game ? game->get_mainStage() : nullptr;
    if (!stage) return;
    // Each id is stored with its event type because removal needs both. A second call adds another
    // pair of listeners; it does not replace the first.
    ids_.emplace_back(platform::events::KEY_DOWN, stage->addEventListener(platform::events::KEY_DOWN, std::move(down)));
    ids_.emplace_back(platform::events::KEY_UP, stage->addEventListener(platform::events::KEY_UP, std::move(up)));
}

void StageKeyListeners::removeAll(tarnwick::engine::GameServices* game) {
    if (platform::Stage* stage = game ? game->get_mainStage() : nullptr)
        for (const auto& [type, id] : ids_) stage->removeEventListener(type, id);
    // The list is emptied even without a stage, so a repeated call removes nothing twice and a
    // later listen starts fresh.
    ids_.clear();
}

}  // namespace vesker::ui
