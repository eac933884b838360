// A headless level for the navigation tests: an engine with the transform, physics (meter
// 128), AI and tile-map systems, a definitions table with a "wall" (static, blocking the
// path-generation rays), the component classes registered by short name, and helpers that
// load the fixture map of fixtures/ with the waypoint graph builder and place bodies, doors
// and hotspots.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/tiled/TileMapSystem.h"
#include "heist/ai/VeskerMapHandler.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/navigation/EntranceSystem.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Assets.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/Json.h"
#include "support/TestServices.h"

namespace navigation_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::ai::AIWaypointComponent;
using tarnwick::engine::ai::GraphNode;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::navigation::HotspotComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::PhysicsSystem;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::tiled::TileMap;
using tarnwick::engine::tiled::TileMapSystem;
namespace cc = vesker::categories;

using test_support::def;
using test_support::entry;
using test_support::parse;

struct Cell {
    int x, y;
};

class NavigationFixture : public testing::Test {
protected:
    void SetUp() override {
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        tarnwick::engine::rendering::registerSpriteClasses();
        tarnwick::engine::tiled::registerTiledClasses();
        tarnwick::engine::navigation::registerNavigationClasses();
        (void)vesker::ai::VeskerMapHandler::staticClass();
        (void)vesker::navigation::EntranceComponent::staticClass();
        for (const runtime::Class* c :
             {&TransformComponent::staticClass(), &tarnwick::engine::rendering::SpriteComponent::staticClass(),
              &ColliderComponent::staticClass(), &RigidBodyComponent::staticClass(), &HotspotComponent::staticClass()})
            Component::registerComponentType(*c);
        runtime::setRandomSeed(1234);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.layers = test_support::physicsLayers({{0, "world"}});
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(physics.get(), physics->getSystemPriority(), &game);
        engine->addSystem(tiles.get(), 17, &game);
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        engine->addSystem(garbage.get(), garbage->getSystemPriority(), &game);
        ai->init();
        game.definitions->set(
            "wall", def({entry(RigidBodyComponent::staticClass(), R"({"isDynamic": false, "isSensor": false})"),
                         entry(ColliderComponent::staticClass(), R"({"collisionGroup": 1, "collidesWith": [2, 256]})")}));
        game.definitions->set(
            "hotspot", def({entry(RigidBodyComponent::staticClass(), R"({"isDynamic": false, "isSensor": true})"),
                            entry(ColliderComponent::staticClass(), R"({"collisionGroup": 64, "senses": [2]})"),
                            entry(HotspotComponent::staticClass(), "{}")}));
        previousRoot = runtime::assets::root();
        runtime::assets::setRoot(QUENDREL_TEST_DIR);
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
        runtime::assets::setRoot(previousRoot);
    }

    // Loads fixtures/<name> with the graph builder registered, then runs one frame so that the
    // AI system builds the arcs.
    Ref<TileMap> loadLevel(const std::string& name = "graph.json") {
        tiles->registerMapHandler(vesker::ai::VeskerMapHandler::staticClass());
        Ref<TileMap> map = tiles->loadMap(parse(R"({"mapPath": "fixtures/)" + name + "\"}"));
        EXPECT_TRUE(map) << name;
        frame();
        return map;
    }

    // A static body with a box collider of the group, colliding with the listed categories.
    Ref<Entity> box(Vec2 at, double w, double h, int group, const std::string& collidesWith = "[256]") {
        auto e = Entity::construct();
        e->add(transformAt(at));
        e->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": false, "isSensor": false})")));
        e->add(Component::create<ColliderComponent>(parse(R"({"collisionGroup": )" + std::to_string(group) +
                                                          R"(, "collidesWith": )" + collidesWith +
                                                          R"(, "width": )" + std::to_string(w) +
                                                          R"(, "height": )" + std::to_string(h) + "}")));
        engine->addEntity(e.get());
        return e;
    }
    // A door across the cell boundary at `at`: a thin box that blocks the rays, as a waypoint.
    Ref<Entity> door(Vec2 at) {
        auto e = Entity::construct();
        e->add(transformAt(at));
        e->add(Component::create<RigidBodyComponent>(parse(R"({"isDynamic": false, "isSensor": false})")));
        e->add(Component::create<ColliderComponent>(
            parse(R"({"collisionGroup": 2048, "collidesWith": [2, 256], "width": 0.2, "height": 1})")));
        e->add(Component::create<vesker::navigation::EntranceComponent>().get());
        engine->addEntity(e.get());
        return e;
    }
    // Doors as the levels run them: the entrance system makes them waypoints (the thin boxes
    // of `door` are not built into gates: they have one shape).
    void registerDoors() {
        engine->addSystem(doors.get(), 8, &game);
        doors->init();
    }

    static Ref<TransformComponent> transformAt(Vec2 at) {
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        return t;
    }
    // The centre of cell (x, y) of a map: one unit per cell, rows going down.
    static Vec2 cell(int x, int y) { return {x + 0.5, -(y + 0.5)}; }
    static AINode* waypointOf(TileMap& map, int x, int y) {
        auto* w = map.get(x, y)->get<AIWaypointComponent>();
        return w ? w->aiNode.get() : nullptr;
    }
    // The cost of the arc from a to b, or -1 when there is none.
    static double arc(AINode* a, AINode* b) {
        if (!a || !b || !a->node || !b->node) return -1;
        auto* found = a->node->arcTo(b->node);
        return found ? found->cost : -1;
    }

    void frame(double dt = 1.0 / 60) { engine->update(dt); }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    Ref<PhysicsSystem> physics = runtime::make<PhysicsSystem>(128.0);
    Ref<TileMapSystem> tiles = runtime::make<TileMapSystem>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<vesker::navigation::EntranceSystem> doors = runtime::make<vesker::navigation::EntranceSystem>();
    std::filesystem::path previousRoot;
};

}  // namespace navigation_test
