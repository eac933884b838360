/*
 * Runs the screen where the player picks the next place from polaroids on a map. loadAssets reads
 * an info.json per map folder into locations, and createEntities turns the unlocked ones into
 * polaroids with objective lines. update plays the waiting reveals one at a time, and selectMap
 * ignores clicks until that queue is empty. A first click selects a polaroid and a second leaves:
 * leaveFor stores the scene name and raises a flag that the next update acts on. A polaroid's one
 * tweener carries first its reveal path and later its scale, so its place must be read before any
 * selection.
 */
#include "heist/scenes/MapScene.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/CameraControlComponent.h"
#include "engine/control/CameraControlSystem.h"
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
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "engine/services/GameState.h"
#include "engine/services/SaveFile.h"
#include "heist/components/LevelComponents.h"
#include "heist/components/UnlockComponents.h"
#include "heist/presentation/ClickableHoverAnimationSystem.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/scenes/Package.h"
#include "heist/scenes/ScreenParts.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/LevelInfo.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "heist/ui/Analytics.h"
#include "heist/ui/VeskerEscMenuSystem.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Json.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace vesker::scenes {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace te = tarnwick::engine;
namespace cc = vesker::categories;
namespace content = runtime::content;

// Static, so both names outlive a MapScene object and carry over to the next one. The value has to
// be a registered scene name as in the scene table, because nextScene is handed to loadScene as it
// is.
std::string MapScene::hideout = "Hideout";
std::string MapScene::nextScene = "Hideout";

QUENDREL_DEFINE_CLASS(MapScene, &te::Scene::staticClass(), [](runtime::ClassBuilder<MapScene>& b) {
    b.constructor([](runtime::Args) { return runtime::make<MapScene>(); });
    QUENDREL_FIELDS(b, locations, loading, selectedMap, loadNextScene, backToHideout, revealTweener);
    QUENDREL_METHODS(b, createObjectives, selectMap, setPositionFromTweener, stageResize, showLoadingText);
    // The accessors read and write the C++ static at the moment of use, so neither side keeps a
    // stale copy. The setter converts with toString, so a value that is not a string is stored as
    // its text.
    b.staticField("hideout", [] { return Value(MapScene::hideout); },
                  [](const Value& v) { MapScene::hideout = runtime::toString(v); });
    b.staticField("nextScene", [] { return Value(MapScene::nextScene); },
                  [](const Value& v) { MapScene::nextScene = runtime::toString(v); });
})

namespace {

constexpr double kGrowth = 1.5;  // a selected polaroid's scale over its resting one
constexpr double kLineSpacing = 0.15;
constexpr int kWhite = 0xFFFFFF;
// Bounds the search in getRandomWorldCoordinates, which would otherwise never end in an area with
// no free spot.
constexpr int kMaxCoordinateDraws = 100;

// Takes the name by value, so the erase works on a copy and the caller's folder name keeps its
// underscores for file paths.
std::string withoutUnderscores(std::string name) {
    std::erase(name, '_');
    return name;
}

// Accepts a null entity and answers null, so callers can pass an unchecked lookup and test only
// the result.
te::core::TransformComponent* transformOf(Entity* e) { return e ? e->get<te::core::TransformComponent>() : nullptr; }

// A missing field and a field that is not a string both read as an empty string.
std::string textAt(const Value& record, std::string_view key) {
    const Value v = content::get(record, key);
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

// The two sheet names of a folder differ only in the "ui" ending: "art_gallery" gives
// "polaroidartgalleryui" here and "polaroidartgallery" below. loadAssets, createPolaroid and
// cleanup all go through these two functions, so a change to the scheme has to be made here to
// keep the names in agreement.
std::string MapScene::uiSheetName(const std::string& folder) { return withoutUnderscores("polaroid" + folder + "ui"); }
std::string MapScene::worldSheetName(const std::string& folder) { return withoutUnderscores("polaroid" + folder); }

// The shared menu systems are placed between the camera control and the two systems specific to
// this screen. The music director that createEntities asks for is not added by name here, which is
// why that lookup is guarded against null.
MapScene::Systems MapScene::getSystems() {
    Systems list{runtime::make<te::control::CameraControlSystem>()};
    for (auto& system : menuScreenSystems()) list.push_back(std::move(system));
    list.push_back(runtime::make<ui::VeskerEscMenuSystem>());
    list.push_back(runtime::make<systems::ClickableHoverAnimationSystem>());
    return list;
}

MapScene::ComponentClasses MapScene::getComponents() {
    return {&components::MemoComponent::staticClass(),
            &components::UnlockTargetComponent::staticClass(),
            &components::UnlockComponent::staticClass(),
            &te::physics::RigidBodyComponent::staticClass(),
            &te::rendering::CameraPannerComponent::staticClass(),
            &te::game::TimerDestroyerComponent::staticClass(),
            &te::rendering::PixelTextComponent::staticClass(),
            &te::core::TweenerComponent::staticClass(),
            &te::movement::PositionLimiterComponent::staticClass(),
            &te::audio::AudioListenerComponent::staticClass(),
            &te::audio::AudioSourceComponent::staticClass(),
            &te::rendering::TextComponent::staticClass(),
            &te::control::CameraControlComponent::staticClass(),
            &te::control::DraggableComponent::staticClass(),
            &te::game::SpawnerComponent::staticClass(),
            &te::core::TransformComponent::staticClass(),
            &te::rendering::SpriteComponent::staticClass(),
            &te::control::ClickableComponent::staticClass(),
            &te::movement::SimpleMoverComponent::staticClass(),
            &te::control::SelectableComponent::staticClass(),
            &te::control::PointerTrackerComponent::staticClass(),
            &te::physics::ColliderComponent::staticClass()};
}

// Reads the game's scene-to-folder map and gives one entry per scene, without removing repeats;
// the result is empty when the game has no such map. Loading and cleanup both call it, so they
// cover the same folders as long as the map does not change in between.
std::vector<std::string> MapScene::mapFolders() const {
    std::vector<std::string> folders;
    if (game->sceneFolderNames)
        for (const auto& [scene, folder] : game->sceneFolderNames->map.entries()) folders.push_back(runtime::toString(folder));
    return folders;
}

void MapScene::loadAssets() {
    Scene::loadAssets();
    if (auto* audio = game->get_audioAssetManager()) audio->loadSounds({"musicMap"});
    loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::splash));
    te::rendering::SpritesheetManager* sheets = game->get_spritesheetManager();
    for (const std::string& folder : mapFolders()) {
        const std::string dir = "assets/maps/" + folder;
        if (sheets) {
            // One picture is registered under two names with different last arguments, 1 for the
            // ui sheet and 128 for the world sheet. Polaroids on the map use the world one. This
            // happens before info.json is read, so a folder with a bad info file still has its
            // sheets.
            sheets->addImage(uiSheetName(folder), dir + "/polaroid.png", {}, 1);
            sheets->addImage(worldSheetName(folder), dir + "/polaroid.png", {}, 128);
        }
        const std::optional<std::string> text = runtime::assets::readText(dir + "/info.json");
        // The default covers the missing file, since parse is not called then. A failed parse gets
        // the address of this string to report its own reason, and valid JSON of another kind,
        // such as an array, is reported in the branch below.
        std::string error = "the file cannot be read";
        const std::optional<Value> info = text ? runtime::json::parse(*text, &error) : std::nullopt;
        if (!info || !info->as<runtime::Record>()) {
            if (info) error = "not a JSON object";
            TRACE("ERROR! Could not read info.json for: " + folder + "\n" + error);
            // One bad folder costs only its own polaroid; the remaining folders are still read.
            continue;
        }
        locations->push(*info);
    }
}

// Undoes only the sound loading. The polaroid sheets are released in cleanup, after the entities
// that use them are gone.
void MapScene::unloadAssets() {
    if (auto* audio = game->get_audioAssetManager()) audio->unloadSounds({"musicMap"});
}

void MapScene::createCameras() {
    Entity* rig = game->spawn("cameraRig");
    // The zoom range is set only if the rig was spawned and has a camera control; without them the
    // screen camera is still set up.
    if (auto* control = rig ? rig->get<te::control::CameraControlComponent>() : nullptr) {
        control->minZoom = 0.75;
        control->maxZoom = 1.2;
    }
    useScreenCamera(*game);
}

void MapScene::createEntities() {
    ui::Analytics::loadMap("MapScene");
    if (auto* music = engine->getSystem<systems::MusicDirectorSystem>()) music->onlyThisMusic("musicMap");
    // Edge scrolling follows the fullscreen state as it is on entry; this line does not track
    // later changes.
    if (auto* control = engine->getSystem<te::control::CameraControlSystem>()) control->edgeScroll = game->get_isFullscreen();
    createMouseTracker(0.1, cc::CC_MOUSE, {cc::CC_UI, cc::CC_CHARACTERS, cc::CC_PLANNING_TARGET});

    EntityRef background = Entity::create(game->entityDefinitions->get("mapBackground"));
    placeAt(background.get(), 0, 0);
    engine->addEntity(background.get());

    backToHideout = Entity::create(game->entityDefinitions->get("backToHideout"));
    setClickCallback(backToHideout.get(), [this] { onBack(); });
    engine->addEntity(backToHideout.get());

    for (int i = 0; i < locations->length(); ++i) createPolaroid(locations->get(i));
    // Has to follow the loop above, because it walks the polaroids collected in mapObjects.
    createObjectives();

    game->stageResized.add<&MapScene::stageResize>(this);
    // Records that the handler is registered, so cleanup removes it only if creation got this far.
    listening_ = true;
    // Called once by hand, since the event only reports later changes. It also sets the rig's
    // limits, which firstView clamps against, so it must come before it.
    stageResize(game->get_w(), game->get_h());
    firstView();
}

// Builds the polaroid of one location, or nothing if the place is not unlocked, its map entity has
// no definition or the entity cannot be created. A missing name or mapEntity is treated as an
// empty string.
void MapScene::createPolaroid(const Value& info) {
    te::GameState* state = game->get_gameState();
    const tables::LevelInfo read = tables::levelInfo(info);
    const std::string level = read.name.value_or("");
    const Value record = state ? state->getUnlocked(level) : Value();
    namespace sf = te::savefile;
    if (!content::exactly(sf::field(record, &sf::Unlock::isUnlocked), false)) return;
    const std::string mapEntity = read.mapEntity.value_or("");
    // The entity name goes into the unlock record before the definition is looked up, so it is
    // stored even when the lookup fails and no polaroid appears.
    runtime::setField(record, sf::keyOf(&sf::Unlock::entity), Value(mapEntity));
    const Value definition = game->entityDefinitions->get(mapEntity);
    if (definition.isNull()) return;
    EntityRef polaroid = Entity::create(definition, nullptr, true);
    if (!polaroid) return;
    const bool revealed = content::exactly(sf::field(record, &sf::Unlock::isRevealed), false);
    // A revealed polaroid is put at the end of its tween path at once. One not yet revealed waits
    // at the start and joins the queue that update works through.
    setPositionFromTweener(polaroid.get(), revealed);
    if (!revealed) revealTargets.push_back(polaroid);
    if (auto* sprite = polaroid->get<te::rendering::SpriteComponent>()) {
        const std::string sheet = worldSheetName(game->getSceneFolderName(level));
        sprite->sheet = sheet;
        sprite->set_name(sheet);
    }
    auto* clickable = polaroid->get<te::control::ClickableComponent>();
    if (!clickable) {
        polaroid->add(te::Component::create<te::control::ClickableComponent>().get());
        // Fetched again from the entity, so that the callback below is set on the component the
        // entity actually holds.
        clickable = polaroid->get<te::control::ClickableComponent>();
    }
    for (Entity* name : polaroid->getChildEntitiesByTag("levelName"))  // the name and its shadow
        if (auto* text = name->get<te::rendering::PixelTextComponent>()) text->set_text(level);
    Entity* raw = polaroid.get();
    // The callback keeps a plain pointer to the entity; the reference pushed to mapObjects stands
    // for it until cleanup.
    clickable->callback = clickCallback([this, raw] { selectMap(raw); });
    // Remembers the scale before any selection changes it. Growing and shrinking are computed from
    // this value, so repeated selections do not add up. Only x is kept, so the scale is taken to
    // be the same on both axes.
    if (auto* transform = transformOf(raw)) restingScales_[raw] = transform->get_localScale().x;
    mapObjects.push_back(polaroid);
    engine->addEntity(raw);
}

// Finds the info of each polaroid by matching its definition's name against mapEntity, then adds a
// text line per objective under the child tagged "mapObjectives". Polaroids without a matching
// info or without objectives get no lines.
void MapScene::createObjectives() {
    const Value completed = game->get_gameState() ? game->get_gameState()->getCompletedObjectives() : Value();
    const Value lineDefinition = game->entityDefinitions->get("mapPolaroidObjective");
    for (const EntityRef& polaroid : mapObjects) {
        const std::string name = textAt(polaroid->definition(), "definitionVarName");
        Value info;
        // Stops at the first match, so if two locations name the same map entity, the earlier one
        // supplies the objectives.
        for (int i = 0; i < locations->length() && info.isNull(); ++i)
            if (tables::levelInfo(locations->get(i)).mapEntity.value_or("") == name) info = locations->get(i);
        if (info.isNull()) continue;
        const runtime::Ref<runtime::Array> objectives = tables::levelInfo(info).objectives;
        if (!objectives) {
            TRACE("no objectives found in " + runtime::toString(info));
            continue;
        }
        Entity* parent = firstTagged(polaroid.get(), "mapObjectives");
        for (int j = 0; j < objectives->length(); ++j) {
            const std::string objective =
                    content::readExact<tables::LevelObjective>(objectives->get(j)).name.value_or("");
            EntityRef line = Entity::create(lineDefinition, parent);
            if (auto* transform = transformOf(line.get())) transform->localPositionFromValues(0, -kLineSpacing * j);
            if (auto* text = line->get<te::rendering::PixelTextComponent>()) {
                // Lines start transparent and stay so until showObjectives raises their alpha on
                // selection.
                text->set_alpha(0);
                text->set_tint(content::has(completed, objective) ? systems::ObjectiveSystem::CompletedTextColor : kWhite);
                text->set_text("$" + objective);
            }
            // The parent polaroid was already added to the engine, so a line that is alive by now
            // is not added a second time.
            if (!line->alive) engine->addEntity(line.get());
        }
    }
}

// With useLastValue the entity goes to the end of its tween path, otherwise to the start. Without
// a tweener, or with an empty value list, it stays where it is and a warning is traced.
void MapScene::setPositionFromTweener(Entity* entity, bool useLastValue) {
    const std::optional<geom::Vec2> at = tweenEnd(entity, useLastValue);
    if (!at) {
        TRACE("WARNING! There is no TweenerComponent!");
        return;
    }
    placeAt(entity, at->x, at->y);
}

// Reads the first or last point of the tweener's values without running it. For a path of (0, 9)
// and (3, 2), last picks index 1 and gives (3, 2), while the first is (0, 9). This holds only
// while the values are still the reveal path: scaleTween replaces them with two scales.
std::optional<geom::Vec2> MapScene::tweenEnd(Entity* entity, bool last) {
    auto* tween = entity ? entity->get<te::core::TweenerComponent>() : nullptr;
    const int count = tween ? content::length(tween->values) : 0;
    if (count == 0) return std::nullopt;
    return runtime::Convert<geom::Vec2>::from(content::at(tween->values, last ? count - 1 : 0));
}

// The newest polaroid is the last one still waiting for its reveal, else the last one placed;
// the rig stands over its place on the map (where its reveal ends), kept inside the rig's
// limits, so the first frame already shows what the limiter would keep in view.
void MapScene::firstView() {
    const std::vector<EntityRef>& newest = revealTargets.empty() ? mapObjects : revealTargets;
    Entity* rig = engine->getEntityByName("cameraRig");
    auto* transform = transformOf(rig);
    auto* placed = newest.empty() ? nullptr : transformOf(newest.back().get());
    if (!transform || !placed) return;
    // A waiting polaroid still stands at the start of its path, so its current position is used
    // only when there is no path to read.
    geom::Vec2 at = tweenEnd(newest.back().get(), true).value_or(placed->get_position());
    // With the limits set by stageResize, x from -3 to 11 and y from -6 to 7, a polaroid at (14,
    // 2) puts the rig at (11, 2).
    if (auto* limits = rig->get<te::movement::PositionLimiterComponent>())
        at.setxy(std::clamp(at.x, limits->minX, limits->maxX), std::clamp(at.y, limits->minY, limits->maxY));
    transform->set_position(at);
}

// Handles a pending scene change first, then advances the reveal queue by at most one step: start
// the tween, wait for it, or record its arrival. The time step is not used, since the tweener does
// its own timing.
void MapScene::update(double) {
    if (loadNextScene) {
        // Lowered before the call, so a further update on this object does not request the scene
        // again.
        loadNextScene = false;
        game->loadScene(nextScene);
        return;
    }
    for (auto it = revealTargets.begin(); it != revealTargets.end(); ++it) {
        auto* tween = (*it)->get<te::core::TweenerComponent>();
        if (!tween) continue;
        revealTweener = Ref<te::core::TweenerComponent>(tween);
        // While the front reveal is moving, those behind it wait.
        if (tween->isTweening()) return;
        // A tween that is not running has either finished or never started; revealStarted_ tells
        // the two apart. It is set when the tween is started below, so a match here means the path
        // has been run.
        if (tween == revealStarted_) {
            // Arrived: the save remembers it, so the next visit places it at once.
            auto* unlock = (*it)->get<components::UnlockComponent>();
            if (unlock && game->get_gameState()) game->get_gameState()->setRevealed(unlock->level, unlock->target, unlock->item);
            revealStarted_ = nullptr;
            // Erasing invalidates the iterator, which is harmless only because the method returns
            // right after this branch. The next reveal starts on a later update.
            revealTargets.erase(it);
        } else {
            tween->reset(0);
            tween->set_enabled(true);
            revealStarted_ = tween;
        }
        return;
    }
}

// Reuses the polaroid's own tweener by overwriting its field, values and duration. The reveal path
// is lost from then on, which is one reason selectMap must not run while reveals are waiting.
// Without a tweener the scale simply does not change.
void MapScene::scaleTween(Entity* polaroid, double from, double to, double duration) {
    auto* tween = polaroid->get<te::core::TweenerComponent>();
    if (!tween) return;
    tween->field = "simpleLocalScale";
    tween->set_values(Value(runtime::newArray({Value(from), Value(to)})));
    tween->duration = duration;
    // Rewinds after the new values are in place, so the tween starts from the new first value and
    // not from where the last one stopped.
    tween->reset(0);
    tween->set_enabled(true);
}

// Lines are hidden through their alpha and the background through its enabled flag, so the
// entities stay in place and selecting again creates nothing.
void MapScene::showObjectives(Entity* polaroid, bool shown) {
    if (Entity* lines = firstTagged(polaroid, "mapObjectives"))
        for (Entity* line : lines->getChildEntitiesByTag("objective"))
            if (auto* text = line->get<te::rendering::PixelTextComponent>()) text->set_alpha(shown ? 1 : 0);
    Entity* background = firstTagged(polaroid, "objectiveBG");
    if (auto* sprite = background ? background->get<te::rendering::SpriteComponent>() : nullptr) sprite->set_enabled(shown);
}

// Handles a click on a polaroid. Clicks are ignored while a menu is open, while reveals are
// waiting, or when the polaroid has no level to go to. The first click marks it, shows its
// objectives, pans the camera to it and enlarges it; a click on the one already marked leaves for
// its level.
void MapScene::selectMap(Entity* polaroid) {
    if (game->get_menuShowing() || !revealTargets.empty() || !polaroid) return;
    auto* unlock = polaroid->get<components::UnlockComponent>();
    if (!unlock || unlock->level.empty()) return;
    // The previously selected polaroid is put back first, so that at most one is enlarged with its
    // objectives showing.
    if (selectedMap && selectedMap.get() != polaroid) {
        const double rest = restingScales_[selectedMap.get()];
        // Shrinks from the full grown size even if the growing was cut short. With a resting scale
        // of 0.8 it runs from 1.2 back to 0.8, in half the time the growing takes.
        scaleTween(selectedMap.get(), rest * kGrowth, rest, 0.05);
        showObjectives(selectedMap.get(), false);
    }
    if (selectedMap.get() == polaroid) return leaveFor(unlock->level);
    selectedMap = EntityRef(polaroid);
    showObjectives(polaroid, true);
    // The world camera's root is the rig that pans.
    auto* cameras = engine->getSystem<te::rendering::CameraSystem>();
    Entity* camera = cameras && cameras->current ? cameras->current->entity : nullptr;
    Entity* rig = camera ? camera->getRootEntity() : nullptr;
    if (auto* panner = rig ? rig->get<te::rendering::CameraPannerComponent>() : nullptr) {
        // The panner gets a single target, the polaroid's position at the time of the click. The
        // index -1 lies before that target's index 0, and with loop off the list is not meant to
        // repeat.
        panner->targets = Value(runtime::newArray({runtime::Convert<geom::Vec2>::to(transformOf(polaroid)->get_position())}));
        panner->currentTargetIndex = -1;
        panner->loop = false;
        panner->duration = 0.4;
        panner->set_enabled(true);
    }
    const double rest = restingScales_[polaroid];
    scaleTween(polaroid, rest, rest * kGrowth, 0.1);
}

// Unlike selectMap, this does not wait for the reveals; only an open menu blocks it.
void MapScene::onBack() {
    if (!game->get_menuShowing()) leaveFor(hideout);
}

// Shared exit for a chosen level and for the way back. It does not load the scene itself: the flag
// leaves that to update, so the click callback that led here can finish while the map still
// exists.
void MapScene::leaveFor(const std::string& scene) {
    nextScene = scene;
    showLoadingText();
    loadNextScene = true;
}

void MapScene::showLoadingText() {
    // The back button may already be gone, so it is removed only while alive. Taking it away also
    // means it cannot be clicked while the scene change is pending.
    if (backToHideout && backToHideout->alive) engine->removeEntity(backToHideout.get(), true);
    loading = Entity::create(game->entityDefinitions->get("loading"));
    engine->addEntity(loading.get());
    // The new loading text has no place yet; this call gives it one from the current screen size.
    stageResize(game->get_w(), game->get_h());
}

// Ignores its arguments, which only match the event's signature, and asks the engine for the
// screen size instead. The rig's limits are fixed map coordinates and do not depend on that size.
void MapScene::stageResize(int, int) {
    const geom::Vec2 size = screenSize(*engine);
    if (Entity* rig = engine->getEntityByName("cameraRig"))
        if (auto* limits = rig->get<te::movement::PositionLimiterComponent>()) {
            limits->minX = -3;
            limits->minY = -6;
            limits->maxX = 11;
            limits->maxY = 7;
        }
    // On a 1280 by 720 screen the back button goes to (20, 690) and the loading text to (1270,
    // 670).
    placeAt(backToHideout.get(), 20, size.y - 30);
    placeAt(loading.get(), size.x - 10, size.y - 50);
}

// Switches only whether the back button takes clicks; it stays visible, and nothing happens when
// there is no button.
void MapScene::setBackEnabled(bool enabled) {
    if (auto* clickable = backToHideout ? backToHideout->get<te::control::ClickableComponent>() : nullptr)
        clickable->set_enabled(enabled);
}

// Takes the screen down in dependency order: its entities, the resize handler, the base scene,
// then the sheets the polaroids drew from, and last the references and lookup tables.
void MapScene::cleanup() {
    // After showLoadingText the back button is already removed though still referenced, so the
    // alive test keeps it from being removed twice.
    for (const EntityRef& e : {loading, backToHideout})
        if (e && e->alive) engine->removeEntity(e.get(), true);
    for (const EntityRef& polaroid : mapObjects)
        if (polaroid->alive) engine->removeEntity(polaroid.get(), true);
    // The handler is bound to this object, so leaving it registered would let a later resize call
    // into a scene that is gone.
    if (listening_) game->stageResized.remove<&MapScene::stageResize>(this);
    listening_ = false;
    Scene::cleanup();
    if (te::rendering::SpritesheetManager* sheets = game->get_spritesheetManager())
        for (const std::string& folder : mapFolders()) {
            sheets->removeSheet(uiSheetName(folder));
            sheets->removeSheet(worldSheetName(folder));
        }
    revealTargets.clear();
    mapObjects.clear();
    selectedMap = nullptr;
    revealTweener = nullptr;
    revealStarted_ = nullptr;
    // The keys are plain entity pointers, so they must not outlive the polaroids released just
    // above.
    restingScales_.clear();
}

// Draws random points in a rectangle until one is clear of the taken points, and gives up after
// the draw limit. The caller always gets a point inside the rectangle, but it may be crowded: if
// no draw is clear, the last one is returned.
geom::Vec2 MapScene::getRandomWorldCoordinates(double minX, double maxX, double minY, double maxY, double spacingX,
                                               double spacingY, const std::vector<geom::Vec2>& taken) {
    // Bounds may come in either order: 11 and -3 become x0 = -3 and x1 = 11, and a random value of
    // 0.5 then gives x = 4.
    const double x0 = std::min(minX, maxX), x1 = std::max(minX, maxX);
    const double y0 = std::min(minY, maxY), y1 = std::max(minY, maxY);
    geom::Vec2 point;
    for (int draw = 0; draw < kMaxCoordinateDraws; ++draw) {
        point = geom::Vec2(x0 + runtime::random() * (x1 - x0), y0 + runtime::random() * (y1 - y0));
        const bool crowded = std::any_of(taken.begin(), taken.end(), [&](const geom::Vec2& p) {
            // A point is crowded only if it is too near on both axes, with the spacing itself
            // counted as too near. With spacing 2 by 1 and a taken point (5, 5), (6, 5.5) is
            // rejected, while (8, 5.5) passes because 3 exceeds 2.
            return std::abs(p.x - point.x) <= spacingX && std::abs(p.y - point.y) <= spacingY;
        });
        if (!crowded) break;
    }
    return point;
}

}  // namespace vesker::scenes
