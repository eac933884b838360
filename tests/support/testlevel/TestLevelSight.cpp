/*
 * Gives the test level sight, fog of war, light measurement and ray sources and targets, through
 * free functions that work on the scene. addSystems, addComponents and loadDefinitions prepare the
 * engine, and createSight then needs the map, the current camera and both characters in place. Fog
 * takes two steps: createSight adds a second camera that renders to a texture, and showFog hooks
 * the fog renderer to it. addLights is likewise a separate call, which createSight does not make.
 */
#include "TestLevelSight.h"

#include <algorithm>
#include <numbers>

#include "TestLevelScene.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/FieldOfViewMarkerVisibilitySystem.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/FogOfWarSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/layers/Layer.h"
#include "engine/rendering/layers/LightmapLightingSystem.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/tiled/TileMap.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Objects.h"

namespace app_testing::sight {

using ecs::core::Entity;
using runtime::Value;
namespace te = tarnwick::engine;
namespace tg = tarnwick::engine::game;
namespace cc = vesker::categories;

namespace {

constexpr double kPi = std::numbers::pi;
// Ties addFogCamera, which gives the entity this name, to fogCamera, which finds it again by name.
constexpr const char* kFogCamera = "fogCamera";

// Sight rays are stopped by walls only; walls answer the path rays' group.
constexpr const char* kDefinitions = R"(package testlevel;
import tarnwick.engine.core.TransformComponent;
import tarnwick.engine.rendering.SpriteComponent;
import tarnwick.engine.physics.FieldOfViewComponent;
import tarnwick.engine.physics.FieldOfViewMarkerComponent;
import tarnwick.engine.game.FogOfWarTargetComponent;
import tarnwick.engine.game.RaySourceComponent;
import tarnwick.engine.game.RayTargetComponent;
import vesker.CollisionCategoryDefinitions;
import vesker.LayerDefinitions;
var light = {components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "lights", name: "0", manual: true, layer: LayerDefinitions.LAYER_LIGHTING}}
]};
var lastSeen = {name: "lastSeen", components: [
    {c: TransformComponent}
]};
var securityCamera = {name: "securityCamera", components: [
    {c: TransformComponent},
    {c: FieldOfViewComponent, d: {fov: 60, radius: 9, nearRadius: 0.5, group: "cameras",
        visionGroup: CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY,
        obstructors: [CollisionCategoryDefinitions.CC_WALLS]}},
    {c: RaySourceComponent}
]};
var sentry = {name: "sentry", components: [
    {c: TransformComponent},
    {c: SpriteComponent, d: {sheet: "characters", name: "guard", layer: LayerDefinitions.LAYER_OBJECTS}},
    {c: FieldOfViewComponent, d: {fov: 90, radius: 7, nearRadius: 0.5, brightnessAffectsVision: true,
        visionGroup: CollisionCategoryDefinitions.CC_AI_PATH_GENERATION_RAY,
        obstructors: [CollisionCategoryDefinitions.CC_WALLS]}},
    {c: FieldOfViewMarkerComponent, d: {calculateBrightness: true}},
    {c: FogOfWarTargetComponent, d: {enableComponentsWhenVisible: ["SpriteComponent"]}},
    {c: RaySourceComponent}
]};
var wallCorners = {components: [
    {c: TransformComponent},
    {c: RayTargetComponent, d: {targets: [
        {x: 1, y: -1}, {x: 6, y: -1}, {x: 7, y: -1}, {x: 11, y: -1},
        {x: 6, y: -4}, {x: 7, y: -4}, {x: 6, y: -6}, {x: 7, y: -6},
        {x: 1, y: -8}, {x: 6, y: -8}, {x: 7, y: -8}, {x: 11, y: -8}]}}
]};
)";

// Makes the parameter record for Component::create, in the same shape as a `d: {...}` block in the
// definition text.
Value fields(std::initializer_list<std::pair<const char*, Value>> list) {
    auto r = runtime::newRecord();
    for (const auto& [key, value] : list) r->set(key, value);
    return Value(r);
}

// Each call makes a new array, so the components are not handed one that a change through either
// would alter for both.
Value walls() { return Value(runtime::newArray({Value(cc::CC_WALLS)})); }

// The crew member is the fog's observer and a ray source; the guard is a sight target the
// fog hides, and sees in the light.
void addCharacterSight(TestLevelScene& scene) {
    // The crew member sees further than the guard, with a radius of 8 against 6: at a distance of
    // 7 the guard can be within the crew member's reach while the crew member is outside the
    // guard's.
    scene.crew->add(te::Component::create<tg::FieldOfViewComponent>(
        fields({{"fov", Value(120)}, {"radius", Value(8)}, {"nearRadius", Value(1)},
                {"visionGroup", Value(cc::CC_AI_PATH_GENERATION_RAY)}, {"obstructors", walls()}})));
    scene.crew->add(te::Component::create<tg::FogOfWarObserverComponent>());
    scene.crew->add(te::Component::create<tg::RaySourceComponent>());
    scene.crew->add(te::Component::create<tg::FieldOfViewMarkerComponent>(fields({{"calculateBrightness", Value(true)}})));
    scene.guard->add(te::Component::create<tg::FieldOfViewComponent>(
        fields({{"fov", Value(90)}, {"radius", Value(6)}, {"nearRadius", Value(0.5)},
                {"visionGroup", Value(cc::CC_AI_PATH_GENERATION_RAY)}, {"obstructors", walls()}})));
    scene.guard->add(te::Component::create<tg::FieldOfViewMarkerComponent>(fields({{"calculateBrightness", Value(true)}})));
    // Unlike the sentry, the guard has a marker definition. "lastSeen" is fetched from the table
    // here, so loadDefinitions must have run.
    scene.guard->add(te::Component::create<tg::FogOfWarTargetComponent>(
        fields({{"enableComponentsWhenVisible", Value(runtime::newArray({Value("SpriteComponent")}))},
                {"visualMarkerDefinition", scene.game->entityDefinitions->get("lastSeen")}})));
}

// The light buffers at map build, and the world camera's hook: lighting, then measurement.
void setUpLightLevels(TestLevelScene& scene, te::rendering::CameraComponent& world) {
    auto* renderer = scene.engine->getSystem<te::rendering::RenderSystem>();
    auto* lightLayer = dynamic_cast<te::rendering::Layer*>(renderer->findLayer(te::rendering::layers::LAYER_LIGHTING, true));
    auto* lights = scene.engine->getSystem<tg::FieldOfViewMarkerVisibilitySystem>();
    // The size is the map's at 128 pixels a unit, so 12 × 9 gives 1536 × 1152; the cast to int
    // drops any fraction.
    lights->setupRenderAllLightsToFBs(static_cast<int>(scene.map->w * 128), static_cast<int>(scene.map->h * 128), 128,
                                      128, lightLayer);
    auto* lighting = scene.engine->getSystem<te::rendering::LightmapLightingSystem>();
    // The lighting runs first so that the measurement comes after it. It is optional and skipped
    // when the system is missing, while the marker system is required. The hook captures plain
    // pointers, so both systems must live as long as the camera uses it, and assigning it replaces
    // any earlier hook.
    world.afterRender = [lighting, lights](te::rendering::CameraComponent& camera) {
        if (lighting) lighting->afterRender(camera);
        lights->afterRender(camera);
    };
}

// A second world camera over the same view draws into its frame buffer, for the fog
// renderer to compose onto the window once `showFog` hooks it.
void addFogCamera(TestLevelScene& scene, te::rendering::CameraComponent& world) {
    // The new camera takes the world camera's layers and depth, but position and scale are copied
    // once, so a later move of the world camera is not followed.
    auto& cameras = *scene.engine->getSystem<te::rendering::CameraSystem>();
    runtime::Ref<Entity> e = cameras.createDefaultWorldCamera(world.renderLayers, world.depth);
    e->name = kFogCamera;
    auto* t = e->get<te::core::TransformComponent>();
    t->set_localPosition(world.transform->get_localPosition());
    t->set_localScale(world.transform->get_localScale());
    auto* camera = e->get<te::rendering::CameraComponent>();
    camera->renderToTexture = true;
    scene.engine->addEntity(e.get());
}


// The cameras' group relays to the patrolling guard.
void relayCamerasToGuard(TestLevelScene& scene) {
    // Calls the node's handler directly, without a brain; the node and its executor are locals
    // that end with this function. The string "cameras" has to match the `group` of the
    // securityCamera definition, or the relay would be set for a group that camera is not in.
    auto* sight = scene.engine->getSystem<tg::FieldOfViewSystem>();
    auto relay = runtime::make<tg::SetRelayStateAINode>(std::string("cameras"), true, scene.guard);
    te::ai::AIComponentNode executor;
    sight->setRelayStateAINodeHandler(*relay, executor, 0);
}

}  // namespace

void addSystems(te::Scene::Systems& systems) {
    auto fog = runtime::make<tg::FogOfWarAreaVisibilitySystem>(cc::CC_AI_PATH_GENERATION_RAY, cc::CC_WALLS);
    fog->fboScaleFactor = 1.0 / 32;  // ±16 units around the origin: the whole level, 32 fog pixels a unit
    systems.insert(systems.end(), {runtime::make<tg::FieldOfViewSystem>(),
                                   runtime::make<tg::FieldOfViewMarkerVisibilitySystem>(),
                                   runtime::make<tg::FogOfWarSystem>(), fog});
}

void addComponents(te::Scene::ComponentClasses& classes) {
    classes.insert(classes.end(), {&tg::FieldOfViewComponent::staticClass(), &tg::FieldOfViewMarkerComponent::staticClass(),
                                   &tg::FogOfWarTargetComponent::staticClass(), &tg::FogOfWarObserverComponent::staticClass(),
                                   &tg::RaySourceComponent::staticClass(), &tg::RayTargetComponent::staticClass()});
}

void loadDefinitions(te::Game& game) {
    te::EntityDefinitionsLoader loader;
    loader.loadText(kDefinitions, "testlevel sight definitions", game.entityDefinitions);
}

void createSight(TestLevelScene& scene) {
    auto& world = *scene.engine->getSystem<te::rendering::CameraSystem>()->current;
    setUpLightLevels(scene, world);
    addFogCamera(scene, world);
    // Spawned without a position, since its targets are given in level coordinates. They are the
    // corners of the two rooms, x from 1 to 6 and from 7 to 11, and of the gap between y = -4 and
    // y = -6, whose middle is the door at (6.5, -5).
    scene.game->spawn("wallCorners");
    // By the directions noted here, an angle of 0 faces up and negative angles turn
    // counter-clockwise: -π/2 is a quarter turn to the left, and -0.75π goes an eighth of a turn
    // further, to the lower left.
    scene.game->spawn("sentry", sentryPost.x, sentryPost.y, -kPi / 2);      // facing −x, the door
    scene.game->spawn("securityCamera", cameraMount.x, cameraMount.y, -kPi * 0.75);  // towards the lower left
    addCharacterSight(scene);
    relayCamerasToGuard(scene);
}

void addLights(TestLevelScene& scene) {
    struct Light {
        geom::Vec2 at;
        double scale;
    };
    // The largest light sits in the middle of the left room, the smallest in the door gap and the
    // third in the upper part of the right room. Calling this again would add three more.
    for (const Light& l : {Light{{3.5, -4.5}, 3.5}, Light{{6.5, -5}, 1.2}, Light{{9, -2.5}, 2}}) {
        Entity* e = scene.game->spawn("light", l.at.x, l.at.y);
        e->get<te::core::TransformComponent>()->localScaleFromValues(l.scale, l.scale);
    }
}

// Needs createSight first, since the hook goes on the camera it added. A second call only replaces
// the hook with an equal one.
void showFog(TestLevelScene& scene) {
    auto* fog = scene.engine->getSystem<tg::FogOfWarAreaVisibilitySystem>();
    fogCamera(scene)->afterRender = [fog](te::rendering::CameraComponent& c) { fog->afterRender(c); };
}

// Returns null when no entity has the name, as before createSight.
te::rendering::CameraComponent* fogCamera(TestLevelScene& scene) {
    Entity* e = scene.engine->getEntityByName(kFogCamera);
    return e ? e->get<te::rendering::CameraComponent>() : nullptr;
}

}  // namespace app_testing::sight
