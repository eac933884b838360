/*
 * Plays the sets listed for the current scene one after another: each puts its screen entities
 * into the engine, starts its music if it names any, stays up for its duration or until the player
 * skips, and is removed again. `init` finds the sets and hooks up the input; the listeners merely
 * set `skip`, and `update` does the rest, slowing the game meanwhile. `currentSet` is the position
 * in the list, while `entities`, `currentShown` and `entitiesStarted` describe the set on show.
 * Passing the last set resumes the game.
 */
#include "engine/game/CinematicSystem.h"

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/game/Package.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/RulesSeams.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "platform/KeyCodes.h"
#include "runtime/Content.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::game {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;

QUENDREL_DEFINE_CLASS(CinematicSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<CinematicSystem>& b) {
    QUENDREL_FIELDS(b, cinematics, currentSet, currentShown, duration, isRunning, isPaused, entitiesStarted, skip,
                    firstTime);
    QUENDREL_METHODS(b, checkIfShouldStillRun, checkForSkip);
    b.constructor([](runtime::Args) { return runtime::make<CinematicSystem>(); });
})

namespace {

constexpr double kSlowFactor = 0.001;
constexpr double kSkipGuard = 0.2;  // real seconds a set is up before a skip takes effect

}  // namespace

void CinematicSystem::init() {
    System::init();
    cinematics = nullptr;
    entities.clear();
    slomo = engine->getSystem<PauseSystem>();
    musicDirector = findSystem<MusicDirector>(engine);
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    GameState* state = game ? game->get_gameState() : nullptr;
    runtime::StringMap* table = state ? state->get_cinematics() : nullptr;
    // A scene with no entry, or with one that is not an array, leaves `cinematics` null, and
    // `checkIfShouldStillRun` then keeps the system idle.
    if (const Value* sets = table ? table->map.find(game->get_currentSceneName()) : nullptr)
        cinematics = Ref<runtime::Array>(sets->as<runtime::Array>());
    for (int i = 0; cinematics && i < cinematics->length(); ++i) {
        const Value set = cinematics->get(i);
        runtime::trace::write("Cinematic set: " + runtime::toString(set));
        if (const Value music = runtime::content::get(set, "playMusic"); !music.isNull())
            clipNames.push_back(runtime::content::text(music));
    }
    if (!clipNames.empty())
        if (audio::AudioAssetManager* sounds = game->get_audioAssetManager()) sounds->loadSounds(clipNames);
    stage_ = game ? game->get_mainStage() : nullptr;
    if (!stage_) return;
    // The handler captures `this`, so the handle is kept and `removeFromEngine` uses it to take
    // the listener off again.
    keyListener_ = stage_->addEventListener(platform::events::KEY_DOWN,
                                            [this](const platform::StageEvent& e) { keyDownListener(e); });
    mouseListener_ = stage_->addEventListener(platform::events::MOUSE_DOWN,
                                              [this](const platform::StageEvent& e) { mouseDownListener(e); });
}

void CinematicSystem::removeFromEngine(ecs::core::Engine& e) {
    if (audio::AudioAssetManager* sounds = game ? game->get_audioAssetManager() : nullptr) sounds->unloadSounds(clipNames);
    System::removeFromEngine(e);
    if (stage_) {
        stage_->removeEventListener(platform::events::KEY_DOWN, keyListener_);
        stage_->removeEventListener(platform::events::MOUSE_DOWN, mouseListener_);
        stage_ = nullptr;
    }
}

void CinematicSystem::keyDownListener(const platform::StageEvent& event) {
    if (!isPaused && (event.keyCode == platform::Keyboard::SPACE || event.keyCode == platform::Keyboard::ENTER))
        skip = true;
}

void CinematicSystem::mouseDownListener(const platform::StageEvent&) {
    if (!isPaused) skip = true;
}

// `entitiesStarted` is the time in seconds the set has been up, not a count.
bool CinematicSystem::checkForSkip() { return entitiesStarted >= duration || skip; }

bool CinematicSystem::checkIfShouldStillRun() {
    return cinematics && cinematics->length() != 0 && cinematics->length() > currentSet;
}

void CinematicSystem::update(double) {
    if (isPaused) return;
    // `skip` stays set until it is acted on: a key pressed at 0.1 s takes effect once 0.2 s have
    // passed. The guard holds for the duration too, so a set of 0.1 s also stays up until then.
    skip = checkForSkip();
    if (skip && entitiesStarted >= kSkipGuard) {
        hideEntities();
        skip = false;
    }
    // Checked after the hiding, so the next set appears in this same update, and after the last
    // one nothing more is shown.
    isRunning = checkIfShouldStillRun();
    if (!isRunning) return;
    // Asked on every update of a running cinematic, so the game is slowed again if something else
    // resumes it.
    if (slomo && !slomo->isPausedOrQueuedPaused()) slomo->pause(kSlowFactor);
    if (!currentShown) currentShown = showEntities();
    if (firstTime) {
        hideHelpScreen();
        firstTime = false;
    }
    entitiesStarted += game ? game->getUnadjustedFrameTime() : 0.0;
}

// The help screen stays hidden under a cinematic, and its second child goes.
void CinematicSystem::hideHelpScreen() {
    Entity* help = engine->getEntityByName("helpScreen");
    if (!help) return;
    rendering::SpriteComponent::setVisibility(help, false);
    if (help->children().size() > 1) engine->removeEntity(help->children()[1].get(), true);
}

// Called on every update until the entities' tweeners have all finished. The entities are made on
// the first call and the clock starts with them, so this entrance counts towards the duration. A
// set without tweeners counts as shown at once.
bool CinematicSystem::showEntities() {
    if (entities.empty()) {
        createEntities();
        entitiesStarted = 0;
    }
    if (showTweeners.empty())
        for (const Ref<Entity>& e : entities)
            if (auto* t = e->get<core::TweenerComponent>()) showTweeners.push_back(t);
    for (core::TweenerComponent* t : showTweeners)
        if (!t->_finished) return false;
    showTweeners.clear();
    return true;
}

Value CinematicSystem::currentSetRecord() const { return cinematics ? cinematics->get(currentSet) : Value(); }

void CinematicSystem::createEntities() {
    const Value set = currentSetRecord();
    const Value names = runtime::content::get(set, "screenEntityNames");
    runtime::Record* defs = game ? game->get_entityDefinitions() : nullptr;
    for (int i = 0; i < runtime::content::length(names); ++i) {
        const std::string name = runtime::content::text(runtime::content::at(names, i));
        const Value def = defs ? defs->get(name) : Value();
        if (def.isNull()) {
            runtime::trace::write("WARNING: CinematicSystem: the screen entity \"" + name +
                                  "\" names no entity definition and is skipped");
            continue;
        }
        Ref<Entity> e = Entity::create(def);
        engine->addEntity(e.get());
        entities.push_back(e);
        // `game` is not null here, as `def` came from it. An entity entered as an open menu has to
        // be taken off again, which `removeEntities` does.
        game->addMenuOpen(Value(e));
    }
    const Value given = runtime::content::get(set, "duration");
    duration = given.isNumber() ? given.asNumber() : 5.0;
    const Value music = runtime::content::get(set, "playMusic");
    if (music.isNull()) return;
    if (!musicDirector) musicDirector = findSystem<MusicDirector>(engine);
    if (musicDirector) musicDirector->playTargetMusic(runtime::content::text(music));
}

void CinematicSystem::hideEntities() {
    removeEntities();
    ++currentSet;
    currentShown = false;
    // Equality makes this happen once: `currentSet` can go on rising on later updates, which must
    // not resume a pause that something else has asked for.
    if (cinematics && currentSet == cinematics->length() && slomo) slomo->resume();
}

void CinematicSystem::removeEntities() {
    for (const Ref<Entity>& e : entities) {
        if (game) game->removeMenuOpen(Value(e));
        // An entity may already have left the engine by another way; the reference held in
        // `entities` keeps it readable for this test.
        if (e->alive) engine->removeEntity(e.get(), true);
    }
    entities.clear();
    showTweeners.clear();
}

}  // namespace tarnwick::engine::game
