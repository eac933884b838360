/*
 * Brings a scene's systems, assets, cameras and entities up on the game's engine and takes them
 * down again. The game calls init, then start, which runs the virtual hooks; the loaders and
 * entity builders further down are for those hooks to call and find their systems through the
 * engine, so they work only once the systems are added. The systems list is the record of what
 * cleanup must remove. The class binding at the top exposes the same operations to the runtime,
 * turning loose values into typed arguments.
 */
#include "engine/Scene.h"

#include "ecs/Component.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/Game.h"
#include "engine/Package.h"
#include "engine/ai/AISystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/spriter/SpriterSystem.h"
#include "engine/tiled/TileMapSystem.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"

namespace tarnwick::engine {

using ecs::core::Entity;
using ecs::core::System;
using runtime::Ref;
using runtime::Value;

namespace {

// A value that is not an array, null included, gives an empty list instead of an error, so loadAI
// can be called through the binding with only some of its lists.
std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    if (auto* a = list.as<runtime::Array>())
        for (const Value& v : a->items) out.push_back(runtime::toString(v));
    return out;
}

// As with texts, anything but an array counts as no groups at all.
std::vector<int> ints(const Value& list) {
    std::vector<int> out;
    if (auto* a = list.as<runtime::Array>())
        for (const Value& v : a->items) out.push_back(runtime::toInt(v));
    return out;
}

Value intArray(const std::vector<int>& values) {
    auto a = runtime::newArray();
    for (int v : values) a->push(v);
    return Value(a);
}

// One entry of a definition's "components": the class and, when given, its parameters.
Value componentEntry(const runtime::Class& cls, Ref<runtime::Record> parameters = {}) {
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(cls)));
    // The "d" key is left out altogether when there are no parameters, as for the trackers'
    // transforms.
    if (parameters) entry->set("d", Value(parameters));
    return Value(entry);
}

Value definitionOf(std::vector<Value> components) {
    auto definition = runtime::newRecord();
    definition->set("components", Value(runtime::newArray(std::move(components))));
    return Value(definition);
}

// Builds a new record on each call, because createMouseTracker adds a "layer" to the screen body
// that must not show up in the world body.
Ref<runtime::Record> trackerBody() {
    auto body = runtime::newRecord();
    body->set("isKinematic", true);
    body->set("isSensor", true);
    body->set("dynamicFriction", 0);
    body->set("density", 0);
    return body;
}

std::string entryText(const Value& entry, std::string_view key) {
    // A missing field and a field holding null both end up as the empty string, which sheetFiles
    // takes to mean that the entry names no such file.
    const Value v = runtime::hasField(entry, key) ? runtime::getField(entry, key) : Value();
    return v.isNull() ? std::string() : runtime::toString(v);
}

// The file of a sheet entry to name when the sheet did not load: the first one that is
// missing, else its definitions and bitmap (one of them does not parse).
std::string sheetFiles(const Value& entry) {
    for (const char* key : {"definitions", "bitmap", "heightmap"}) {
        // Keys the entry does not name are skipped. If the definitions exist but the bitmap does
        // not, the bitmap's path is returned; a missing heightmap is named only when both of the
        // others are in place or unnamed.
        const std::string path = entryText(entry, key);
        if (!path.empty() && !runtime::assets::exists(path)) return path;
    }
    return entryText(entry, "definitions") + " or " + entryText(entry, "bitmap");
}

}  // namespace

// The raw methods convert their arguments by hand, because they take lists, references or
// defaults. Those without a result return a null Value.
QUENDREL_DEFINE_CLASS(Scene, nullptr, [](runtime::ClassBuilder<Scene>& b) {
    using runtime::Args;
    using runtime::argAt;
    QUENDREL_FIELDS(b, payload, unloadScene, name);
    QUENDREL_METHODS(b, start, end, cleanup, update, updateComplete, menuShown, menuHidden);
    b.methodRaw("addDefaultWorldSpaceCamera", [](Scene& s, Args) { return Value(s.addDefaultWorldSpaceCamera()); });
    b.methodRaw("addDefaultScreenSpaceCamera", [](Scene& s, Args) { return Value(s.addDefaultScreenSpaceCamera()); });
    b.methodRaw("loadMap", [](Scene& s, Args a) {
        return Value(s.loadMap(argAt(a, 0), argAt(a, 1), argAt(a, 2), argAt(a, 3), argAt(a, 4), argAt(a, 5)));
    });
    b.methodRaw("loadSpritesheets", [](Scene& s, Args a) {
        s.loadSpritesheets(argAt(a, 0));
        return Value();
    });
    b.methodRaw("loadSpriterFiles", [](Scene& s, Args a) {
        s.loadSpriterFiles(texts(argAt(a, 0)));
        return Value();
    });
    b.methodRaw("loadAI", [](Scene& s, Args a) {
        s.loadAI(texts(argAt(a, 0)), texts(argAt(a, 1)), texts(argAt(a, 2)));
        return Value();
    });
    b.methodRaw("centerToMapMiddle", [](Scene& s, Args a) {
        auto* map = argAt(a, 0).as<tiled::TileMap>();
        auto* transform = argAt(a, 1).as<core::TransformComponent>();
        // centerToMapMiddle takes references, so a null or an object of another class has to be
        // stopped here, before the pointers are dereferenced.
        if (!map || !transform) runtime::raise(Value("Null Object Reference"));
        s.centerToMapMiddle(*map, *transform);
        return Value();
    });
    b.methodRaw("createMouseTracker", [](Scene& s, Args a) {
        const Value& radius = argAt(a, 0);
        const Value& group = argAt(a, 1);
        // Null stands for the C++ defaults, 0.5 and 0, which are repeated here and must change
        // together with the declaration in the header. An explicit radius of 0 is passed on as 0.
        return Value(s.createMouseTracker(radius.isNull() ? 0.5 : runtime::toNumber(radius),
                                          group.isNull() ? 0 : runtime::toInt(group), ints(argAt(a, 2)),
                                          ints(argAt(a, 3))));
    });
})

Scene::Scene() = default;
Scene::~Scene() = default;

// ---- called by the game ----------------------------------------------------------------------

void Scene::init(Game* g, platform::DisplayObjectContainer* c, const Value& p) {
    // The game must not be null and must already have its engine. Scene, engine and container are
    // linked by plain pointers, so nothing here keeps the game or the container alive.
    game = g;
    engine = g->engine.get();
    container = c;
    payload = p;
    systems.clear();
}

void Scene::start() {
    // The temporary lists last until their loops end. The class pointers refer to static class
    // objects, while each system needs the Ref that addSystem stores to outlive its list.
    for (const ComponentClasses& classes : {getCoreComponents(), getComponents()})
        for (const runtime::Class* cls : classes) Component::registerComponentType(*cls);
    for (const Systems& list : {getCoreSystems(), getSystems()})
        for (const Ref<System>& system : list) addSystem(system.get());
    loadAssets();
    // The atlases of the scenes before give their GL storage back, but for the ones this
    // scene asked for again; the rest of its own come back as it draws them.
    if (auto* context = game->get_context()) context->releaseAssetTextures();
    // Runs before the walk below, so the camera entities are already in the engine when the
    // systems are initialised.
    createCameras();
    // Physics is hooked up just before its own init, so that init finds the new node list in
    // place. The next pointer is read after initSystem returns, which means a system linked in
    // behind the current one during an init is still reached.
    for (System* system = engine->systems().head; system; system = system->next) {
        if (auto* physics = dynamic_cast<physics::PhysicsSystem*>(system)) hookUpPhysics(*physics);
        initSystem(system);
    }
    preCreateEntities();
    createEntities();
    postCreateEntities();
}

// The physics system makes its bodies again for every physics node now in the engine, on a
// fresh node list of the engine's.
void Scene::hookUpPhysics(physics::PhysicsSystem& physics) {
    const ecs::core::NodeClass& nodeClass = physics::PhysicsNode::nodeClass();
    {
        // The block limits how long this reference to the old list is held: it is gone before the
        // engine is asked to release the list.
        const std::shared_ptr<ecs::core::NodeList> old = engine->getNodeList(nodeClass);
        // Each node is reported as removed by hand, since the nodes stay in the engine and no
        // signal would announce them. Without this the bodies made for the old list would stay
        // beside the new ones.
        for (ecs::core::Node* node = old->head; node; node = node->next)
            physics.nodeRemoved(static_cast<physics::PhysicsNode*>(node));
        // Clears every listener of the old list, not just those of the physics system, so nothing
        // reacts to it any longer. Another listener on the physics nodes has to subscribe again on
        // the new list.
        old->nodeAdded.removeAll();
        old->nodeRemoved.removeAll();
    }
    engine->releaseNodeList(nodeClass);
    physics.nodeList = engine->getNodeList(nodeClass);
    // The signal reports only nodes that arrive later, so those already present are passed in
    // here. The functions are connected after this loop, and only if they are set.
    for (ecs::core::Node* node = physics.nodeList->head; node; node = node->next)
        physics.nodeAdded(static_cast<physics::PhysicsNode*>(node));
    if (physics.nodeAddedFunction) physics.nodeList->nodeAdded.add(physics.nodeAddedFunction);
    if (physics.nodeRemovedFunction) physics.nodeList->nodeRemoved.add(physics.nodeRemovedFunction);
}

void Scene::end() { unloadScene = true; }

void Scene::cleanup() {
    // Hooks that run from here on, unloadAssets among them, find no container.
    container = nullptr;
    // Without an engine, as before init or on a second call, the entity and system steps are
    // skipped, but the class registry is still emptied and unloadAssets still runs.
    if (engine) {
        // Entities go while the systems are still in the engine, so the systems are there to see
        // them leave.
        engine->removeAllEntities();
        while (!systems.empty()) {
            // The Ref is moved out before the entry is popped: it keeps the system alive through
            // removeSystem, and the list no longer holds the system if its removal leads back into
            // this scene.
            const Ref<System> system = std::move(systems.front());
            systems.pop_front();
            engine->removeSystem(system.get());
        }
    }
    engine = nullptr;
    systems.clear();
    // The registry is shared by all scenes and is emptied whole, so the next scene must register
    // even the core classes again. Its start does that.
    Component::clearRegisteredComponentTypes();
    // The engine pointer is already null here, so an override of unloadAssets can reach the engine
    // only through game.
    unloadAssets();
}

void Scene::update(double) {}
void Scene::updateComplete() {}
void Scene::menuShown() {}
void Scene::menuHidden() {}

// ---- systems -----------------------------------------------------------------------------

void Scene::addSystem(System* system) {
    // The Ref is stored before the engine is called, so cleanup finds the system even if adding it
    // raises. The engine also gets the system's own priority and the game and container that init
    // stored.
    systems.emplace_back(system);
    engine->addSystem(system, system->getSystemPriority(), game, container);
}

void Scene::initSystem(System* system) { system->init(); }

// ---- hooks ---------------------------------------------------------------------------------

Scene::Systems Scene::getCoreSystems() {
    // Every call makes new system objects, so the result is not a way to look up the running ones;
    // use the engine for that. An override should keep the CameraSystem, which the default cameras
    // and the mouse tracker require.
    return {runtime::make<rendering::RenderSystem>(), runtime::make<rendering::CameraSystem>(),
            runtime::make<core::TransformSystem>()};
}

Scene::ComponentClasses Scene::getCoreComponents() {
    return {&rendering::CameraComponent::staticClass(), &rendering::SpriteComponent::staticClass(),
            &core::TransformComponent::staticClass()};
}

Scene::Systems Scene::getSystems() { return {}; }
Scene::ComponentClasses Scene::getComponents() { return {}; }
void Scene::loadAssets() {}
void Scene::unloadAssets() {}

// An override replaces both cameras, so it has to call the one it wants to keep.
void Scene::createCameras() {
    addDefaultWorldSpaceCamera();
    addDefaultScreenSpaceCamera();
}

void Scene::preCreateEntities() {}
void Scene::createEntities() {}
void Scene::postCreateEntities() {}

// ---- for the hooks -------------------------------------------------------------------------

Entity* Scene::addDefaultWorldSpaceCamera() {
    auto* cameras = &engine->requireSystem<rendering::CameraSystem>();
    const Ref<Entity> camera = cameras->createDefaultWorldCamera(*game->get_worldLayers());
    engine->addEntity(camera.get());
    // The local Ref holds the entity until it has been added. The caller receives a plain pointer
    // that owns nothing.
    return camera.get();
}

Entity* Scene::addDefaultScreenSpaceCamera() {
    auto* cameras = &engine->requireSystem<rendering::CameraSystem>();
    const Ref<Entity> camera = cameras->createDefaultScreenCamera(*game->get_screenLayers());
    engine->addEntity(camera.get());
    return camera.get();
}

Ref<tiled::TileMap> Scene::loadMap(const Value& mapPath, const Value& tilesheetPath,
                                   const Value& spriteSheetDefinition, const Value& layerTags,
                                   const Value& loadAllObjects, const Value& forcedLayers) {
    auto* maps = &engine->requireSystem<tiled::TileMapSystem>();
    auto options = runtime::newRecord();
    options->set("mapPath", mapPath);
    options->set("tilesheetPath", tilesheetPath);
    options->set("spriteSheetDefinition", spriteSheetDefinition);
    options->set("layerTags", layerTags);
    // Only null becomes true; an explicit false is handed on unchanged.
    options->set("loadAllObjects", loadAllObjects.isNull() ? Value(true) : loadAllObjects);
    options->set("forcedLayers", forcedLayers);
    Ref<tiled::TileMap> map = maps->loadMap(Value(options));
    // The null result is turned into a failure here, so callers can use the returned map without a
    // check.
    if (!map) runtime::raise(Value("Could not load map: " + runtime::toString(mapPath)));
    return map;
}

void Scene::loadSpritesheets(const Value& definitions) {
    rendering::SpritesheetManager* sheets = game->get_spritesheetManager();
    auto load = [&](const std::string& sheet, const Value& entry) {
        // The manager is checked per entry, so an empty set of definitions passes even without a
        // rendering context.
        if (!sheets) runtime::raise(Value("No sprite sheets without a rendering context: " + sheet));
        sheets->addSpriteSheet(sheet, entry);
        // Success is judged by looking the sheet up after the call. Sheets added before the
        // failing one stay registered.
        if (!sheets->getSheet(sheet))
            runtime::raise(Value("Could not load sprite sheet " + sheet + ": " + sheetFiles(entry)));
    };
    // A value that is neither a record nor a string map, null included, loads nothing and raises
    // nothing.
    if (auto* record = definitions.as<runtime::Record>())
        for (const auto& [sheet, entry] : record->fields.entries()) load(sheet, entry);
    else if (auto* map = definitions.as<runtime::StringMap>())
        for (const auto& [sheet, entry] : map->map.entries()) load(sheet, entry);
}

void Scene::loadSpriterFiles(const std::vector<std::string>& files) {
    // The system is required even when the list is empty, unlike in loadAI, which asks for its
    // system once per path.
    auto* spriter = &engine->requireSystem<spriter::SpriterSystem>();
    for (const std::string& path : files) spriter->addScml(path);
}

void Scene::loadAI(const std::vector<std::string>& states, const std::vector<std::string>& reactions,
                   const std::vector<std::string>& brains) {
    using Loader = Value (ai::AISystem::*)(std::string_view);
    // The three kinds of file differ only in the loader, passed as a pointer to member, and share
    // one failure check: a null result raises with the path.
    auto loadAll = [this](const std::vector<std::string>& paths, Loader load) {
        for (const std::string& path : paths) {
            auto* planner = &engine->requireSystem<ai::AISystem>();
            if ((planner->*load)(path).isNull()) runtime::raise(Value("Could not load AI file: " + path));
        }
    };
    // The first failure ends the whole call, so a broken reaction file means that no brain is
    // loaded, while the states before it stay.
    loadAll(states, &ai::AISystem::_loadAIStates);
    loadAll(reactions, &ai::AISystem::_loadAIReactions);
    loadAll(brains, &ai::AISystem::_loadAIBrains);
}

void Scene::centerToMapMiddle(const tiled::TileMap& map, core::TransformComponent& transform) {
    // The move is relative: for a map with w 640 and h 480 it adds 320 and 240, so a transform at
    // the origin lands in the middle and a second call moves it on again.
    transform.translateWithValues(map.w * 0.5, map.h * 0.5);
}

// Builds each entity from a definition record with collider, body, tracker and transform. The
// collision group and senses go to both, but radius and collidesWith only to the world one: with
// radius 0.5 and senses {2}, the world collider gets 0.5 and {2}, the screen collider 3 and {2}.
Entity* Scene::createMouseTracker(double radius, int collisionGroup, const std::vector<int>& senses,
                                  const std::vector<int>& collidesWith) {
    using control::PointerTrackerComponent;
    using physics::ColliderComponent;
    using physics::RigidBodyComponent;
    auto* cameras = &engine->requireSystem<rendering::CameraSystem>();

    auto worldCollider = runtime::newRecord();
    worldCollider->set("radius", radius);
    worldCollider->set("collisionGroup", collisionGroup);
    // intArray makes a new array on every call, so the two colliders never share a list.
    worldCollider->set("senses", intArray(senses));
    worldCollider->set("collidesWith", intArray(collidesWith));
    auto worldTracker = runtime::newRecord();
    worldTracker->set("translateOnlyWhenDown", PointerTrackerComponent::NONE);
    worldTracker->set("directFollow", true);
    worldTracker->set("paintSelectWhenDown", PointerTrackerComponent::PRIMARY);
    const Ref<Entity> world = Entity::create(definitionOf({componentEntry(ColliderComponent::staticClass(), worldCollider),
                                                           componentEntry(RigidBodyComponent::staticClass(), trackerBody()),
                                                           componentEntry(PointerTrackerComponent::staticClass(), worldTracker),
                                                           componentEntry(core::TransformComponent::staticClass())}));
    engine->addEntity(world.get());

    auto screenCollider = runtime::newRecord();
    screenCollider->set("radius", 3);
    screenCollider->set("collisionGroup", collisionGroup);
    screenCollider->set("senses", intArray(senses));
    auto screenBody = trackerBody();
    const std::vector<int>& screenLayers = *game->get_screenLayers();
    // With screen layers {7, 8} the body goes on layer 7; with none configured it falls back to 0.
    screenBody->set("layer", screenLayers.empty() ? 0 : screenLayers.front());
    auto screenTracker = runtime::newRecord();
    screenTracker->set("translateOnlyWhenDown", PointerTrackerComponent::NONE);
    screenTracker->set("directFollow", true);
    // Takes the camera that the system holds at this moment, so call this after the screen camera
    // has been set up. The world tracker is given no camera entry.
    screenTracker->set("camera", Value(cameras->screen));
    const Ref<Entity> screen = Entity::create(definitionOf({componentEntry(ColliderComponent::staticClass(), screenCollider),
                                                            componentEntry(RigidBodyComponent::staticClass(), screenBody),
                                                            componentEntry(PointerTrackerComponent::staticClass(), screenTracker),
                                                            componentEntry(core::TransformComponent::staticClass())}));
    engine->addEntity(screen.get());
    // The screen entity is not handed back; cleanup removes it along with all the others.
    return world.get();
}

}  // namespace tarnwick::engine
