/*
 * Runs the title scene as a small state machine over named screens: `initScreens` builds the
 * entities and files them under screen names, and `showScreen` swaps which list is in the engine.
 * Clicks, Escape and the time-out go through `goForward` and `goBack`, which consume `nextScreen`
 * and `previousScreen`. The menu handlers choose the static `nextScene`, put up loading text and
 * raise `loadNextScene`, on which `update` acts. The clock `timeSinceLastScreen` serves both the
 * guard in `showScreen` and the time-out, so unforced changes get through only while `update`
 * keeps advancing it.
 */
#include "heist/scenes/SplashScene.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/PersistedData.h"
#include "engine/services/SaveFile.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/CameraControlComponent.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/DraggableComponent.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "engine/movement/PositionLimiterSystem.h"
#include "engine/movement/SimpleMoverComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"
#include "engine/rendering/cameras/CameraPannerSystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/rendering/text/ScrollViewParentComponent.h"
#include "engine/rendering/text/ScrollViewSystem.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/scenes/Package.h"
#include "heist/scenes/ScreenParts.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "heist/ui/Analytics.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"

namespace vesker::scenes {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::PersistedData;
namespace te = tarnwick::engine;
namespace cc = vesker::categories;

std::string SplashScene::nextScene = "default";
Value SplashScene::nextScenePayload;
bool SplashScene::splashesShown = false;

// Exposes the scene to the runtime by member name, so renaming a field or method here also changes
// the name it is reached by. The three statics get explicit accessors: `nextScene` turns whatever
// is assigned into a string, and `splashesShown` becomes false for a value that does not equal
// true.
QUENDREL_DEFINE_CLASS(SplashScene, &te::Scene::staticClass(), [](runtime::ClassBuilder<SplashScene>& b) {
    b.constructor([](runtime::Args) { return runtime::make<SplashScene>(); });
    QUENDREL_FIELDS(b, screenAnchor, leftBottomAnchor, rightBottomAnchor, versionEntity, loadNextScene,
                    screenTweenLength, playerCount, nextScreen, previousScreen, currentScreen, savesDone, titleScreen,
                    newGame, loadGame, continueGame, exitGame, loadGameList, loadGameDetails, loadGameButton,
                    cancelButton, titleMenuLoadGameBG, loadingScreenEntity, loadingText, logoScreen, earlyAccess, inMenu,
                    timeSinceLastScreen, screenTimeout);
    QUENDREL_METHODS(b, goForward, goBack, setScreenTimeout, hideScreen, initScreens, setPlayerCount, addToScreen,
                     removeFromScreen);
    b.staticField("nextScene", [] { return Value(SplashScene::nextScene); },
                  [](const Value& v) { SplashScene::nextScene = runtime::toString(v); });
    b.staticField("nextScenePayload", [] { return SplashScene::nextScenePayload; },
                  [](const Value& v) { SplashScene::nextScenePayload = v; });
    b.staticField("splashesShown", [] { return Value(SplashScene::splashesShown); },
                  [](const Value& v) { SplashScene::splashesShown = v == Value(true); });
})

namespace {

constexpr double kScreenGuard = 0.1;  // seconds after a change in which only forced changes happen
constexpr std::size_t kCrewSlots = 6;

namespace sf = te::savefile;

bool playedTutorial(const PersistedData* save) { return sf::read(save, &sf::SaveRecord::playedTutorial); }

// Accepts a null entity or one without pixel text and then does nothing, so callers can pass the
// result of a tag lookup straight in.
void setTextOf(Entity* entity, const std::string& text) {
    if (auto* pixels = entity ? entity->get<te::rendering::PixelTextComponent>() : nullptr) pixels->set_text(text);
}

}  // namespace

SplashScene::Systems SplashScene::getSystems() {
    Systems list = menuScreenSystems();
    list.push_back(runtime::make<systems::ClickableHoverAnimationSystem>());
    list.push_back(runtime::make<te::rendering::ScrollViewSystem>());
    return list;
}

SplashScene::ComponentClasses SplashScene::getComponents() {
    return {&te::core::TransformComponent::staticClass(),
            &te::rendering::SpriteComponent::staticClass(),
            &te::rendering::PixelTextComponent::staticClass(),
            &te::rendering::TextComponent::staticClass(),
            &te::control::ClickableComponent::staticClass(),
            &te::control::SelectableComponent::staticClass(),
            &te::control::DraggableComponent::staticClass(),
            &te::core::TweenerComponent::staticClass(),
            &te::physics::ColliderComponent::staticClass(),
            &te::physics::RigidBodyComponent::staticClass(),
            &te::game::TimerDestroyerComponent::staticClass(),
            &te::game::SpawnerComponent::staticClass(),
            &te::movement::SimpleMoverComponent::staticClass(),
            &te::movement::PositionLimiterComponent::staticClass(),
            &te::control::PointerTrackerComponent::staticClass(),
            &te::rendering::CameraPannerComponent::staticClass(),
            &te::audio::AudioListenerComponent::staticClass(),
            &te::audio::AudioSourceComponent::staticClass(),
            &te::rendering::ScrollViewElementComponent::staticClass(),
            &te::rendering::ScrollViewParentComponent::staticClass()};
}

void SplashScene::loadAssets() {
    Scene::loadAssets();
    if (auto* audio = game->get_audioAssetManager()) audio->loadSounds({"musicOpening"});
    loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::splash));
    loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::mission));
}

void SplashScene::unloadAssets() {
    if (auto* audio = game->get_audioAssetManager()) audio->unloadSounds({"musicOpening"});
}

// The zoom limit is set only if the rig and its control component exist; the screen camera is set
// up either way.
void SplashScene::createCameras() {
    if (Entity* rig = game->spawn("cameraRig"))
        if (auto* control = rig->get<te::control::CameraControlComponent>()) control->minZoom = 0.5;
    useScreenCamera(*game);
}

void SplashScene::createEntities() {
    ui::Analytics::loadMap("SplashScene");
    createMouseTracker(0.1, cc::CC_MOUSE, {cc::CC_UI, cc::CC_CHARACTERS, cc::CC_PLANNING_TARGET});
    // The listener captures `this`, so its id is kept for removal: `update` drops it on the first
    // menu frame, and `cleanup` does so if the scene ends before that. An id of 0 means nothing is
    // registered.
    if (platform::Stage* stage = game->get_mainStage())
        stageClick_ = stage->addEventListener("click", [this](const platform::StageEvent&) { goForward(); });
    // Has to come before the first `showScreen`, which looks names up in `screens` and parents the
    // entities to an anchor created here.
    initScreens();
    if (!splashesShown) {
        // Forced because `timeSinceLastScreen` starts at 0, below the 0.1 s guard, so an unforced
        // first screen would be refused.
        showScreen("TWLogo", true);
        setScreenTimeout(5.0);
        // One target serves three triggers: a stage click, Escape and the 5 s time-out each call
        // `goForward`, which shows this screen and then clears the field.
        nextScreen = "MainMenu";
    } else {
        showScreen("MainMenu", true);
    }
    if (auto* music = engine->getSystem<systems::MusicDirectorSystem>()) music->onlyThisMusic("musicOpening");
}

// The new entity is not put into the engine here; that is left to `showScreen` or to an explicit
// `addEntity`.
SplashScene::EntityRef SplashScene::make(std::string_view definition, Entity* parent) {
    return Entity::create(game->entityDefinitions->get(definition), parent);
}

// The choice rests on whether `allSaves` is empty at the time of the call. With no saves the entry
// gets no callback, and the hover animation is switched off too, so it does not react like a
// working button.
void SplashScene::bindOrDim(Entity* entry, Value callback) {
    auto* clickable = entry ? entry->get<te::control::ClickableComponent>() : nullptr;
    if (!game->allSaves.empty()) {
        if (clickable) clickable->callback = std::move(callback);
        return;
    }
    // The entry's own text is dimmed (the font definition is shared with New and Exit).
    if (auto* text = entry ? entry->get<te::rendering::PixelTextComponent>() : nullptr) {
        text->set_tint(0xB0B0B0);
        text->set_alpha(0.5);
    }
    if (clickable) clickable->animateOnHover = false;
}

void SplashScene::initScreens() {
    // All three anchors come from one definition and differ only in the position given at the end
    // of this method.
    for (EntityRef* anchor : {&screenAnchor, &leftBottomAnchor, &rightBottomAnchor}) {
        *anchor = make("screenAnchor");
        engine->addEntity(anchor->get());
    }
    // The version text belongs to no screen list, so `hideScreen` leaves it in place while screens
    // change, and `cleanup` has to remove it by itself.
    versionEntity = make("titleVersion");
    versionEntity->set_parent(leftBottomAnchor.get());
    engine->addEntity(versionEntity.get());

    // Ties each field to its definition and to the screens that show it. Row order becomes list
    // order, and so the order in which `showScreen` adds entities to the engine. `titleScreen` is
    // one entity filed under two screens, so it is taken out and put back when moving between
    // them.
    const struct {
        EntityRef* field;
        const char* definition;
        std::vector<const char*> screens;
    } entries[] = {
            {&titleScreen, "titleScreen", {"MainMenu", "LoadGame"}},
            {&newGame, "titleMenuNew", {"MainMenu"}},
            {&loadGame, "titleMenuLoad", {"MainMenu"}},
            {&continueGame, "titleMenuContinue", {"MainMenu"}},
            {&exitGame, "titleMenuExit", {"MainMenu"}},
            {&loadGameList, "titleMenuLoadGameList", {"LoadGame"}},
            {&loadGameButton, "titleMenuLoadGameAccept", {"LoadGame"}},
            {&loadGameDetails, "titleMenuLoadGameDetails", {"LoadGame"}},
            {&cancelButton, "titleMenuLoadGameBack", {"LoadGame"}},
            {&titleMenuLoadGameBG, "titleMenuLoadGameBG", {"LoadGame"}},
            {&loadingScreenEntity, "howToPlay", {"LoadingInstructions"}},
            {&loadingText, "loading", {"LoadingText"}},
            {&logoScreen, "twLogoBoot", {"TWLogo"}},
    };
    for (const auto& entry : entries) {
        *entry.field = make(entry.definition);
        for (const char* screen : entry.screens) addToScreen(screen, entry.field->get());
    }

    bindOrDim(continueGame.get(), clickCallback([this] { onContinue(); }));
    setClickCallback(cancelButton.get(), [this] { goBack(); });
    setClickCallback(newGame.get(), [this] { onNew(); });
    // The crew slots are made only if there are saves to show. They are filed under no screen;
    // `fillCrew` adds them beneath the details panel when a row is clicked.
    if (!game->allSaves.empty())
        for (std::size_t i = 0; i < kCrewSlots; ++i) goonSlots.push_back(make("loadGameDetailsGoon"));
    bindOrDim(loadGame.get(), clickCallback([this] { onLoad(); }));
    setClickCallback(exitGame.get(), [this] { game->exit(); });

    const geom::Vec2 size = screenSize(*engine);
    // On a 1280 by 720 screen the anchors land at (640, 360), (1280, 720) and (0, 720). The size
    // is read once here, so the anchors do not follow a later resize by themselves.
    placeAt(screenAnchor.get(), size.x / 2, size.y / 2);
    placeAt(rightBottomAnchor.get(), size.x, size.y);
    placeAt(leftBottomAnchor.get(), 0, size.y);
}

bool SplashScene::showScreen(const std::string& requested, bool force, bool hideCurrent, Entity* anchor) {
    const std::string name = requested;  // goBack and goForward pass the fields this changes
    // The refusal comes before anything is hidden, so a refused call leaves the current screen as
    // it was.
    if (timeSinceLastScreen < kScreenGuard && !force) return false;
    // Hiding comes before the name is looked up. An unknown name therefore still takes the current
    // screen out, returns false and leaves `currentScreen` and the clock untouched;
    // `hideCurrentForLoading` relies on this.
    if (hideCurrent && !currentScreen.empty()) hideScreen(currentScreen);
    const auto found = screens.find(name);
    if (found == screens.end()) return false;
    timeSinceLastScreen = 0;
    // Keeps one step of history. Going from "MainMenu" to "LoadGame" stores "MainMenu"; going back
    // to "MainMenu" stores an empty string, so a further `goBack` does nothing. Returning to the
    // stored screen also clears it, which keeps two screens from bouncing back and forth.
    previousScreen = name == previousScreen || name == "MainMenu" ? std::string() : currentScreen;
    currentScreen = name;
    Entity* parent = anchor ? anchor : screenAnchor.get();
    for (const EntityRef& entity : found->second) {
        // Entities already in the engine are skipped, so one shared with a screen that was left up
        // is neither added twice nor moved to the new anchor.
        if (!entity || entity->alive) continue;
        engine->addEntity(entity.get());
        entity->set_parent(parent);
    }
    return true;
}

bool SplashScene::hideScreen(const std::string& name) {
    const auto found = screens.find(name);
    if (found == screens.end()) return false;
    for (const EntityRef& entity : found->second)
        if (entity && entity->alive) engine->removeEntity(entity.get(), true);
    return true;
}

// Indexing creates the screen when the name is new. The entity is only listed: on a screen already
// up it appears the next time `showScreen` runs for that name.
void SplashScene::addToScreen(const std::string& name, Entity* entity) {
    std::vector<EntityRef>& list = screens[name];
    if (std::none_of(list.begin(), list.end(), [entity](const EntityRef& e) { return e.get() == entity; }))
        list.push_back(EntityRef(entity));
}

// Only the list changes. An entity in the engine stays there, and hiding this screen no longer
// takes it out, so the caller has to remove it.
void SplashScene::removeFromScreen(const std::string& name, Entity* entity) {
    const auto found = screens.find(name);
    if (found == screens.end()) return;
    std::erase_if(found->second, [entity](const EntityRef& e) { return e.get() == entity; });
}

// The target is cleared only once the screen was shown, so a call refused by the 0.1 s guard can
// be repeated on a later frame. With an empty target the call does nothing, which makes repeated
// clicks harmless after the logo.
void SplashScene::goForward() {
    if (!nextScreen.empty() && showScreen(nextScreen)) nextScreen.clear();
}

void SplashScene::goBack() {
    if (!previousScreen.empty() && showScreen(previousScreen)) previousScreen.clear();
}

void SplashScene::update(double time) {
    // A held key calls this every frame. From the logo it opens the menu once; the following
    // frames go to `goBack`, which finds `previousScreen` empty on the menu and stops there.
    if (platform::KeyPoll* keys = game->get_keyPoll(); keys && keys->isDown(platform::Keyboard::ESCAPE)) inMenu ? goBack() : goForward();
    // Happens once per scene, on the first frame that finds the menu current. Dropping the stage
    // listener here keeps later clicks on the menu from also calling `goForward`, and
    // `splashesShown` is set only now, so a scene left during the logo shows it again next time.
    if (!inMenu && currentScreen == "MainMenu") {
        inMenu = true;
        splashesShown = true;
        if (platform::Stage* stage = game->get_mainStage(); stage && stageClick_) stage->removeEventListener("click", stageClick_);
        stageClick_ = 0;
    }
    // A time-out of 0 means none. The 5 s set for the logo stays in force on the menu, but
    // `goForward` has no target left by then.
    if (timeSinceLastScreen > screenTimeout && screenTimeout > 0) goForward();
    // Added after the screen changes above, so the frame of a change already counts towards the
    // guard. With frames of 0.016 s, seven of them (0.112 s) pass before an unforced change is
    // accepted.
    timeSinceLastScreen += time;
    if (loadNextScene) {
        // Lowered before the load so that one request starts one switch, even if this scene is
        // updated again.
        loadNextScene = false;
        game->loadScene(nextScene, nextScenePayload);
    }
}

// The count travels to the next scene through the static payload, which is replaced whole, so
// other keys set on it earlier are lost. With a null `root` only the stored values change. For a
// count of 2, the child whose text is exactly "2" is opaque and the others are at half alpha.
void SplashScene::setPlayerCount(int count, Entity* root) {
    playerCount = count;
    auto payload = runtime::newRecord();
    payload->set("playerCount", Value(count));
    nextScenePayload = Value(payload);
    if (!root) return;
    for (Entity* child : root->getChildEntitiesByTag("playerCount"))
        if (auto* text = child->get<te::rendering::PixelTextComponent>())
            text->set_alpha(text->get_text() == std::to_string(count) ? 1.0 : 0.5);
}

void SplashScene::cleanup() {
    if (versionEntity && versionEntity->alive) engine->removeEntity(versionEntity.get(), true);
    versionEntity = nullptr;
    // Needed when the scene ends before the menu was reached; otherwise `update` has already set
    // the id to 0 and this is skipped. A listener left behind would call into a scene that is
    // gone.
    if (platform::Stage* stage = game->get_mainStage(); stage && stageClick_) stage->removeEventListener("click", stageClick_);
    stageClick_ = 0;
    Scene::cleanup();
}

// --- Menu handlers ---------------------------------------------------------------------------

void SplashScene::showLoadingText() { showScreen("LoadingText", true, false, rightBottomAnchor.get()); }

void SplashScene::onNew() {
    nextScene = "Jail";
    // `initScreens` files nothing under "Loading", so this only hides the menu. `currentScreen`
    // stays "MainMenu" until the forced loading text replaces it.
    hideCurrentForLoading();
    showLoadingText();
    game->startNewSave();
    loadNextScene = true;
}

void SplashScene::onContinue() {
    // Must come first, because the choice of scene below reads `currentSave`. A played tutorial
    // leads to "Hideout", a latest level of "Jail" to "Jail", and anything else, including an
    // absent level, to "Van Heist".
    game->loadLatestSave();
    const PersistedData* save = game->currentSave.get();
    if (playedTutorial(save)) nextScene = "Hideout";
    else if (sf::read(save, &sf::SaveRecord::latestLevel) == "Jail") nextScene = "Jail";
    else nextScene = "Van Heist";
    showScreen("LoadingInstructions");
    // The instructions have just reset the clock, so the text has to be forced past the guard. It
    // also leaves the current screen up, so both are visible together, the text at the bottom
    // right.
    showLoadingText();
    loadNextScene = true;
}

// --- The load-game list ----------------------------------------------------------------------

std::string SplashScene::saveLabel(const PersistedData& save) {
    // With a date in YYYY-MM-DD form, characters 5 to 9 are MM-DD, so the label reads "Jail
    // MM-DD". A date of five characters or fewer adds just the three spaces, and a save without a
    // date adds nothing.
    std::string label = sf::read(&save, &sf::SaveRecord::latestLevel).value_or("The Quendrel");
    // An edited save's short date gives what it holds from index 5 on: nothing when shorter.
    if (const std::optional<std::string> date = sf::read(&save, &sf::SaveRecord::date))
        label += "   " + (date->size() > 5 ? date->substr(5, 5) : std::string());
    return label;
}

// The rows are made only once the list is up: the click that skipped the logo may land on the
// entry in the very frame the menu appears, and the screen guard refuses the list then. Rows
// made while the list was out came into the engine before its backdrop, and were drawn under
// it when the next click brought the list up.
void SplashScene::onLoad() {
    // A refused call still goes on if the list is already the current screen, so a quick second
    // click does not stop the rows from being made.
    if (!showScreen("LoadGame") && currentScreen != "LoadGame") return;
    for (const std::shared_ptr<PersistedData>& save : game->allSaves) {
        // Rows are made once per scene and stay children of `loadGameList`; without this flag each
        // visit to the list would add a second set.
        if (savesDone) break;
        if (!save) continue;
        EntityRef row = make("titleMenuLoadGameElement", loadGameList.get());
        setTextOf(firstTagged(row.get(), "loadGameName"), saveLabel(*save));
        engine->addEntity(row.get());
        setClickCallback(row.get(), [this, save] { onRow(save); });
    }
    savesDone = true;
}

// Brings the panel and the accept button back if they are out of the engine, then fills the panel
// from the clicked save. The callback holds the shared pointer, so the save stays alive until the
// button is pressed, and each row click points the button at its own save.
void SplashScene::onRow(const std::shared_ptr<PersistedData>& save) {
    if (!loadGameDetails) return;
    if (!loadGameDetails->alive) engine->addEntity(loadGameDetails.get());
    setTextOf(firstTagged(loadGameDetails.get(), "loadGameDetailsDate"), sf::read(save.get(), &sf::SaveRecord::date).value_or(""));
    const Value loot = sf::get(save.get(), &sf::SaveRecord::loot);
    setTextOf(firstTagged(loadGameDetails.get(), "loadGameDetailsLoot"),
              "$" + runtime::toString(loot) + ".00");
    fillCrew(sf::get(save.get(), &sf::SaveRecord::goons));
    if (!loadGameButton) return;
    if (!loadGameButton->alive) engine->addEntity(loadGameButton.get());
    setClickCallback(loadGameButton.get(), [this, save] { onAccept(save); });
}

// `i` counts slots used, not records read: a null member is skipped without leaving a gap, and
// members beyond the last slot are ignored. If `goons` is no record, the first loop is passed over
// and the last one clears all slots.
void SplashScene::fillCrew(const Value& goons) {
    std::size_t i = 0;
    if (auto* crew = goons.as<runtime::Record>()) {
        for (const auto& [key, member] : crew->fields.entries()) {
            if (member.isNull()) continue;
            if (i >= goonSlots.size()) break;
            Entity* slot = goonSlots[i].get();
            if (!slot->alive) {
                engine->addEntity(slot);
                slot->set_parent(loadGameDetails.get());
            }
            // Keeps the slot's own x and stacks the rows 50 apart from -130: the first slot is at
            // -130, the second at -80 and the sixth at 120.
            if (auto* transform = slot->get<te::core::TransformComponent>())
                transform->localPositionFromValues(transform->get_localPosition().x, 50.0 * static_cast<double>(i) - 130);
            // A crew record that is no object, or a visual name without a visual record, shows
            // the name it has and an empty mug shot.
            const Value visual = systems::GoonManagementSystem::getVisualData(
                    runtime::content::text(sf::field(member, &sf::CrewMember::visualName)));
            if (auto* mug = firstTagged(slot, "goonMugShot"); auto* sprite = mug ? mug->get<te::rendering::SpriteComponent>() : nullptr) {
                const Value sheet = runtime::content::get(visual, "mugSheet");
                const Value frame = runtime::content::get(visual, "mugName");
                sprite->sheet = sheet.isString() ? sheet.asString() : std::string();
                sprite->set_name(frame.isString() ? frame.asString() : std::string());
            }
            const Value name = sf::field(member, &sf::CrewMember::name);
            setTextOf(firstTagged(slot, "goonName"), name.isString() ? name.asString() : std::string());
            ++i;
        }
    }
    // Slots are reused from row to row, so those this save does not fill must be taken out, or
    // they would still show the crew of the save clicked before.
    for (; i < goonSlots.size(); ++i)
        if (goonSlots[i]->alive) engine->removeEntity(goonSlots[i].get(), true);
}

// The save is loaded before the tutorial flag is read from `currentSave`. That flag alone decides
// between "Hideout" and "Jail"; the latest level plays no part here, unlike in `onContinue`.
void SplashScene::onAccept(const std::shared_ptr<PersistedData>& save) {
    game->loadSaveByFile(save);
    nextScene = playedTutorial(game->currentSave.get()) ? "Hideout" : "Jail";
    hideCurrentForLoading();
    showLoadingText();
    loadNextScene = true;
}

}  // namespace vesker::scenes
