/*
 * Pops up a memo's picture when a looter's inventory changes and takes it down on a click. The
 * inventory's signal leads through inventoryChanged to showMemo, which builds the picture under
 * the camera's screen entity, points its click at hideMemo, then pauses the game, hides the HUD
 * layers and registers an open menu. hideMemo undoes those three and hands the picture to a timer,
 * so a change to one side needs its counterpart in the other.
 */
#include "heist/mechanics/MemoInventorySystem.h"

#include <utility>

#include "ecs/core/Engine.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/EasingFunctions.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/PauseSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/Package.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::systems {

using components::InventoryComponent;
using components::MemoComponent;
using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

QUENDREL_DEFINE_CLASS(MemoInventorySystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<MemoInventorySystem>& b) {
                          QUENDREL_FIELDS(b, screenEntity);
                          QUENDREL_METHODS(b, hideMemo);
                          b.constructor([](runtime::Args) { return runtime::make<MemoInventorySystem>(); });
                      })

void MemoInventorySystem::nodeAdded(LooterNode* node) {
    node->inventory->changed.add<&MemoInventorySystem::inventoryChanged>(this);
}

// Undoes the connection made in nodeAdded; it is bound to this system's pointer, so the two must
// stay paired.
void MemoInventorySystem::nodeRemoved(LooterNode* node) {
    node->inventory->changed.remove<&MemoInventorySystem::inventoryChanged>(this);
}

void MemoInventorySystem::removeFromEngine(ecs::core::Engine& e) {
    // Dropping the old token expires the weak_ptr in the click callbacks of pictures still up, so
    // their later clicks do nothing. The fresh token serves memos shown after the system is added
    // again.
    alive_ = std::make_shared<int>(0);
    ListIteratingSystemOf::removeFromEngine(e);
}

void MemoInventorySystem::inventoryChanged(InventoryComponent* inventory) {
    // Works on a copy of the items, so the loop stays valid if showing a memo leads to a change of
    // the inventory.
    for (const Value& entry : std::vector<Value>(inventory->items->items)) {
        auto* item = entry.as<Entity>();
        if (auto* memo = item ? item->get<MemoComponent>() : nullptr; memo && !memo->shown) showMemo(memo);
    }
}

void MemoInventorySystem::showMemo(MemoComponent* memo) {
    // Set before the checks below, so a memo with a bad definition warns once and is not tried
    // again at each inventory change.
    memo->shown = true;
    auto& cameras = requireSystem<te::rendering::CameraSystem>();
    Entity* screen = cameras.screen ? cameras.screen->entity : nullptr;
    const Value definition = definitionOf(game, memo->screenEntity);
    if (!definition.isObject()) {
        runtime::trace::write("WARNING: MemoInventorySystem: screenEntity " +
                              runtime::trace::excerpt(runtime::toString(memo->screenEntity)) + " names no entity definition");
        return;
    }
    runtime::Ref<Entity> shown = Entity::create(definition, screen, true);
    // Checked before the pause: a picture that cannot be clicked could not be closed, and the game
    // would stay stopped.
    auto* clickable = shown->get<te::control::ClickableComponent>();
    if (!clickable) {
        runtime::trace::write("WARNING: MemoInventorySystem: the memo's screen entity has no ClickableComponent and is not shown");
        shown->set_parent(nullptr);
        return;
    }
    screenEntity = shown;
    clickable->set_enabled(true);  // a pooled picture comes back as its last hiding left it
    std::weak_ptr<int> alive = alive_;
    clickable->callback = Value(runtime::newFunction([this, alive](runtime::Args a) {
        if (!alive.expired()) hideMemo(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
    engine->addEntity(shown.get());
    if (auto* pause = engine->getSystem<te::game::PauseSystem>()) pause->pause(0);
    game->hideHudLayers();
    game->addMenuOpen(Value(shown));
}

// A click during the entrance tween leaves the memo up and an open menu; the closing click
// takes it out of the open menus. The picture going away takes no more clicks: a memo taken
// with another lies under it, and the next click is that one's (a click on the shrunk picture
// would grow it again, with the game no longer held).
void MemoInventorySystem::hideMemo(Entity* entity) {
    auto* tweener = entity ? entity->get<te::core::TweenerComponent>() : nullptr;
    if (!tweener || tweener->isTweening()) return;
    if (auto* clickable = entity->get<te::control::ClickableComponent>()) clickable->set_enabled(false);
    // Swapping the first two values makes the tween run backward: 0 and 1 become 1 and 0.
    if (auto* values = runtime::content::array(tweener->values); values && values->length() >= 2)
        std::swap(values->items[0], values->items[1]);
    tweener->easing = te::core::sharedEasingCurve("easeIn");
    tweener->_keySpline = te::core::KeySpline::fromArray(te::core::EasingFunctions::easeIn);
    // Restarts the tween, so it has to follow the new values and easing.
    tweener->reset();
    if (auto* pause = engine->getSystem<te::game::PauseSystem>()) pause->resume();
    game->showHudLayers();
    auto timer = te::Component::create<te::game::TimerDestroyerComponent>();
    timer->lifetime = 3.0;
    timer->set_enabled(true);
    entity->add(timer);
    game->removeMenuOpen(Value(runtime::Ref<Entity>(entity)));
}

}  // namespace vesker::systems
