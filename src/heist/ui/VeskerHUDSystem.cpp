// Sections: registration; helpers; init and removal; elements; the frame; controls; layout.
// The results, the getaway and the ways out are in VeskerHUDResults.cpp.
#include "heist/ui/VeskerHUDSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ecs/core/Engine.h"
#include "ecs/core/NodeList.h"
#include "engine/ai/AISystem.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/CinematicSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/kit/Kit.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteAnimation.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "engine/services/SaveFile.h"
#include "engine/services/SaveStore.h"
#include "heist/components/CarComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/UnlockComponents.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/game/GameStats.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/progression/StoreSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/ui/Analytics.h"
#include "heist/ui/Package.h"
#include "heist/ui/Parts.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "heist/ui/VeskerHUDShared.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/KeyCodes.h"
#include "platform/StageEvent.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "util/MathUtils.h"

namespace vesker::ui {

// The walks below depend on these lists: looter nodes give the crew on their feet, body nodes the
// crew lying down, and character nodes feed characterTotal.
QUENDREL_DEFINE_NODE(LooterHUDNode, inventory, teamComponent)
QUENDREL_DEFINE_NODE(CharacterNode, follower, teamComponent)
QUENDREL_DEFINE_NODE(BodyNode, body, team)

QUENDREL_DEFINE_CLASS(
    VeskerHUDSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<VeskerHUDSystem>& b) {
        QUENDREL_FIELDS(b, ais, cameraControlSystem, save, getaway, goonCount, characterTotal, hudBase,
                        lootCounter, lootCounterText, lootCounterTransform, pauseIndicator,
                        pauseIndicatorSprite, pauseIndicatorTransform, pauseButton, pauseButtonSprite,
                        pauseButtonTransform, policeCountdown, policeCountdownText, policeCountdownTransform,
                        hireButton, storeButton, gameOver, gameOverText, gameOverTransform, success,
                        successText, successTransform, lootStats, lootStatsText, lootStatsTransform,
                        resultsBg, resultsBgTransform);
        QUENDREL_FIELDS(b, bodyCount, bodyCountText, bodyCountTransform, penalty, penaltyText,
                        penaltyTransform, finalLoot, finalLootText, finalLootTransform, backToHideoutButton,
                        backToHideoutButtonTransform, toMapButton, toMapButtonTransform, resetButton,
                        resetButtonTransform, pauseSystem, alarmSystem, helpScreen, loading, loadingTransform,
                        ready, readyTransform, newUnlocks, unlockElements, areyousure, levelPlayTime,
                        getAwayVehicle, helpShowing, allowPauseToggling, wasPausedBeforeMenu, min, sec,
                        firstFrame, previousCurrentLoot, currentLoot, visualLoot, backToHideoutIsContinue);
        QUENDREL_METHODS(b, createReadyText, createHireButton, createStoreButton, createLoadingText,
                         createLootCounter, createPauseIndicator, createPauseButton, createPoliceCountdown,
                         readyClicked, pauseClicked, resetClicked, quitClicked, helpClicked,
                         fullscreenClicked, hireClicked, storeClicked, paused, resumed, hideLayers,
                         showLayers, stageResize, setupGameOver, setupLevelPassed, toMap, removeUnlocks,
                         removeHireButton, removeReadyText);
        QUENDREL_METHODS(b, createSuccessText, createGameOverText, createLootStatsText, createBodyCountText,
                         createPenaltyText, createFinalLootText, createResultsBg, createUnlocks,
                         createBackToHideoutButton, createResetHeistButton, toHideout);
        QUENDREL_METHODS(b, removeLoadingText, removeLootCounter, removePauseIndicator, removePauseButton,
                         removePoliceCountDown, removeGameOver, removeSucces, removeBodyCount,
                         removeResultsBg, removeLootStatsText, removePenalty, removeFinalLoot,
                         removeBackToHideoutButton, removeResetButton);
        b.constructor([](runtime::Args) { return runtime::make<VeskerHUDSystem>(); });
    })

// ---- helpers -------------------------------------------------------------------------------

namespace {

// Pads the seconds of the countdown: 5 becomes "05", 42 stays "42". A longer number is not cut.
std::string twoDigits(int n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Pairs a component class with its data, in the form a definition's component list takes.
Value componentEntry(const runtime::Class& c, Value d) {
    auto r = runtime::newRecord();
    r->set("c", Value(runtime::ClassValue::of(c)));
    r->set("d", std::move(d));
    return Value(r);
}

// A null sprite is accepted, since an element that was not found leaves its sprite pointer null.
void setVisible(te::rendering::SpriteComponent* sprite, bool visible) {
    if (sprite) sprite->set_visible(visible);
}

te::rendering::SpriteComponent* spriteOfEntity(Entity* e) {
    return e ? e->get<te::rendering::SpriteComponent>() : nullptr;
}

}  // namespace

// Builds the definition from the inside out: font, text, then the component list with an empty
// transform. A scale, tint or line height that was not given is left out instead of written as
// zero, so the font's own value holds. The transform is part of the contract, as createResultsText
// uses it without a test.
Value hud::textDefinition(const std::string& shown, const TextLook& look) {
    auto font = runtime::newRecord();
    font->set("layer", Value(te::rendering::layers::LAYER_UI));
    font->set("sheet", Value(std::string("ui_fontGreasyStroke")));
    if (look.scale) font->set("scale", Value(*look.scale));
    if (look.tint) font->set("tint", Value(*look.tint));
    auto text = runtime::newRecord();
    text->set("text", Value(shown));
    text->set("align", Value(static_cast<int>(te::rendering::TextAlign::center)));
    text->set("spacing", Value(look.spacing));
    if (look.lineHeight != 0) text->set("lineHeight", Value(look.lineHeight));
    text->set("fontDefinition", Value(font));
    auto record = runtime::newRecord();
    record->set("components",
                Value(runtime::newArray(
                    {componentEntry(te::core::TransformComponent::staticClass(), Value(runtime::newRecord())),
                     componentEntry(te::rendering::PixelTextComponent::staticClass(), Value(text))})));
    return Value(record);
}

// Without a level the answer is no, so the HUD then behaves as in a heist, failure check included.
bool VeskerHUDSystem::inHideout() const {
    const systems::ProgressLevel* level = systems::progressLevelOf(game);
    return level && level->isHideout();
}

// With no current scene the event still goes out, under an empty scene name.
void VeskerHUDSystem::track(const std::string& label, int value) const {
    runtime::Object* scene = game->get_currentSceneObject();
    Analytics::trackEvent("play", scene ? scene->getClass()->name() : std::string(), label, value);
}

void VeskerHUDSystem::trackBodyCounts() const {
    track("bodyCount", game->get_killedAmount());
    track("bodyCountAccidental", game->get_accidentalAmount());
}

// Turns anything that is not an object into a null value, so that callers need the one isNull test
// before Entity::create.
Value VeskerHUDSystem::definition(const char* name) const {
    Value d = systems::definitionOf(game, Value(std::string(name)));
    if (!d.isObject())
        game->firstReport("WARNING: VeskerHUDSystem: no entity definition \"" + std::string(name) + "\"");
    return d.isObject() ? d : Value();
}

Entity* VeskerHUDSystem::named(const char* name) const {
    Entity* e = engine->getEntityByName(name);
    if (!e)
        game->firstReport("WARNING: VeskerHUDSystem: no entity named \"" + std::string(name) + "\" in the engine");
    return e;
}

// A null entity returns without a report, because named() has already traced it; only an entity
// lacking the component is reported here. With secondary set, the same handler also answers the
// secondary click.
void VeskerHUDSystem::setClick(Entity* entity, const char* element, void (VeskerHUDSystem::*handler)(Entity*),
                               bool secondary) {
    auto* clickable = entity ? entity->get<ClickableComponent>() : nullptr;
    if (!clickable) {
        if (entity)
            game->firstReport("WARNING: VeskerHUDSystem: no ClickableComponent on \"" + std::string(element) + "\"");
        return;
    }
    // The closure keeps a raw pointer to this system. Removal replaces alive_, which expires this
    // weak pointer, and a click arriving later then does nothing.
    std::weak_ptr<int> alive = alive_;
    Value callback(runtime::newFunction([this, alive, handler](runtime::Args a) {
        if (!alive.expired()) (this->*handler)(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
    clickable->callback = callback;
    if (secondary) clickable->secondaryCallback = callback;
}

// Takes the entity out of the engine but keeps the reference. The leave question relies on that:
// it is removed on an answer and added again the next time.
void VeskerHUDSystem::removeElement(EntityRef& entity) {
    if (entity && entity->alive) engine->removeEntity(entity.get());
}

// The part pointers lead into the entity, so they are cleared in the same step that drops the
// reference. An empty reference is accepted, which lets the remove methods run in any state and
// more than once.
template <class... Parts>
void VeskerHUDSystem::removeAndClear(EntityRef& entity, Parts*&... parts) {
    removeElement(entity);
    entity = nullptr;
    ((parts = nullptr), ...);
}

// A button's click goes before the button leaves, so a late click reaches nothing.
void VeskerHUDSystem::removeButton(EntityRef& button, Transform*& transform) {
    if (button && button->alive)
        if (auto* c = button->get<ClickableComponent>()) c->callback = Value();
    removeAndClear(button, transform);
}

// ---- init and removal ----------------------------------------------------------------------

VeskerHUDSystem::VeskerHUDSystem()
    : newUnlocks(runtime::newArray()),
      unlockElements(runtime::newArray()),
      levelReset(std::make_unique<ecs::signals::Signal0>()),
      goToHideout(std::make_unique<ecs::signals::Signal0>()),
      goToMap(std::make_unique<ecs::signals::Signal0>()),
      getAwayEvent(std::make_unique<ecs::signals::Signal0>()) {}

// The order matters: the listeners on the pause system are in place before the closing pause, the
// HUD's base is in the engine before its elements are looked up by name, and the elements exist
// before stageResize places them. The level then waits at the slow factor for the ready prompt.
void VeskerHUDSystem::init() {
    System::init();
    // The hideout's map brings its two buttons after the systems start; update takes them up
    // then, and names a button that never comes.
    if (inHideout() && engine->getEntityByName("hideoutHire")) createHireButton();
    if (inHideout() && engine->getEntityByName("hideoutStore")) createStoreButton();
    if ((ais = engine->getSystem<te::ai::AISystem>())) {
        // The results screens fire these two triggers, so both are registered before a heist can
        // end.
        ais->registerTriggerHandler("win");
        ais->registerTriggerHandler("fail");
    }
    if ((pauseSystem = engine->getSystem<te::game::PauseSystem>())) {
        pauseSystem->paused.add<&VeskerHUDSystem::paused>(this);
        pauseSystem->resumed.add<&VeskerHUDSystem::resumed>(this);
    }
    save = engine->getSystem<systems::SaveSystem>();
    alarmSystem = engine->getSystem<systems::AlarmSystem>();
    looterNodes = engine->getNodeList(LooterHUDNode::nodeClass());
    bodyNodes = engine->getNodeList(BodyNode::nodeClass());
    characterNodes = engine->getNodeList(CharacterNode::nodeClass());
    // Characters already in the list are counted by hand, and the listener is added afterwards for
    // those still to come, so each is counted once.
    for (ecs::core::Node* n = characterNodes->head; n; n = n->next) characterNodeAdded(n);
    characterNodes->nodeAdded.add<&VeskerHUDSystem::characterNodeAdded>(this);
    characterNodes->nodeRemoved.add<&VeskerHUDSystem::characterNodeRemoved>(this);
    keyListeners_.listen(
        game, [this](const platform::StageEvent& e) { keyDownListener(e); },
        [this](const platform::StageEvent& e) { keyUpListener(e); });
    // Created and wired here but not added to the engine; askBeforeLeaving adds it when the
    // question comes up.
    if (Value d = definition("areyousure"); !d.isNull()) areyousure = Entity::create(d);
    wireAreYouSure();
    if (auto* resized = game->get_stageResized())
        resized->add<&VeskerHUDSystem::stageResize>(this);
    if (Value d = definition("veskerHUD"); !d.isNull()) {
        hudBase = Entity::create(d);
        engine->addEntity(hudBase.get());
    }
    // These lookups search the engine by name, which is why the base entity has been added first.
    // A missing element is traced and its pointers stay null, and the later code tests for that.
    helpScreen = EntityRef(named("helpScreen"));
    createLootCounter();
    createPauseIndicator();
    createPauseButton();
    createReadyText();
    te::GameState* state = game->get_gameState();
    if (state && state->get_isDemo() && state->get_demoIndex() == 0) {
        if (Value d = definition("quendrelOverlayLogo"); !d.isNull()) {
            EntityRef logo = Entity::create(d);
            auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
            te::rendering::CameraComponent* screen = cameras ? cameras->screen.get() : nullptr;
            // Two thirds of the way across and down the screen: on a virtual screen of 1200 by 900
            // the logo lands at 800, 600.
            if (auto* t = logo->get<Transform>(); t && screen)
                t->positionFromValues(screen->get_virtualWidth() / 1.5, screen->get_virtualHeight() / 1.5);
            engine->addEntity(logo.get());
        }
    }
    // The pause button stays hidden while the ready prompt is up; acceptReadyPrompt shows it.
    if (pauseButtonSprite && pauseButtonSprite->get_visible()) pauseButtonSprite->set_visible(false);
    stageResize(game->get_w(), game->get_h());
    if (pauseSystem) pauseSystem->pause(READY_SLOW_FACTOR);
    cameraControlSystem = engine->getSystem<te::control::CameraControlSystem>();
    track("begin");
}

// Gives the dialog's two children their clicks. A child that is missing or cannot be clicked is
// reported, and the other is still wired.
void VeskerHUDSystem::wireAreYouSure() {
    if (!areyousure) return;
    std::weak_ptr<int> alive = alive_;
    auto answer = [&](const char* tag, auto act) {
        std::vector<Entity*> children = areyousure->getChildEntitiesByTag(std::string(tag));
        auto* clickable = children.empty() ? nullptr : children.front()->get<ClickableComponent>();
        if (!clickable) {
            game->firstReport("WARNING: VeskerHUDSystem: no \"" + std::string(tag) +
                      "\" child with a ClickableComponent in \"areyousure\"");
            return;
        }
        // The action is copied into the closure, since the click comes long after this method and
        // its locals are gone.
        clickable->callback = Value(runtime::newFunction([alive, act](runtime::Args) {
            if (!alive.expired()) act();
            return Value();
        }));
    };
    // Confirming takes getawayClicked past the question and through the getaway; the dialog leaves
    // afterwards.
    answer("yes", [this] {
        getawayClicked(nullptr, true);
        removeElement(areyousure);
    });
    answer("no", [this] {
        removeElement(areyousure);
        if (pauseSystem) pauseSystem->resume();
    });
}

// Undoes init. Outside listeners go first, so that nothing calls in while the elements are being
// taken down, and the signals go last.
void VeskerHUDSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    // A fresh token expires the weak pointers held by the click closures, which still carry a
    // pointer to this system.
    alive_ = std::make_shared<int>(0);
    if (auto* resized = game->get_stageResized())
        resized->remove<&VeskerHUDSystem::stageResize>(this);
    keyListeners_.removeAll(game);
    // Asked for again instead of using the stored pointer, because the pause system may have left
    // the engine earlier; then there is nothing to unsubscribe from.
    if ((pauseSystem = e.getSystem<te::game::PauseSystem>())) {
        pauseSystem->paused.remove<&VeskerHUDSystem::paused>(this);
        pauseSystem->resumed.remove<&VeskerHUDSystem::resumed>(this);
    }
    pauseSystem = nullptr;
    save = nullptr;
    if (characterNodes) {
        characterNodes->nodeAdded.remove<&VeskerHUDSystem::characterNodeAdded>(this);
        characterNodes->nodeRemoved.remove<&VeskerHUDSystem::characterNodeRemoved>(this);
    }
    characterNodes = nullptr;
    // A level left while paused never heard `resumed`: its bars would cover every later scene.
    if (holdsBlackBars) game->removeBlackBars();
    holdsBlackBars = false;
    if (hudBase && hudBase->alive) e.removeEntity(hudBase.get());
    removeLootCounter();
    removeBarAndResults();
    removeLoadingText();
    removeReadyText();
    removeBackToHideoutButton();
    removeResetButton();
    // Must come before unlockElements is dropped, as it walks that list to take the shown elements
    // out.
    removeUnlocks();
    newUnlocks = nullptr;
    unlockElements = nullptr;
    // Listeners are cut off and the signals destroyed. The places that dispatch them test for null
    // first.
    for (auto* signal : {&levelReset, &goToHideout, &goToMap, &getAwayEvent}) {
        if (*signal) (*signal)->removeAll();
        signal->reset();
    }
}

// Shared by the removal and by the ways out of the level. It has an effect beyond the screen,
// because removing the body count resets the game's counters.
void VeskerHUDSystem::removeBarAndResults() {
    removePauseIndicator();
    removePauseButton();
    removePoliceCountDown();
    removeGameOver();
    removeBodyCount();
    removeResultsBg();
    removeLootStatsText();
}

// Counts the characters outside the crew; one with no team at all is counted too.
void VeskerHUDSystem::characterNodeAdded(ecs::core::Node* node) {
    if (!isCrew(static_cast<CharacterNode*>(node)->teamComponent)) ++characterTotal;
}

// characterTotal is a count of arrivals, so a character leaving does not lower it.
void VeskerHUDSystem::characterNodeRemoved(ecs::core::Node*) {}

// ---- elements ------------------------------------------------------------------------------

void VeskerHUDSystem::createReadyText() {
    if (ready) return;
    Value d = definition("ready");
    if (d.isNull()) return;
    ready = Entity::create(d);
    readyTransform = ready->get<Transform>();
    setClick(ready.get(), "ready", &VeskerHUDSystem::readyClicked);
    engine->addEntity(ready.get());
}

void VeskerHUDSystem::createHireButton() {
    // The button belongs to the hideout's map and is only looked up here, not created. While the
    // lookup fails the reference stays empty, and update tries again on its next frame.
    if (hireButton) return;
    hireButton = EntityRef(named("hideoutHire"));
    setClick(hireButton.get(), "hideoutHire", &VeskerHUDSystem::hireClicked, true);
}

void VeskerHUDSystem::createStoreButton() {
    if (storeButton) return;
    storeButton = EntityRef(named("hideoutStore"));
    setClick(storeButton.get(), "hideoutStore", &VeskerHUDSystem::storeClicked, true);
}

void VeskerHUDSystem::createLoadingText() {
    // Several ways out ask for this text, and the guard keeps it to one entity.
    if (loading) return;
    Value d = definition("loading");
    if (d.isNull()) return;
    loading = Entity::create(d);
    loadingTransform = loading->get<Transform>();
    engine->addEntity(loading.get());
}

void VeskerHUDSystem::createLootCounter() {
    lootCounter = EntityRef(named("lootCounter"));
    lootCounterText = lootCounter ? lootCounter->get<Text>() : nullptr;
    lootCounterTransform = lootCounter ? lootCounter->get<Transform>() : nullptr;
}

void VeskerHUDSystem::createPauseIndicator() {
    pauseIndicator = EntityRef(named("pauseIndicator"));
    pauseIndicatorSprite = spriteOfEntity(pauseIndicator.get());
    pauseIndicatorTransform = pauseIndicator ? pauseIndicator->get<Transform>() : nullptr;
}

void VeskerHUDSystem::createPauseButton() {
    pauseButton = EntityRef(named("pauseButton"));
    pauseButtonSprite = spriteOfEntity(pauseButton.get());
    pauseButtonTransform = pauseButton ? pauseButton->get<Transform>() : nullptr;
    setClick(pauseButton.get(), "pauseButton", &VeskerHUDSystem::pauseClicked);
}

void VeskerHUDSystem::createPoliceCountdown() {
    track("policeCountdown");
    // Starts with no words at two thirds of the font's size; updateCountdown writes the time into
    // it in the same call that creates it.
    policeCountdown = Entity::create(hud::textDefinition({}, {-3, 0, 0.6666666666666666, std::nullopt}));
    policeCountdownText = policeCountdown->get<Text>();
    policeCountdownTransform = policeCountdown->get<Transform>();
    engine->addEntity(policeCountdown.get());
}

void VeskerHUDSystem::removeUnlocks() {
    // The list is null once the system has been removed.
    if (!unlockElements) return;
    for (const Value& v : unlockElements->items)
        if (auto* e = v.as<Entity>(); e && e->alive) engine->removeEntity(e);
    unlockElements->items.clear();
}

void VeskerHUDSystem::removeHireButton() {
    // With the reference cleared, update would look the button up again, except that it stops
    // doing so once the getaway has begun.
    removeElement(hireButton);
    if (auto* c = hireButton ? hireButton->get<ClickableComponent>() : nullptr) c->callback = Value();
    hireButton = nullptr;
}

void VeskerHUDSystem::removeReadyText() { removeButton(ready, readyTransform); }

void VeskerHUDSystem::removeLoadingText() { removeAndClear(loading, loadingTransform); }

void VeskerHUDSystem::removeLootCounter() {
    removeAndClear(lootCounter, lootCounterText, lootCounterTransform);
}

void VeskerHUDSystem::removePauseIndicator() {
    removeAndClear(pauseIndicator, pauseIndicatorSprite, pauseIndicatorTransform);
}

void VeskerHUDSystem::removePauseButton() {
    removeAndClear(pauseButton, pauseButtonSprite, pauseButtonTransform);
}

// Clears the reference as well, so updateCountdown would create a new text if the police were
// called but had not yet spawned.
void VeskerHUDSystem::removePoliceCountDown() {
    removeAndClear(policeCountdown, policeCountdownText, policeCountdownTransform);
}

void VeskerHUDSystem::removeGameOver() { removeAndClear(gameOver, gameOverText, gameOverTransform); }

void VeskerHUDSystem::removeSucces() { removeAndClear(success, successText, successTransform); }

void VeskerHUDSystem::removeBodyCount() {
    // The counters are reset even when no body count was on the screen, so the texts and the
    // tracking have to read them earlier.
    removeAndClear(bodyCount, bodyCountText, bodyCountTransform);
    game->resetBodyCounts();
}

void VeskerHUDSystem::removeResultsBg() { removeAndClear(resultsBg, resultsBgTransform); }

void VeskerHUDSystem::removeLootStatsText() { removeAndClear(lootStats, lootStatsText, lootStatsTransform); }

void VeskerHUDSystem::removePenalty() { removeAndClear(penalty, penaltyText, penaltyTransform); }

void VeskerHUDSystem::removeFinalLoot() { removeAndClear(finalLoot, finalLootText, finalLootTransform); }

// Both fields go: the layout guards on the entity, so a kept entity with a cleared transform
// would have a later resize write through a null transform.
void VeskerHUDSystem::removeBackToHideoutButton() {
    removeButton(backToHideoutButton, backToHideoutButtonTransform);
}

void VeskerHUDSystem::removeResetButton() { removeButton(resetButton, resetButtonTransform); }

// ---- the frame -----------------------------------------------------------------------------

void VeskerHUDSystem::update(double time) {
    // After a failed heist nothing here runs any more: no recount, no second failure and no more
    // play time.
    if (gameOver) return;
    // The first frame only wires the skip buttons. The map's entities arrive after the systems
    // start, and a check made too early could find no crew or car and end the heist at once.
    if (firstFrame) {
        firstFrame = false;
        wireSkipToMap();
        return;
    }
    // secureLoot fills currentLoot and reports who and what is left; the failure check uses that
    // report, and the save and the counter below use the loot.
    const Secured secured = secureLoot();
    if (failureCheck(secured)) return;
    // The save is told only when the amount changes, not on each frame.
    if (currentLoot != previousCurrentLoot && save) {
        previousCurrentLoot = currentLoot;
        save->set_currentLevelLoot(currentLoot);
    }
    rollCounter();
    // In the hideout the counter shows the player's whole savings; in a level it shows the rolling
    // figure, which trails the secured loot.
    if (lootCounterText && save)
        lootCounterText->set_text("$" + std::to_string(inHideout() ? save->get_totalLoot() : visualLoot));
    if (getaway && lootCounter && lootCounter->alive) engine->removeEntity(lootCounter.get());
    // The entity goes but the reference is kept, so updateCountdown does not create another text
    // while it waits for the police to spawn.
    if (alarmSystem && alarmSystem->timeRemaining <= 0 && policeCountdown && policeCountdown->alive)
        engine->removeEntity(policeCountdown.get());
    updateCountdown(time);
    // The hideout's getaway takes its two buttons away for good: the city map opens next.
    if (inHideout() && !getaway) {
        if (!hireButton) createHireButton();
        if (!storeButton) createStoreButton();
    }
    // Adds the unadjusted frame time and not the time passed in. The sum is what a successful
    // heist records with its result.
    levelPlayTime += game->getUnadjustedFrameTime();
}

void VeskerHUDSystem::wireSkipToMap() {
    // Walks a copy of the engine's list, and one entity without the component does not keep the
    // others from being wired.
    for (Entity* e : std::vector<Entity*>(engine->getEntitiesByTag("skipToMap"))) {
        auto* clickable = e->get<ClickableComponent>();
        if (!clickable) {
            game->firstReport("WARNING: VeskerHUDSystem: an entity tagged \"skipToMap\" has no ClickableComponent");
            continue;
        }
        std::weak_ptr<int> alive = alive_;
        clickable->callback = Value(runtime::newFunction([this, alive, clickable](runtime::Args) {
            const Value self = clickable->callback;  // keeps this closure until it returns
            clickable->callback = Value();           // fires once
            if (alive.expired()) return Value();
            markTutorialPlayed();
            toMap();
            return Value();
        }));
    }
}

// A player who skips the tutorial has done with it: Continue and Load start at the hideout
// from now on, as after the tutorial's last heist.
void VeskerHUDSystem::markTutorialPlayed() {
    te::SaveStore* current = game->get_currentSave();
    // Written only if it is not set yet, so skipping again leaves the save untouched.
    if (current && !sf::read(current, &sf::SaveRecord::playedTutorial))
        sf::set(*current, &sf::SaveRecord::playedTutorial, Value(true));
}

// The loot secured in the cars (VehicleSystem::securedLoot says what a car secures). Loot
// outside the cars does not count.
VeskerHUDSystem::Secured VeskerHUDSystem::secureLoot() {
    // Recounts from zero each time, so loot taken back out of a car lowers the sum; two cars
    // securing 300 and 200 give 500. The crew counts as present if a member is on the looter list,
    // lies as a body with a living character, or sits in a car. The bodies are searched only when
    // no looter was found.
    Secured s;
    currentLoot = 0;
    forEach<LooterHUDNode>(looterNodes,
                           [&](LooterHUDNode& n) { s.crew = s.crew || isCrew(n.teamComponent); });
    if (!s.crew)
        forEach<BodyNode>(
            bodyNodes, [&](BodyNode& n) { s.crew = s.crew || (isCrew(n.team) && n.body->aliveCharacter); });
    forEachCar(*engine, [&](systems::VehicleNode& car) {
        s.car = true;
        const auto secured = systems::VehicleSystem::securedLoot(car, kCrewTeam);
        s.crew = s.crew || secured.crewAboard;
        currentLoot += secured.loot;
    });
    return s;
}

bool VeskerHUDSystem::failureCheck(const Secured& secured) {
    // Crew and car together mean the heist goes on. A car without crew is game over with the
    // default text. No car is game over with its own text, whether or not crew remain, and any
    // crew on the looter list can then no longer be selected or given orders.
    if ((secured.crew && secured.car) || getaway || inHideout()) return false;
    if (secured.car) {
        setupGameOver();
        return true;
    }
    forEach<LooterHUDNode>(looterNodes, [](LooterHUDNode& n) {
        if (!isCrew(n.teamComponent)) return;
        n.entity->remove<control::UserCommandComponent>();
        n.entity->remove<te::control::SelectableComponent>();
    });
    setupGameOver("No more getaway cars");
    return true;
}

// Climbs by 5 % of the target a frame, at least $1 so that a target below $10 is reached
// (5 % of it would round to no step), and drops at once.
void VeskerHUDSystem::rollCounter() {
    if (visualLoot > currentLoot) {
        visualLoot = currentLoot;
        return;
    }
    // With a target of 30 the step is 1.5, and rounding gives 2, then 4, and so on. With 1000 it
    // is 50, so the climb from 0 takes 20 frames. The smaller of the two values is taken, so the
    // counter cannot pass the target.
    const double step = std::max(1.0, currentLoot * 0.05);
    visualLoot = static_cast<int>(std::floor(std::min<double>(currentLoot, visualLoot + step) + 0.5));
}

void VeskerHUDSystem::updateCountdown(double time) {
    // A frame with no time passing leaves the text as it is, and a getaway or an alarm without a
    // police call never brings it up.
    if (getaway || !alarmSystem || !alarmSystem->policeCalled || time <= 0) return;
    if (alarmSystem->policeSpawned) {
        if (policeCountdown) removePoliceCountDown();
        return;
    }
    // A new text has no position, so the layout runs once right after its creation.
    if (!policeCountdown) {
        createPoliceCountdown();
        stageResize(game->get_w(), game->get_h());
    }
    // The fraction is cut off: 125.9 seconds give 2 minutes and 125 - 120 = 5 seconds, shown as
    // "2:05".
    min = static_cast<int>(alarmSystem->timeRemaining / 60);
    sec = static_cast<int>(alarmSystem->timeRemaining) - min * 60;
    if (policeCountdownText)
        policeCountdownText->set_text("cops arriving in " + std::to_string(min) + ":" + twoDigits(sec) + "!");
}

// ---- controls ------------------------------------------------------------------------------

void VeskerHUDSystem::keyDownListener(const platform::StageEvent& event) {
    if (!game->get_hasFocus()) return;
    // While the ready prompt waits, a key press accepts it, except Escape, which is left to the
    // pause menu. The return keeps the same press from also toggling the pause.
    if (ready && !firstFrame && !allowPauseToggling) {
        if (event.keyCode != platform::Keyboard::ESCAPE) readyClicked(nullptr);
        return;
    }
    if (allowPauseToggling && event.keyCode == platform::Keyboard::SPACE && pauseSystem) {
        // Disarmed until Space is released, so holding the key down toggles once. The press is
        // used up even when an open menu or the help picture keeps the pause from changing.
        allowPauseToggling = false;
        if (!game->get_menuShowing() && !helpShowing) pauseSystem->toggle();
    }
}

void VeskerHUDSystem::keyUpListener(const platform::StageEvent& event) {
    // Arms the key again, but not while the ready prompt is up, where allowPauseToggling being
    // false marks a prompt still to be accepted.
    if (!ready && event.keyCode == platform::Keyboard::SPACE) allowPauseToggling = true;
}

void VeskerHUDSystem::readyClicked(Entity*) {
    auto* cinematic = engine->getSystem<te::game::CinematicSystem>();
    auto* menu = engine->getSystem<VeskerEscMenuSystem>();
    if ((cinematic && cinematic->isRunning) || (menu && menu->isShowing)) return;
    // Must be set before resume(). The resumed handler takes a prompt with this flag still false
    // as a resume from elsewhere, and would track and accept it a second time.
    allowPauseToggling = true;
    track("readyClicked");
    if (pauseSystem) pauseSystem->resume();
    acceptReadyPrompt();
}

// What every way of accepting the prompt does after its own first steps.
void VeskerHUDSystem::acceptReadyPrompt() {
    // The prompt goes first, since a set ready reference is what the key handlers and resumed read
    // as still waiting.
    removeReadyText();
    if (pauseButton) setVisible(pauseButtonSprite, true);
    showLayers();
    hideHelpScreen();
    // The edge scroll is tied to full screen; in a window it is left as it is.
    if (game->get_isFullscreen()) setEdgeScroll(true);
}

// The hint's characters are laid out by the text system on its next update, which shows them
// again; so its text is disabled too (the help button shows the picture alone).
void VeskerHUDSystem::hideHelpScreen() {
    if (helpScreen) {
        setVisible(spriteOfEntity(helpScreen.get()), false);
        te::rendering::SpriteComponent::setVisibility(helpScreen.get(), false);
        for (const auto& child : helpScreen->children())
            if (auto* hint = child->get<te::rendering::PixelTextComponent>()) hint->set_enabled(false);
    }
    // The backdrop must stop taking clicks along with the picture, or it would go on catching
    // those meant for the level.
    helpTakesClicks(false);
    helpShowing = false;
}

// Shown by the help button over a frozen heist, the picture is a screen of its own: a click
// beside it must not reach the level below (select, order or pause there).
void VeskerHUDSystem::helpTakesClicks(bool on) {
    // Without a help screen the list is empty and nothing happens. Backdrops already in the wanted
    // state are left untouched.
    const std::vector<Entity*> backdrops =
        helpScreen ? helpScreen->getChildEntitiesByTag(std::string("helpBackdrop")) : std::vector<Entity*>{};
    for (Entity* backdrop : backdrops)
        if (auto* clickable = backdrop->get<ClickableComponent>(); clickable && clickable->enabled() != on)
            clickable->set_enabled(on);
}

void VeskerHUDSystem::setEdgeScroll(bool on) {
    if (cameraControlSystem) cameraControlSystem->edgeScroll = on;
}

void VeskerHUDSystem::paused() {
    game->addBlackBars();
    // Remembers that the bars are up on this system's account, so that resumed or removeFromEngine
    // takes them down again.
    holdsBlackBars = true;
    track("paused");
    if (!pauseIndicator) return;
    setVisible(pauseIndicatorSprite, true);
    if (!pauseButtonSprite) return;
    // The button shows what the next click will do: "resume" while paused, "pause" while running.
    pauseButtonSprite->defaultAnimationName = "resume";
    pauseButtonSprite->playDefaultAnimation();
    // The end frame at once, whatever the slowed pause time.
    if (auto& animation = pauseButtonSprite->currentAnimation; animation && !animation->stopped)
        animation->step(100.0, pauseButtonSprite->loop);
}

void VeskerHUDSystem::resumed() {
    if (holdsBlackBars) game->removeBlackBars();
    holdsBlackBars = false;
    if (pauseIndicator) {
        setVisible(pauseIndicatorSprite, false);
        if (pauseButtonSprite) {
            pauseButtonSprite->defaultAnimationName = "pause";
            pauseButtonSprite->playDefaultAnimation();
        }
    }
    // The game was resumed by something other than readyClicked while the prompt was still up.
    // That counts as accepting it, so the same closing steps run and the event is tracked as a
    // ready click.
    if (ready && !allowPauseToggling) {
        allowPauseToggling = true;
        track("readyClicked");
        acceptReadyPrompt();
        return;
    }
    track("resumed");
}

void VeskerHUDSystem::pauseClicked(Entity*) {
    track("pauseClicked");
    // A menu holds the pause state while it is open, so the button does nothing then.
    if (pauseSystem && !game->get_menuShowing()) pauseSystem->toggle();
}

void VeskerHUDSystem::quitClicked(Entity*) {
    track("quitClicked");
    game->exit();
}

void VeskerHUDSystem::fullscreenClicked(Entity*) {
    track("fullscreenClicked");
    game->toggleFullscreen();
    // Read after the toggle, so the edge scroll follows the new state.
    setEdgeScroll(game->get_isFullscreen());
}

void VeskerHUDSystem::hireClicked(Entity*) {
    track("hireScreenClicked");
    if (auto* crew = engine->getSystem<systems::GoonManagementSystem>()) crew->hireClicked();
}

void VeskerHUDSystem::storeClicked(Entity*) {
    track("storeScreenClicked");
    if (auto* store = engine->getSystem<systems::StoreSystem>()) store->storeClicked();
}

void VeskerHUDSystem::helpClicked(Entity*) {
    track("helpClicked");
    const bool fullscreen = game->get_isFullscreen();
    // helpShowing keeps its old value through the method and flips at the end. Opening goes from
    // false: layers hidden, picture shown, backdrop taking clicks, edge scroll off in full screen.
    // Closing reverses each of these.
    if (helpShowing)
        showLayers();
    else
        hideLayers();
    setVisible(spriteOfEntity(helpScreen.get()), !helpShowing);
    helpTakesClicks(!helpShowing);
    if (fullscreen) setEdgeScroll(helpShowing);
    helpShowing = !helpShowing;
}

void VeskerHUDSystem::resetClicked(Entity*) {
    track("resetClicked");
    // The help picture covers the level while it reloads; if it is already up, nothing needs to
    // change.
    if (!helpShowing && helpScreen) {
        hideLayers();
        setVisible(spriteOfEntity(helpScreen.get()), true);
        helpTakesClicks(true);
    }
    if (levelReset) levelReset->dispatch();
    createLoadingText();
    stageResize(game->get_w(), game->get_h());
    te::GameServices* services = game;
    // The reload waits for the end of the engine's update, and the closure holds the services
    // instead of this system, which goes away with the scene.
    engine->updateComplete.addOnce(
        ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([services](runtime::Args) {
            if (services) services->reloadScene();
            return Value();
        }))));
}

// Hides two things: this system's container and the in-game interface layer. Elements on the
// screen layer, such as the loading text, are not touched here.
void VeskerHUDSystem::hideLayers() {
    if (container) container->visible = false;
    if (auto* renderer = engine->getSystem<te::rendering::RenderSystem>())
        if (auto* layer = renderer->findLayer(te::rendering::layers::LAYER_IN_GAME_UI))
            layer->visible = false;
}

void VeskerHUDSystem::showLayers() {
    if (container) container->visible = true;
    if (auto* renderer = engine->getSystem<te::rendering::RenderSystem>())
        if (auto* layer = renderer->findLayer(te::rendering::layers::LAYER_IN_GAME_UI)) layer->visible = true;
}

// ---- layout --------------------------------------------------------------------------------

void VeskerHUDSystem::stageResize(int, int) {
    // The arguments are not used: positions come from the screen camera's virtual size. That lets
    // other methods call this simply to place elements they have just created.
    auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
    te::rendering::CameraComponent* screen = cameras ? cameras->screen.get() : nullptr;
    if (!screen) return;
    const double W = screen->get_virtualWidth();
    const double H = screen->get_virtualHeight();
    // Skips an element that is absent, so the whole list can run in any state of the HUD.
    auto place = [](const void* guard, Transform* t, double x, double y) {
        if (guard && t) t->positionFromValues(x, y);
    };
    auto transformOf = [](const EntityRef& e) { return e ? e->get<Transform>() : nullptr; };
    place(resultsBgTransform, resultsBgTransform, W / 2, H / 2);
    place(lootCounterTransform, lootCounterTransform, 20, H - 25);
    place(pauseIndicatorTransform, pauseIndicatorTransform, W / 2, H - 50);
    place(pauseButtonTransform, pauseButtonTransform, W - 40, H - 40);
    place(helpScreen.get(), transformOf(helpScreen), W / 2, H / 2);
    place(policeCountdownTransform, policeCountdownTransform, W / 2, H - 150);
    // The results form a centred column. At a virtual height of 720 the success text stands at
    // 160, then loot 260, body count 360, fee 460 and total 560. The game over text takes the loot
    // line's place, as a failed heist shows no loot.
    place(gameOverTransform, gameOverTransform, W / 2, H / 2 - 100);
    place(successTransform, successTransform, W / 2, H / 2 - 200);
    place(lootStats.get(), lootStatsTransform, W / 2, H / 2 - 100);
    place(bodyCount.get(), bodyCountTransform, W / 2, H / 2);
    place(penalty.get(), penaltyTransform, W / 2, H / 2 + 100);
    place(finalLoot.get(), finalLootTransform, W / 2, H / 2 + 200);
    place(loading.get(), loadingTransform, W - 10, H - 50);
    place(ready.get(), readyTransform, W - 10, H - 25);
    place(backToHideoutButton.get(), backToHideoutButtonTransform, W / 2, H - 25);
    place(resetButton.get(), resetButtonTransform, 25, H - 25);
    if (!unlockElements) return;
    // One below the other, 100 apart, near the right edge: at a height of 720 the first three
    // stand at 460, 560 and 660.
    for (std::size_t i = 0; i < unlockElements->items.size(); ++i)
        if (Entity* e = unlockElements->items[i].as<Entity>())
            place(e, e->get<Transform>(), W - 130, H / 2 + 100.0 * static_cast<double>(i));
}

}  // namespace vesker::ui
