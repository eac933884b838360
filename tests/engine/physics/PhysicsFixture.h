// A headless scene for the physics and movement tests: an engine with the transform system
// and a physics system of meter 128, a layer table (0 world, 1 screen, 2 no physics) and
// helpers that build entities from definition-like records.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/movement/MovementClasses.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "runtime/Objects.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace physics_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::PhysicsNode;
using tarnwick::engine::physics::PhysicsSystem;
using tarnwick::engine::physics::RigidBodyComponent;
namespace kit = tarnwick::engine::physics::kit;

// Keys of the layer table, used as the "layer" value of a body record. A body record without one
// lands in the world space.
inline constexpr int kWorld = 0, kScreen = 1, kNoPhysics = 2;

using test_support::Fields;
using test_support::ints;
using test_support::record;

// Each test gets a fresh fixture, so engine, systems and services are not shared between tests.
// The usual course is make(), some changes to the components, add(), frame() and then checks.
class PhysicsFixture : public testing::Test {
protected:
    void SetUp() override {
        // The table is filled before the physics system is handed the services, so layers can be
        // looked up as soon as bodies arrive.
        game.layers = test_support::physicsLayers({{kWorld, "world"}, {kScreen, "screen"}, {kNoPhysics, "none"}});
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        tarnwick::engine::movement::registerMovementClasses();
        engine->addSystem(transforms.get(), 19, &game);
        engine->addSystem(physics.get(), 9, &game);
    }
    // The entities leave while the systems are still alive to let go of them. The pools are static
    // and would otherwise carry entities from one test into the next.
    void TearDown() override {
        engine->removeAllEntities();
        Entity::clearEntityPools();
    }

    // An entity with a transform at (x, y), a rigid body and a collider from the records.
    Ref<Entity> make(Vec2 at, Fields body, Fields collider, Entity* parent = nullptr, double rotation = 0) {
        // The entity is returned outside the engine on purpose: copy sources, parents or transform
        // flags can still be set before add() makes the systems look at it.
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        e->add(Component::create<RigidBodyComponent>(record(body)));
        e->add(Component::create<ColliderComponent>(record(collider)));
        // Joined after its components are in place. Adding the parent to the engine later brings
        // the child in too.
        if (parent) parent->addChild(e.get());
        return e;
    }
    // Returns its argument so that make() and add() can be written in one expression.
    Ref<Entity> add(Ref<Entity> e) {
        engine->addEntity(e.get());
        return e;
    }
    void frame(double time = 1.0 / 60) { engine->update(time); }

    // The three accessors dereference without a check: the entity must have the component.
    static RigidBodyComponent& rb(const Ref<Entity>& e) { return *e->get<RigidBodyComponent>(); }
    static ColliderComponent& col(const Ref<Entity>& e) { return *e->get<ColliderComponent>(); }
    static TransformComponent& tf(const Ref<Entity>& e) { return *e->get<TransformComponent>(); }
    // Counts repeats as well, since an entity is listed once for each pair of touching shapes.
    static int count(const Ref<Entity>& in, const Ref<Entity>& of) {
        const auto& l = col(in).collidingWithEntities;
        return static_cast<int>(std::count(l.begin(), l.end(), of.get()));
    }

    // Declared first and so destroyed last, after the engine and the systems that were given its
    // address.
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    Ref<PhysicsSystem> physics = runtime::make<PhysicsSystem>(128.0);
};

}  // namespace physics_test
