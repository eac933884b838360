/*
 * Sets up what playable levels share and keeps the camera inside the map. preCreateEntities and
 * createCameras have to run before createMap, which relies on the physics system and the camera
 * rig they store. createMap then reads the info file, loads music and objectives, loads the map,
 * applies saved items, and finally places the camera, the light measurement and four boundary
 * walls. After that, update only rewrites the rig's limits when the view changes. World x runs
 * from 0 to the map's width, while y runs downwards from 0 to minus its height.
 */
#include "heist/scenes/LevelBase.h"

#include <algorithm>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/PersistedData.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/services/SaveFile.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/movement/PositionLimiterComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/tiled/TileMap.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/presentation/MusicDirectorSystem.h"
#include "heist/progression/ObjectiveSystem.h"
#include "heist/progression/SaveSystem.h"
#include "heist/scenes/Package.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/tables/LevelInfo.h"
#include "heist/tables/SpriteSheetDefinitions.h"
#include "heist/ui/Analytics.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace vesker::scenes {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
namespace te = tarnwick::engine;
namespace cc = vesker::categories;
namespace content = runtime::content;

QUENDREL_DEFINE_CLASS(LevelBase, &te::Scene::staticClass(), [](runtime::ClassBuilder<LevelBase>& b) {
    QUENDREL_FIELDS(b, cameraRig, pl, worldCameraComponent, physicsSystem, mapInfo, map, previousW, previousH,
                    previousScaleX, previousScaleY);
    QUENDREL_METHODS(b, analyticsMapLoad, addLevelBoundsCollider);
})

namespace {

// The level info's "music" when it is a clip name or a role table; anything else is absent.
Value musicOf(const Value& info) {
    const Value v = tables::levelInfo(info).music;
    return v.isString() || v.as<runtime::Record>() ? v : Value();
}

Value texts(const std::vector<std::string>& list) {
    auto array = runtime::newArray();
    for (const std::string& s : list) array->push(s);
    return Value(array);
}

Value intList(std::initializer_list<int> list) {
    auto array = runtime::newArray();
    for (int i : list) array->push(i);
    return Value(array);
}

Value componentEntry(const runtime::Class& cls, const Ref<runtime::Record>& parameters) {
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(cls)));
    entry->set("d", Value(parameters));
    return Value(entry);
}

// The most times a level may ask for one objective, each an entry of the objective system's
// list of those still to do: far past the objective entities a level holds (the real levels
// ask for two at most).
constexpr int kMaxRequireAmount = 1000;

// The info file as a JSON object; raises naming the file when it is missing or broken, so the
// level's start fails and the game goes on.
Value readLevelInfo(const std::string& path) {
    const std::optional<std::string> text = runtime::assets::readText(path);
    if (!text) runtime::raise(Value("Could not read the level info " + path));
    // Preset for text that parses but holds something other than an object, such as an array.
    std::string error = "not a JSON object";
    const std::optional<Value> parsed = runtime::json::parse(*text, &error);
    if (!parsed || !parsed->as<runtime::Record>()) runtime::raise(Value("Could not parse the level info " + path + ": " + error));
    return *parsed;
}

// Takes the first child with the tag. A missing child and a child without a camera raise the same
// error, so callers can use the result without a null test.
te::rendering::CameraComponent* cameraOfChild(Entity& rig, const char* tag) {
    const std::vector<Entity*> found = rig.getChildEntitiesByTag(tag);
    auto* camera = found.empty() ? nullptr : found.front()->get<te::rendering::CameraComponent>();
    if (!camera) runtime::raise(Value(std::string("The camera rig has no child tagged \"") + tag + "\" with a camera"));
    return camera;
}

}  // namespace

void LevelBase::cleanup() {
    // Has to come first: the base cleanup unloads the music, and unloadAssets still needs
    // `clipNames`, which is cleared at the end.
    Scene::cleanup();
    physicsSystem = nullptr;
    cameraRig = nullptr;
    pl = nullptr;
    worldCameraComponent = nullptr;
    map = nullptr;
    mapInfo = Value();
    clipNames.clear();
}

void LevelBase::loadAssets() {
    Scene::loadAssets();
    loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::mission));
    loadSpritesheets(SpriteSheetDefinitions::group(SpriteSheetDefinitions::splash));
    loadSpriterFiles({"assets/spritesheets/goonA_003.scml", "assets/spritesheets/spriterFX.scml"});
}

void LevelBase::unloadAssets() {
    if (auto* audio = game->get_audioAssetManager()) audio->unloadSounds(clipNames);
}

void LevelBase::preCreateEntities() {
    // The handler has to be registered before createMap loads a map.
    engine->requireSystem<te::tiled::TileMapSystem>().registerMapHandler(ai::VeskerMapHandler::staticClass());
    // Kept in a field because setUpLightMeasurement later reads its `meter`.
    physicsSystem = Ref<te::physics::PhysicsSystem>(&engine->requireSystem<te::physics::PhysicsSystem>());
    loadAI({"assets/ai/States.hx"}, {"assets/ai/Reactions.hx"}, {"assets/ai/Brains.hx"});
}

void LevelBase::createCameras() {
    auto* cameras = &engine->requireSystem<te::rendering::CameraSystem>();
    Entity* rig = game->spawn("cameraRig");
    Entity* ui = game->spawn("uiCamera");
    auto* uiCamera = ui ? ui->get<te::rendering::CameraComponent>() : nullptr;
    // Checked before the rig is used, so a missing definition fails the level's start with a
    // message instead of a null access.
    if (!rig || !uiCamera) runtime::raise(Value("The level needs the definitions \"cameraRig\" and \"uiCamera\""));
    cameraRig = Ref<Entity>(rig);
    // May be null when the rig has no limiter; update then returns early and the rig is left
    // without limits from here.
    pl = Ref<te::movement::PositionLimiterComponent>(rig->get<te::movement::PositionLimiterComponent>());
    te::rendering::CameraComponent* world = cameraOfChild(*rig, "worldCamera");
    te::rendering::CameraComponent* lighting = cameraOfChild(*rig, "lightingCamera");
    cameras->screen = Ref<te::rendering::CameraComponent>(uiCamera);
    worldCameraComponent = Ref<te::rendering::CameraComponent>(world);
    world->renderToTexture = true;
    world->renderHeightmap = true;
    auto* lights = &engine->requireSystem<te::rendering::LightmapLightingSystem>();
    lights->mainCamera = worldCameraComponent;
    auto* marker = &engine->requireSystem<te::game::FieldOfViewMarkerVisibilitySystem>();
    // One callback serves both systems, the lights before the marker. It holds plain pointers to
    // them, so both must live as long as this camera can still render.
    lighting->afterRender = [lights, marker](te::rendering::CameraComponent& camera) {
        lights->afterRender(camera);
        marker->afterRender(camera);
    };
}

void LevelBase::update(double) {
    if (!map || !pl || !worldCameraComponent) return;  // a level whose map never loaded
    te::rendering::CameraComponent& camera = *worldCameraComponent;
    const int width = camera.get_width();
    const int height = camera.get_height();
    const geom::Vec2 scale = camera.transform ? camera.transform->get_scale() : geom::Vec2(1, 1);
    // The four values are compared exactly, since they are stored unchanged below. The map's size
    // is not part of the test, so changing it alone does not refresh the limits.
    if (width == previousW && height == previousH && scale.x == previousScaleX && scale.y == previousScaleY) return;
    // Half the visible extent in world units: zooming in shrinks it. A width of 40 at scale 2
    // shows 20 units, so halfW is 10.
    const double halfW = width * 0.5 / scale.x;
    const double halfH = height * 0.5 / scale.y;
    // When the map is narrower (lower) than the view the two limits of that axis change places.
    auto limits = [](double a, double b, double& min, double& max) {
        min = b < a ? b : a;
        max = b > a ? b : a;
    };
    // With halfW 10, a map 30 wide gives 10 to 20, which keeps the view's edges on the map. A map
    // 16 wide gives 10 and 6, which are swapped to 6 and 10 so that min never exceeds max.
    limits(halfW, map->w - halfW, pl->minX, pl->maxX);
    // The same for the downward y axis: with halfH 5 and a map 20 high the rig may move between
    // -15 and -5.
    limits(halfH - map->h, -halfH, pl->minY, pl->maxY);
    previousW = width;
    previousH = height;
    previousScaleX = scale.x;
    previousScaleY = scale.y;
}

void LevelBase::lookAtEntities(const std::vector<Entity*>& entities) {
    if (entities.empty() || !cameraRig) return;
    int count = 0;
    geom::Vec2 sum;
    for (Entity* e : entities) {
        auto* transform = e ? e->get<te::core::TransformComponent>() : nullptr;
        if (!transform) continue;
        const geom::Vec2& p = transform->get_position();
        sum.x += p.x;
        sum.y += p.y;
        ++count;
    }
    // Without a single transform there is no mean: the rig stays where it was.
    if (count == 0) return;
    // Divides by the number of transforms found, not by the list's size, so skipped entities do
    // not pull the mean towards the origin. Positions (2, -4) and (6, -8) plus one entity without
    // a transform give (4, -6).
    cameraRig->get<te::core::TransformComponent>()->positionFromValues(sum.x / count, sum.y / count);
}

Entity* LevelBase::spawn(std::string_view name, double x, double y, double rotation, double scale) {
    // Converts degrees to the radians the game's spawn takes: 90 becomes about 1.571.
    return game->spawn(name, x, y, rotation * std::numbers::pi / 180, scale);
}

Entity* LevelBase::spawnAtHotspot(std::string_view name, std::string_view hotspotName, double x, double y,
                                  double rotation, double scale) {
    return game->spawnAtHotspot(name, hotspotName, x, y, rotation * std::numbers::pi / 180, scale);
}

void LevelBase::analyticsMapLoad() {
    ui::Analytics::loadMap(std::string(getClass()->shortName()));
}

// --- The map ---------------------------------------------------------------------------------

std::string LevelBase::levelName(const Value& info) const {
    // createMap uses this name as the key for saved level data, the latest level and the
    // objectives, so changing it in an info file cuts the level off from what was saved under the
    // old one.
    if (std::optional<std::string> given = tables::levelInfo(info).name) return *given;
    TRACE("WARNING: The level info of " + name + " has no \"name\"; the scene name is used");
    return name;
}

void LevelBase::fillObjectives(const Value& info, const std::string& level, const std::string& file) {
    auto* objectives = engine->getSystem<systems::ObjectiveSystem>();
    const tables::LevelInfo read = tables::levelInfo(info);
    // Without an objectives list the function ends here, so `intel` and `levelName` keep their
    // values too.
    if (!objectives || !read.objectives) return;
    if (!objectives->objectives) objectives->objectives = runtime::newArray();
    for (std::size_t i = 0; i < read.objectives->items.size(); ++i) {
        const auto objective = content::readExact<tables::LevelObjective>(read.objectives->items[i]);
        if (!objective.name) continue;
        objectives->objectives->push(Value(*objective.name));
        const double amount = objective.requireAmount;
        // Written as a negated comparison so that NaN, which fails every ordering test, also lands
        // here and never reaches the cast to int below. The name has already been pushed once,
        // which is why the branch can simply continue.
        if (!(amount <= kMaxRequireAmount)) {
            TRACE("WARNING: The level info " + file + ": \"objectives[" + std::to_string(i) +
                  "].requireAmount\" is " + runtime::toString(Value(amount)) + ", more than the " +
                  std::to_string(kMaxRequireAmount) + " times a level may ask for an objective; \"" +
                  *objective.name + "\" is required once");
            continue;
        }
        // The cast drops the fraction, so 2.9 counts as 2.
        const int times = amount < 2 ? 1 : static_cast<int>(amount);  // below 2 (or -infinite), once
        // Starts at 1 because the push to `objectives` above stands for the first time: an amount
        // of 3 adds one entry there and two here.
        for (int k = 1; k < times; ++k) objectives->requiredObjectives->push(Value(*objective.name));
    }
    if (read.intel) objectives->intel = *read.intel;
    objectives->levelName = level;
}

Value LevelBase::forcedLayers(const std::string& level) const {
    auto forced = runtime::newArray();
    namespace sf = te::savefile;
    // Collects the saved objectives whose spawnedLevels does not name this level. One that lists
    // only "A" is forced in level "B" but not in "A". Without an objectives record the result is
    // an empty list.
    if (const runtime::Ref<runtime::Record> done = sf::read(game->currentSave.get(), &sf::SaveRecord::objectives))
        for (const auto& [objective, entry] : done->fields.entries()) {
            const Value spawned = sf::field(entry, &sf::Objective::spawnedLevels);
            bool listed = false;
            for (int i = 0; i < content::length(spawned) && !listed; ++i) listed = content::at(spawned, i) == Value(level);
            if (!listed) forced->push(objective);
        }
    return Value(forced);
}

Ref<te::tiled::TileMap> LevelBase::createMap(const std::string& folder, const std::string& mapName,
                                             bool showTileCoordinates) {
    analyticsMapLoad();
    const std::string infoFile = "assets/maps/" + mapName + "/info.json";
    // Raises on a missing or broken file, before music, objectives or the save have been touched.
    mapInfo = readLevelInfo(infoFile);
    const std::string level = levelName(mapInfo);

    auto* music = &engine->requireSystem<systems::MusicDirectorSystem>();
    clipNames = music->parseMusicToLoad(musicOf(mapInfo));
    // Seasonal tracks are added only when not yet listed. The list has to be complete before
    // loadSounds, because unloadAssets later releases exactly these names.
    for (const std::string& track : music->seasonalTracks())
        if (std::find(clipNames.begin(), clipNames.end(), track) == clipNames.end()) clipNames.push_back(track);
    if (auto* audio = game->get_audioAssetManager()) audio->loadSounds(clipNames);
    fillObjectives(mapInfo, level, infoFile);

    // Only a stored boolean true counts; a missing key or another type selects the "default"
    // layer.
    const bool halloween = game->gameData && game->gameData->get("halloween") == Value(true);
    auto* saves = engine->getSystem<systems::SaveSystem>();
    // Read once, because it decides both the flag passed to loadMap and whether the saved items
    // are loaded afterwards. It can only be true when `saves` is not null, so the later call needs
    // no second test.
    const bool saved = saves && saves->hasLevelData(level);
    // The hideout and the map scene are left out, so the save keeps the last other level entered
    // as its latest.
    if (level != "Hideout" && level != "MapScene" && !level.empty() && game->currentSave)
        te::savefile::set(*game->currentSave, &te::savefile::SaveRecord::latestLevel, Value(level));
    map = loadMap(Value("assets/maps/" + folder + "/" + mapName + ".json"), Value("assets/tilesheets/"), Value(),
                  texts({halloween ? "halloween" : "default"}), Value(!saved), forcedLayers(level));
    if (saved) saves->loadLevelItems(level);
    if (saves) saves->updateGameStats();

    // The pointer senses the buttons, the characters and the planning targets, which sense it back.
    createMouseTracker(0.1, cc::CC_MOUSE, {cc::CC_UI, cc::CC_CHARACTERS, cc::CC_PLANNING_TARGET});
    if (showTileCoordinates) addTileCoordinatesTexts(*map);
    // Needs `map` and the rig from createCameras, so it cannot move above loadMap.
    firstView();
    setUpLightMeasurement();
    const double w = map->w;
    const double h = map->h;
    // Each wall is 5 thick and centred 2.5 outside the map, so its inner face lies on the edge.
    // The top and bottom walls are 5 longer than the map: for a width of 40 they run from -2.5 to
    // 42.5 and meet the side walls without a gap at the corners.
    addLevelBoundsCollider(w / 2, 2.5, w + 5, 5);
    addLevelBoundsCollider(w / 2, -h - 2.5, w + 5, 5);
    addLevelBoundsCollider(-2.5, -h / 2, 5, h);
    addLevelBoundsCollider(w + 2.5, -h / 2, 5, h);
    return map;
}

void LevelBase::firstView() {
    // A marked entity wins over the crew, and the crew over the middle of the map. The choice is
    // made on presence alone: a marked entity without a transform leaves the rig in place and does
    // not fall through to the crew.
    if (Entity* marked = engine->getEntityByName("lookAtThis")) return lookAtEntities({marked});
    const std::vector<Entity*>& crew = engine->getEntitiesByTag("goon");
    if (!crew.empty()) return lookAtEntities(crew);
    centerToMapMiddle(*map, *cameraRig->get<te::core::TransformComponent>());
}

void LevelBase::setUpLightMeasurement() {
    auto* marker = &engine->requireSystem<te::game::FieldOfViewMarkerVisibilitySystem>();
    auto* renderer = &engine->requireSystem<te::rendering::RenderSystem>();
    auto* layer = dynamic_cast<te::rendering::Layer*>(renderer->findLayer(te::rendering::layers::LAYER_LIGHTING, true));
    const double meter = physicsSystem->meter;
    // Sizes are world units times `meter`, cut to whole numbers. A map of 40 by 20 with a meter of
    // 32 passes 1280, 640, 32 and 32.
    marker->setupRenderAllLightsToFBs(static_cast<int>(map->w * meter), static_cast<int>(map->h * meter),
                                      static_cast<int>(meter), static_cast<int>(meter), layer);
}

void LevelBase::addLevelBoundsCollider(double x, double y, double width, double height) {
    auto transform = runtime::newRecord();
    transform->set("x", x);
    transform->set("y", y);
    auto collider = runtime::newRecord();
    collider->set("width", width);
    collider->set("height", height);
    collider->set("collisionGroup", cc::CC_WALLS);
    // The categories the walls collide with. A new kind of object that has to stop at the map's
    // edge needs its category here.
    collider->set("collidesWith", intList({cc::CC_CHARACTER_CORE, cc::CC_STATIC_OBSTACLE, cc::CC_DYNAMIC_OBSTACLE,
                                           cc::CC_AI_PATH_GENERATION_RAY, cc::CC_OBJECTS, cc::CC_LIGHT_DYNAMIC_OBSTACLE,
                                           cc::CC_VISION}));
    auto body = runtime::newRecord();
    // Keeps the wall fixed in place.
    body->set("isDynamic", false);
    auto definition = runtime::newRecord();
    definition->set("components",
                    Value(runtime::newArray({componentEntry(te::core::TransformComponent::staticClass(), transform),
                                             componentEntry(te::physics::ColliderComponent::staticClass(), collider),
                                             componentEntry(te::physics::RigidBodyComponent::staticClass(), body)})));
    const Ref<Entity> wall = Entity::create(Value(definition));
    engine->addEntity(wall.get());
}

void LevelBase::addTileCoordinatesTexts(te::tiled::TileMap& tiles) {
    // One font record is shared by the labels of the whole map, so a change to it concerns every
    // cell.
    auto font = runtime::newRecord();
    font->set("layer", te::rendering::layers::LAYER_IN_GAME_UI);
    font->set("sheet", "fonts");
    font->set("scale", 0.5);
    for (int x = 0; x < tiles.w; ++x)
        for (int y = 0; y < tiles.h; ++y) {
            // Cells are stored row by row: in a map 10 wide, column 3 of row 2 is entry 23. The
            // bounds test covers a list shorter than width times height.
            const std::size_t index = static_cast<std::size_t>(tiles.w * y + x);
            Entity* cell = index < tiles.entities.size() ? tiles.entities[index].get() : nullptr;
            if (!cell) continue;
            auto parameters = runtime::newRecord();
            parameters->set("text", std::to_string(x) + "," + std::to_string(y));
            parameters->set("spacing", 1);
            parameters->set("fontDefinition", Value(font));
            auto text = te::rendering::PixelTextComponent::make(Value(parameters));
            text->align = te::rendering::TextAlign::center;
            cell->add(text);
        }
}

}  // namespace vesker::scenes
