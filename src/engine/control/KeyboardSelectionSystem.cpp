/*
 * Turns key presses into selection calls on another system. Joining nodes are bound to keys in
 * nodeAdded and unbound in nodeRemoved; update polls the keyboard and calls the target by method
 * name. The `released` flag, shared by the entity keys and the cycle key, keeps one press from
 * acting again on every frame it is held.
 */
#include "engine/control/KeyboardSelectionSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/Package.h"
#include "engine/core/TransformComponent.h"
#include "engine/services/GameServices.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"
#include "runtime/Reflect.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::control {

void KeyboardSelectionSystem::init() {
    ListIteratingSystemOf::init();
    // An unset engine or an unregistered class name gives null, and update then returns at once.
    // The lookup is not repeated later, so the target has to be in the engine before init runs.
    const runtime::Class* cls = runtime::findClass(clickAndSelectClassName);
    clickAndSelectSystem = runtime::Ref<ecs::core::System>(engine && cls ? engine->getSystem(*cls) : nullptr);
}

void KeyboardSelectionSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    clickAndSelectSystem = nullptr;
}

void KeyboardSelectionSystem::nodeAdded(SelectableNode* node) {
    if (currentKeyIndex >= static_cast<int>(keys.size())) return;  // the keys are all handed out
    keyToEntityMap[keys[currentKeyIndex++]] = runtime::Ref<ecs::core::Entity>(node->entity);
}

void KeyboardSelectionSystem::nodeRemoved(SelectableNode* node) {
    const int key = getQuickKeyForEntity(node->entity);
    if (key != -1) keyToEntityMap.erase(key);
}

int KeyboardSelectionSystem::getQuickKeyForEntity(ecs::core::Entity* entity) {
    for (const auto& [key, e] : keyToEntityMap)
        if (e.get() == entity) return key;
    return -1;
}

// The method may be a script's: a failure in it is traced with its name and the keys go on.
void KeyboardSelectionSystem::select(std::string_view method, std::initializer_list<runtime::Value> args) {
    // The system is dereferenced below for the trace name, so callers must have checked it for
    // null, as update does.
    const runtime::Value fn = runtime::getField(runtime::Value(clickAndSelectSystem.get()), method);
    runtime::callSafely(fn, runtime::Args(args.begin(), args.size()),
                        clickAndSelectSystem->getShortName() + "." + std::string(method));
}

void KeyboardSelectionSystem::update(double) {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    const platform::KeyPoll* poll = game ? game->get_keyPoll() : nullptr;
    if (!clickAndSelectSystem || !poll) return;
    const bool additive = poll->isDown(platform::Keyboard::SHIFT);
    for (int key : keys) {
        if (!poll->isDown(key)) continue;
        const auto it = keyToEntityMap.find(key);
        if (it == keyToEntityMap.end()) continue;  // a key whose entity is gone
        if (released) {
            released = false;
            select("toggleSelection", {runtime::Value(it->second.get()), runtime::Value(additive)});
        }
        // Returns even when nothing was toggled, so a held key that has an entity hides the later
        // keys and the cycle key. With 1 and 2 both down and bound, only 1's entity is toggled; 2
        // needs a fresh press after both are up.
        return;
    }
    // Reached only when no key with an entity is down, so `released` is set again only once those
    // keys and the cycle key are all up.
    if (!poll->isDown(cycleKey)) {
        released = true;
    } else if (released) {
        released = false;
        select("selectNext", {runtime::Value(additive)});
    }
}

QUENDREL_DEFINE_CLASS(KeyboardSelectionSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<KeyboardSelectionSystem>& b) {
                          QUENDREL_METHOD(b, getQuickKeyForEntity);
                          b.constructor([](runtime::Args) { return runtime::make<KeyboardSelectionSystem>(); });
                      })

}  // namespace tarnwick::engine::control
