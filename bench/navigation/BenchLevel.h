// What the navigation benchmarks' levels share: the names they use, a shell whose layer 0 is
// a world layer, an engine with the planner and a physics system of meter 128, bodies placed
// from their rigid body and collider parameters, and the level emptied again at the end.
#pragma once

#include "ecs/Ecs.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/tables/CollisionCategories.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace navigation_bench {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using test_support::ints;
using test_support::record;
namespace cc = vesker::categories;

struct BenchLevel {
    BenchLevel() { game.layers = test_support::physicsLayers({{0, "world"}}); }
    ~BenchLevel() {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
    }

    // An entity at `at` with a rigid body and a collider of the given parameters, not yet added.
    static Ref<Entity> body(geom::Vec2 at, Value rigidBody, Value collider) {
        auto e = Entity::construct();
        auto t = Component::create<tarnwick::engine::core::TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t.get());
        e->add(Component::create<tarnwick::engine::physics::RigidBodyComponent>(rigidBody).get());
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>(collider).get());
        return e;
    }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::ai::AISystem> ai = runtime::make<tarnwick::engine::ai::AISystem>();
    Ref<tarnwick::engine::physics::PhysicsSystem> physics =
        runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
};

}  // namespace navigation_bench
