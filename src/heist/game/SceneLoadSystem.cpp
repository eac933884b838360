/*
 * Carries out scene exits as a small state machine stored in each SceneLoadComponent: start the
 * fade, count it down, then save and queue the scene. The system itself holds what the exits
 * share, namely the fader entity and the list of pending scenes. Loading is left to switchScene,
 * which runs from the engine's updateComplete signal, so no scene is switched while the node loop
 * is still running.
 */
#include "heist/game/SceneLoadSystem.h"

#include "ecs/core/Engine.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "heist/components/Conversions.h"
#include "heist/game/Package.h"
#include "heist/game/SaveServices.h"
#include "runtime/Reflect.h"

namespace vesker::game {

using ecs::core::Entity;
using runtime::Value;
using tarnwick::engine::core::TweenerComponent;

QUENDREL_DEFINE_NODE(SceneLoadNode, sceneLoad)

QUENDREL_DEFINE_CLASS(SceneLoadComponent, &Component::staticClass(), [](runtime::ClassBuilder<SceneLoadComponent>& b) {
    VESKER_FIELDS_AS(b, components::TextOrNull, scene);
    VESKER_FIELDS_AS(b, components::Truth, initiated, fadeComplete);
    QUENDREL_FIELDS(b, fadeProgress);
    b.constructor(tarnwick::engine::componentConstructor<SceneLoadComponent>());
})

QUENDREL_DEFINE_CLASS(SceneLoadSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SceneLoadSystem>& b) {
                          QUENDREL_FIELDS(b, fader);
                          b.constructor([](runtime::Args) { return runtime::make<SceneLoadSystem>(); });
                      })

std::string SceneLoadComponent::toString() const { return "SceneLoadComponent: " + components::printed(scene); }

void SceneLoadSystem::init() {
    ListIteratingSystemOf::init();
    goonManager = &requireSystem<CrewSaving>();
    saveSystem = &requireSystem<SaveFileWriting>();
}

// Drops a switch that is still queued, so the signal cannot call a removed system. The fader is
// taken out of the engine only if it was added, which a scene without a started fade never does.
void SceneLoadSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    e.updateComplete.remove<&SceneLoadSystem::switchScene>(this);
    pendingScenes_.clear();
    goonManager = nullptr;
    saveSystem = nullptr;
    if (fader && fader->alive) e.removeEntity(fader.get());
    fader = nullptr;
}

void SceneLoadSystem::update(double time) {
    if (!fader) makeFader();
    ListIteratingSystemOf::update(time);
}

// Not yet in the engine: the first fading frame adds it.
void SceneLoadSystem::makeFader() {
    runtime::Record* definitions = game->get_entityDefinitions();
    fader = Entity::create(definitions ? definitions->get("megaUIBlackout") : Value());
}

// Advances an exit by at most one state per frame. With frames of 0.25 s, one frame starts the
// fade, four count it down and a sixth saves and queues the scene.
void SceneLoadSystem::updateNode(SceneLoadNode* node, double time) {
    SceneLoadComponent& exit = *node->sceneLoad;
    if (!exit.enabled()) return;
    if (!exit.initiated) {
        initiateFadeout(node, time);
    } else if (!exit.fadeComplete) {
        fadeout(node, time);
    } else {
        // The crew goes first, because its records must be with the save system before the file is
        // written.
        goonManager->saveAllGoons();
        saveSystem->writeSaveDataToFile();
        pendingScenes_.push_back(exit.scene);
        engine->updateComplete.addOnce<&SceneLoadSystem::switchScene>(this);
        exit.set_enabled(false);  // acted on once
    }
}

void SceneLoadSystem::initiateFadeout(SceneLoadNode* node, double time) {
    SceneLoadComponent& exit = *node->sceneLoad;
    exit.initiated = true;
    exit.fadeProgress = 1.0;
    auto* tween = fader->get<TweenerComponent>();
    if (!tween) {
        auto made = tarnwick::engine::Component::create<TweenerComponent>();
        fader->add(made);
        tween = made.get();
    }
    tween->set_values(Value(runtime::newArray({Value(0), Value(1)})));
    tween->set_component("SpriteComponent");
    tween->field = "alpha";
    tween->repeat = false;
    // Shorter than the full second by the starting frame: a frame of 0.05 s gives 0.95 s.
    tween->duration = exit.fadeProgress - time;
    tween->reset();
    // Makes the fader transparent before its tween has run, also when an earlier exit already
    // darkened it.
    if (auto* sprite = fader->get<tarnwick::engine::rendering::SpriteComponent>()) sprite->set_alpha(0);
}

void SceneLoadSystem::fadeout(SceneLoadNode* node, double time) {
    SceneLoadComponent& exit = *node->sceneLoad;
    if (!fader->alive) engine->addEntity(fader.get());
    // Taking the smaller value stops the countdown at exactly 0: with 0.1 s left, a frame of 0.25
    // s subtracts 0.1.
    exit.fadeProgress -= std::min(time, exit.fadeProgress);
    if (exit.fadeProgress <= 0) exit.fadeComplete = true;
}

// The list is swapped into a local one, so removeFromEngine can clear the member during a load
// without disturbing the loop. The payload is read before the first load for the same reason: it
// belongs to the scene being left.
void SceneLoadSystem::switchScene() {
    std::vector<std::string> scenes;
    scenes.swap(pendingScenes_);
    const Value payload = game->get_scenePayload();
    for (const std::string& scene : scenes) game->loadScene(scene, payload);
}

}  // namespace vesker::game
