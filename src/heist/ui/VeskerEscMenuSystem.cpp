// Sections: registration; init and removal; opening and closing; the menu; its entries; layout.
#include "heist/ui/VeskerEscMenuSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/CameraControlSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/CinematicSystem.h"
#include "engine/game/PauseSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/GameServices.h"
#include "engine/services/GameState.h"
#include "heist/mechanics/HeistSupport.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/progression/EndScoreSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSeams.h"
#include "heist/ui/Analytics.h"
#include "heist/ui/Package.h"
#include "heist/ui/Parts.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "platform/KeyCodes.h"
#include "platform/StageEvent.h"

namespace vesker::ui {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;

// The names listed here are the ones by which the runtime reaches the system's fields and methods.
// The constructor ignores its arguments; the links to other systems are made in init.
QUENDREL_DEFINE_CLASS(VeskerEscMenuSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<VeskerEscMenuSystem>& b) {
                          QUENDREL_FIELDS(b, isShowing, hudSystem, goonManager, objectiveSys, escMenu,
                                          beforeEscWasPausedWith, allowEscMenuToggling);
                          QUENDREL_METHODS(b, stageResize, fullscreenClicked,
                                           createEscMenu, removeEscMenu);
                          b.constructor([](runtime::Args) { return runtime::make<VeskerEscMenuSystem>(); });
                      })

// ---- init and removal ----------------------------------------------------------------------

void VeskerEscMenuSystem::init() {
    System::init();
    // The three systems are looked up once and may be absent, so their users test for null.
    // Whether there is a HUD system also decides which entries the menu gets.
    hudSystem = engine->getSystem<VeskerHUDSystem>();
    goonManager = engine->getSystem<systems::GoonManagementSystem>();
    objectiveSys = engine->getSystem<systems::ObjectiveSystem>();
    keyListeners_.listen(
        game, [this](const platform::StageEvent& e) { keyDownListener(e); },
        [this](const platform::StageEvent& e) { keyUpListener(e); });
    // The resize signal is bound to this object by address, so removeFromEngine has to take the
    // same method off again.
    if (auto* resized = game->get_stageResized())
        resized->add<&VeskerEscMenuSystem::stageResize>(this);
}

void VeskerEscMenuSystem::removeFromEngine(ecs::core::Engine& e) {
    System::removeFromEngine(e);
    // Replacing the token expires the weak pointers in the click callbacks made so far, so a late
    // click no longer reaches this system. The new token serves callbacks made after another init.
    alive_ = std::make_shared<int>(0);
    if (auto* resized = game->get_stageResized())
        resized->remove<&VeskerEscMenuSystem::stageResize>(this);
    keyListeners_.removeAll(game);
    // Has to come before the links are cleared: removeEscMenu still uses objectiveSys to hide the
    // objectives.
    if (escMenu) removeEscMenu();
    objectiveSys = nullptr;
    hudSystem = nullptr;
    goonManager = nullptr;
}

// ---- opening and closing -------------------------------------------------------------------

void VeskerEscMenuSystem::keyUpListener(const platform::StageEvent& event) {
    // Releasing Escape arms the next toggle, but only while the game has the focus.
    if (game->get_hasFocus() && event.keyCode == platform::Keyboard::ESCAPE) allowEscMenuToggling = true;
}

void VeskerEscMenuSystem::keyDownListener(const platform::StageEvent& event) {
    // A held key sends repeated key-down events. The flag is cleared by the first one that
    // toggles, so the menu does not flicker open and shut until the key is released.
    if (!allowEscMenuToggling || event.keyCode != platform::Keyboard::ESCAPE) return;
    // Both tests are needed. If another listener closes a screen on this same press,
    // anotherScreenHolds is already false, but the flag from the last update is still true and
    // keeps the menu from opening at once. An open menu skips the tests and can be closed at any
    // time.
    if (!escMenu && (screenHeldBeforePress_ || anotherScreenHolds())) return;
    allowEscMenuToggling = false;
    if (escMenu)
        close();
    else
        open();
}

// Sampled once per update so that a key press can be judged by the state before it. While the
// pause menu itself is open the flag is false, as that menu counts as an open one too.
void VeskerEscMenuSystem::update(double) { screenHeldBeforePress_ = !escMenu && anotherScreenHolds(); }

// A screen that holds the game (the results, the getaway question, a memo, the store or the
// hiring screen) owns the keys while it is up: the menu does not open over it. The screens of
// a running cinematic are open menus too, and the menu pauses the cinematic, so they don't count.
// Nor does the score's roll-up, an open menu for as long as the score scene lasts: the pause
// menu is its way out.
bool VeskerEscMenuSystem::anotherScreenHolds() const {
    // The question is tested first, so it blocks the menu even during a cinematic.
    if (hudSystem && hudSystem->areyousure && hudSystem->areyousure->alive) return true;
    auto* score = engine->getSystem<systems::EndScoreSystem>();
    // With a score container present, only menus other than it count: the container alone gives
    // false, the container plus a store gives true.
    const bool menu = score && score->finalScoreContainer
                              ? game->menuShowingBesides(Value(score->finalScoreContainer))
                              : game->get_menuShowing();
    if (!menu) return false;
    auto* cinematic = engine->getSystem<te::game::CinematicSystem>();
    return !(cinematic && cinematic->isRunning);
}

// Stops time, freezes the cinematic, and then builds and places the menu. What was running before
// is remembered in two places: wasPausedBeforeMenu on the HUD system and beforeEscWasPausedWith
// here. The close path reads both.
void VeskerEscMenuSystem::open() {
    auto* pause = engine->getSystem<te::game::PauseSystem>();
    if (hudSystem) {
        // Over the help screen the remembered pause stays the one of the previous opening.
        if (hudSystem->helpShowing)
            hudSystem->helpClicked(nullptr);
        else
            hudSystem->wasPausedBeforeMenu = pause && pause->isPaused;
        if (hudSystem->pauseButtonSprite) hudSystem->pauseButtonSprite->set_visible(false);
        if (hudSystem->pauseIndicatorSprite) hudSystem->pauseIndicatorSprite->set_visible(false);
    }
    if (pause && pause->isPaused) {
        // A paused heist may still run at a slow factor. With 0.1, for example, 0.1 is remembered
        // and time is set to 0; close then puts 0.1 back.
        const double factor = game->getTimeAdjustmentFactor();
        if (factor != 0) {
            beforeEscWasPausedWith = factor;
            game->slomo(0);
        }
    } else if (pause) {
        pause->pause(0.0);
    }
    if (auto* cinematic = engine->getSystem<te::game::CinematicSystem>()) cinematic->isPaused = true;
    createEscMenu();
    // The menu must exist first, because stageResize returns early without it. The arguments only
    // satisfy the signal's signature.
    stageResize(game->get_w(), game->get_h());
}

void VeskerEscMenuSystem::close() {
    if (hudSystem) {
        restoreHud();
        auto* pause = engine->getSystem<te::game::PauseSystem>();
        // A heist that was running is resumed through the pause system. One that was already
        // paused stays paused and just gets its earlier time factor back.
        if (!hudSystem->wasPausedBeforeMenu) {
            if (pause) pause->resume();
        } else {
            game->slomo(beforeEscWasPausedWith);
        }
    }
    if (auto* cinematic = engine->getSystem<te::game::CinematicSystem>()) cinematic->isPaused = false;
    removeEscMenu();
}

// Expects hudSystem to be set; the callers test it. The two sprites are optional and are the ones
// open has hidden.
void VeskerEscMenuSystem::restoreHud() {
    hudSystem->showLayers();
    if (hudSystem->pauseButtonSprite) hudSystem->pauseButtonSprite->set_visible(true);
    if (hudSystem->pauseIndicatorSprite) hudSystem->pauseIndicatorSprite->set_visible(true);
}

// ---- the menu ------------------------------------------------------------------------------

void VeskerEscMenuSystem::createEscMenu() {
    // Builds the menu entity, registers it as an open menu and then wires its entries by tag. The
    // entries depend on the HUD: with one, help and reset are wired and the Halloween entry is
    // removed; without one it is the other way round.
    te::GameState* state = game->get_gameState();
    const bool demo = state && state->get_isDemo();
    isShowing = true;
    if (objectiveSys) objectiveSys->showObjectives();
    const Value d = systems::definitionOf(game, Value(std::string("escMenu")));
    if (!d.isObject()) {
        game->firstReport("WARNING: VeskerEscMenuSystem: no entity definition \"escMenu\"");
        return;
    }
    // The game's addMenuOpen calls the scene's menuShown hook for the first open menu.
    escMenu = Entity::create(d, nullptr, true);
    // The entity joins both the engine and the game's list of open menus; removeEscMenu takes it
    // off both again.
    engine->addEntity(escMenu.get());
    game->addMenuOpen(Value(escMenu));
    onClick("escMenuContinue", &VeskerEscMenuSystem::continueClicked);
    onClick("escMenuFullscreen", &VeskerEscMenuSystem::fullscreenClicked);
    // In a demo the title entry is relabelled, matching toTitleClicked, which resets the demo
    // there instead of loading the title scene.
    if (Entity* toTitle = demo ? entry("escMenuToTitle") : nullptr)
        if (auto* text = toTitle->get<te::rendering::PixelTextComponent>()) text->set_text("Reset Demo");
    onClick("escMenuToTitle", &VeskerEscMenuSystem::toTitleClicked);
    onClick("escMenuQuit", &VeskerEscMenuSystem::quitClicked);
    onClick("escMenuMusic", &VeskerEscMenuSystem::musicClicked);
    showMusicState();
    if (hudSystem) {
        // These two handlers use hudSystem without a test, so they may be wired only in this
        // branch.
        onClick("escMenuHelp", &VeskerEscMenuSystem::helpClicked);
        onClick("escMenuReset", &VeskerEscMenuSystem::resetClicked);
        removeEntry("escMenuCheatHalloween");
    } else {
        onClick("escMenuCheatHalloween", &VeskerEscMenuSystem::halloweenClicked);
        removeEntry("escMenuHelp");
        removeEntry("escMenuReset");
    }
    const systems::ProgressLevel* level = systems::progressLevelOf(game);
    // Opening the menu on a hideout level also saves the goons; on other levels nothing is saved
    // here.
    if (level && level->isHideout() && goonManager) goonManager->saveAllGoons();
}

// The game's removeMenuOpen calls the scene's menuHidden hook when the last menu goes.
void VeskerEscMenuSystem::removeEscMenu() {
    isShowing = false;
    // An entity that is no longer alive is not removed a second time. The reference is dropped at
    // the end in either case, which is what tells the key handler that the menu is closed.
    if (escMenu && escMenu->alive) {
        engine->removeEntity(escMenu.get());
        game->removeMenuOpen(Value(escMenu));
    }
    if (objectiveSys) objectiveSys->hideObjectives();
    escMenu = nullptr;
}

// Looks among the menu's tagged children and takes the first match. Without a menu or a match the
// result is null and a report is made, so callers just skip the entry.
Entity* VeskerEscMenuSystem::entry(const char* tag) const {
    std::vector<Entity*> found = escMenu ? escMenu->getChildEntitiesByTag(std::string(tag)) : std::vector<Entity*>{};
    if (found.empty()) game->firstReport("WARNING: VeskerEscMenuSystem: no child tagged \"" + std::string(tag) + "\" in \"escMenu\"");
    return found.empty() ? nullptr : found.front();
}

void VeskerEscMenuSystem::onClick(const char* tag, void (VeskerEscMenuSystem::*handler)(Entity*)) {
    Entity* e = entry(tag);
    auto* clickable = e ? e->get<te::control::ClickableComponent>() : nullptr;
    if (!clickable) {
        if (e) game->firstReport("WARNING: VeskerEscMenuSystem: no ClickableComponent on \"" + std::string(tag) + "\"");
        return;
    }
    // The callback holds a raw pointer to this system, so it checks the weak token before using
    // it. A strong copy would keep the token alive and the check would never fail.
    std::weak_ptr<int> alive = alive_;
    clickable->callback = Value(runtime::newFunction([this, alive, handler](runtime::Args a) {
        if (!alive.expired()) (this->*handler)(runtime::argAt(a, 0).as<Entity>());
        return Value();
    }));
}

void VeskerEscMenuSystem::removeEntry(const char* tag) {
    if (Entity* e = entry(tag)) engine->removeEntity(e);
}

// ---- its entries ---------------------------------------------------------------------------

// Resumes only a heist that was running; over a paused one the factor stays 0 until the
// player unpauses. The cinematic player runs on, as closing with Escape has it: left frozen,
// its skip and the ready prompt would ignore every click.
void VeskerEscMenuSystem::continueClicked(Entity*) {
    // Unlike close, this leaves a previously paused heist at the factor open has set, and it calls
    // resume only when wasPausedBeforeMenu is false.
    removeEscMenu();
    if (auto* cinematic = engine->getSystem<te::game::CinematicSystem>()) cinematic->isPaused = false;
    if (!hudSystem) return;
    restoreHud();
    if (hudSystem->pauseSystem && !hudSystem->wasPausedBeforeMenu) hudSystem->pauseSystem->resume();
}

void VeskerEscMenuSystem::fullscreenClicked(Entity*) {
    runtime::Object* scene = game->get_currentSceneObject();
    // The event carries the class name of the current scene, or an empty text when there is none.
    Analytics::trackEvent("play", scene ? scene->getClass()->name() : std::string(), "fullscreenClicked");
    game->toggleFullscreen();
    if (hudSystem && hudSystem->cameraControlSystem)
        hudSystem->cameraControlSystem->edgeScroll = game->get_isFullscreen();
}

void VeskerEscMenuSystem::toTitleClicked(Entity*) {
    if (hudSystem) hudSystem->showLayers();
    removeEscMenu();
    // The scene change waits for updateComplete and runs once, so the engine is not torn down in
    // the middle of the update or click it is handling. The function captures the services pointer
    // rather than this system, since it runs after the handler has returned.
    te::GameServices* services = game;
    engine->updateComplete.addOnce(
        ecs::signals::Signal0::Callback::value(Value(runtime::newFunction([services](runtime::Args) {
            if (!services) return Value();
            te::GameState* state = services->get_gameState();
            if (state && state->get_isDemo())
                state->resetDemo();
            else
                services->loadScene("Splash");
            return Value();
        }))));
}

void VeskerEscMenuSystem::quitClicked(Entity*) {
    game->exit();
}

void VeskerEscMenuSystem::musicClicked(Entity*) {
    // The label is refreshed after the toggle so that it shows the new state.
    if (auto* music = engine->getSystem<systems::MusicDirectorSystem>()) music->toggleMusic();
    showMusicState();
}

// The switch is the music director's, kept for the whole program: the entry shows it from the
// opening of the menu on, like a switch in its place, and each click shows the new state.
void VeskerEscMenuSystem::showMusicState() {
    Entity* music = entry("escMenuMusic");
    if (auto* text = music ? music->get<te::rendering::PixelTextComponent>() : nullptr)
        text->set_text(systems::MusicDirectorSystem::playMusic ? "$escMenuMusicOn" : "$escMenuMusicOff");
}

void VeskerEscMenuSystem::helpClicked(Entity* clicked) {
    // The menu goes first, then the HUD system shows its help. The pause is left as it is, so time
    // does not start running behind the help screen from here.
    removeEscMenu();
    hudSystem->helpClicked(clicked);
}

void VeskerEscMenuSystem::resetClicked(Entity* clicked) {
    // The layers are shown again and the reset is handed to the HUD system before the menu is
    // removed.
    hudSystem->showLayers();
    hudSystem->resetClicked(clicked);
    removeEscMenu();
}

void VeskerEscMenuSystem::halloweenClicked(Entity* clicked) {
    te::GameState* state = game->get_gameState();
    if (state) state->toggleHalloween();
    std::vector<Entity*> texts =
        clicked ? clicked->getChildEntitiesByTag(std::string("escMenuCheatHalloweenText")) : std::vector<Entity*>{};
    if (texts.empty()) return;
    // The setting is read back after the toggle, so the label shows what is stored. A value that
    // is not a boolean counts as OFF.
    const Value on = game->getSetting("halloween");
    if (auto* text = texts.front()->get<te::rendering::PixelTextComponent>())
        text->set_text(std::string("Halloween mode ") + (on.isBool() && on.asBool() ? "ON" : "OFF"));
    if (auto* tweener = texts.front()->get<te::core::TweenerComponent>()) {
        // Rewinds the text's tween to its start and enables it, so that it plays again on each
        // click.
        tweener->reset(0);
        tweener->set_enabled(true);
    }
}

// ---- layout --------------------------------------------------------------------------------

void VeskerEscMenuSystem::stageResize(int, int) {
    auto* transform = escMenu ? escMenu->get<te::core::TransformComponent>() : nullptr;
    auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
    te::rendering::CameraComponent* screen = cameras ? cameras->screen.get() : nullptr;
    if (!transform || !screen) return;
    // The menu stands 100 units from the left at half the height: a virtual height of 720 gives
    // (100, 360). The position is written only when it differs, so a resize that keeps the height
    // changes nothing.
    const geom::Vec2 at(100, screen->get_virtualHeight() / 2);
    if (transform->get_position() != at) transform->set_position(at);
}

}  // namespace vesker::ui
