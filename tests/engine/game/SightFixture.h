// Sight under test: an engine with transforms, physics (meter 128), the planner and the
// field-of-view system, and helpers that place observers, targets and walls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlannerEvents.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/FieldOfViewSystem.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Objects.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace sight_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewComponent;
using tarnwick::engine::game::FieldOfViewMarkerComponent;
using tarnwick::engine::game::FieldOfViewSystem;
using test_support::Fields;
using test_support::ints;
using test_support::record;

// The sight system runs here among real transforms and physics. Observers, targets and walls enter
// the engine through the helpers, and a test then runs round() for whole frames or sightRound() to
// keep the queued events readable.
class SightFixture : public testing::Test {
protected:
    // Classes are registered before the component types, and the shell's layers, engine and
    // definitions are filled in before a system receives `&game`.
    void SetUp() override {
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        tarnwick::engine::ai::registerAIClasses();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        for (const runtime::Class* c :
             {&TransformComponent::staticClass(), &AIComponent::staticClass(), &FieldOfViewComponent::staticClass(),
              &FieldOfViewMarkerComponent::staticClass(),
              &tarnwick::engine::game::FogOfWarTargetComponent::staticClass()})
            Component::registerComponentType(*c);
        game.layers = test_support::physicsLayers({{0, "world"}});
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        // Physics is given its priority here, while the other systems report their own.
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(sight.get(), sight->getSystemPriority(), &game);
        engine->addSystem(garbage.get(), garbage->getSystemPriority(), &game);
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        // The casts give the list one element type, which the differing system pointers would not
        // deduce. The loop runs after all addSystem() calls, so each init() finds the full set of
        // systems in the engine.
        for (ecs::core::System* s : {static_cast<ecs::core::System*>(ai.get()), static_cast<ecs::core::System*>(physics.get()),
                                     static_cast<ecs::core::System*>(sight.get())})
            s->init();
    }
    void TearDown() override {
        // Removal comes before the pools are cleared, while the systems can still react to
        // entities leaving.
        engine->removeAllEntities();
        Entity::clearEntityPools();
    }

    // Builds the entity outside the engine; observer(), target() and wall() add their components
    // first and then enter it.
    static Ref<Entity> placed(Vec2 at, double rotation = 0) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    // An observer at `at` facing `rotation` (radians) with the sight definition given.
    Ref<Entity> observer(Vec2 at, Fields fov, double rotation = 0, bool withAI = false) {
        // Without AI the entity still sees, and events are still queued for it. AI is needed where
        // a test sets a targetEntity or asks about the target.
        auto e = placed(at, rotation);
        e->add(Component::create<FieldOfViewComponent>(record(fov)));
        if (withAI) e->add(Component::create<AIComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // The brightness counts for observers whose definition sets brightnessAffectsVision; the
    // default of 1.0 is also the marker's own.
    Ref<Entity> target(Vec2 at, double brightness = 1.0) {
        auto e = placed(at);
        auto m = Component::create<FieldOfViewMarkerComponent>();
        m->rgbBrightness = brightness;
        e->add(m);
        engine->addEntity(e.get());
        return e;
    }
    // A static box of w × h centred at (x, y) in collision category `category`.
    Ref<Entity> wall(Vec2 at, double w, double h, int category = 1) {
        // The category is a bit value: a wall of category 2 blocks an observer whose obstructors
        // include 2. The -1 in collidesWith has all bits set.
        auto e = placed(at);
        e->add(Component::create<tarnwick::engine::physics::RigidBodyComponent>(
            record({{"isDynamic", Value(false)}, {"isSensor", Value(false)}})));
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>(
            record({{"width", Value(w)}, {"height", Value(h)}, {"collisionGroup", Value(category)},
                    {"collidesWith", ints({-1})}})));
        engine->addEntity(e.get());
        return e;
    }
    void frame(double dt = 1.0 / 60) { engine->update(dt); }
    // Enough frames for every observer to be tested once.
    void round() {
        // The sight system spreads its observers over ten frames, so ten frames reach each of them
        // whatever its place in the list.
        for (int i = 0; i < 10; ++i) frame();
    }
    // A round of the sight system alone, so the events it queues stay in the planner's queue.
    void sightRound() {
        // The transform, physics and planner systems stand still here. A target moved by its
        // transform just before is tested at its new place all the same.
        for (int i = 0; i < 10; ++i) sight->update(1.0 / 60);
    }
    // Dereferenced unchecked: the entity must have the component, though it need not be in the
    // engine.
    static FieldOfViewComponent& fov(const Ref<Entity>& e) { return *e->get<FieldOfViewComponent>(); }
    static TransformComponent& tf(const Ref<Entity>& e) { return *e->get<TransformComponent>(); }

    // The queued planner events as "name receiver triggering [relayed]".
    std::vector<std::string> events(const std::vector<Ref<Entity>>& named, const std::vector<std::string>& names) {
        // Unlike the rules fixture, a missing receiver list is named as no entity, not "all". The
        // suffix needs a payload: a gain reads "otherBecameVisible guard thief own", or "relayed"
        // at the end, while a loss without payload stops after the second name.
        const engine_game_test::EntityNames nameOf(named, names);
        return engine_game_test::drainEvents(*ai, [&](const auto& ev) {
            std::string line = ev.name + " " + nameOf(ev.entities && !ev.entities->empty() ? (*ev.entities)[0].get() : nullptr) +
                               " " + nameOf(ev.triggeringEntity.get());
            if (!ev.payload.isNull()) line += runtime::content::truthy(runtime::getField(ev.payload, "relayed")) ? " relayed" : " own";
            return line;
        });
    }

    // Declared ahead of the engine and the systems, so it outlives them when the fixture is
    // destroyed.
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    Ref<tarnwick::engine::physics::PhysicsSystem> physics = runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
    Ref<FieldOfViewSystem> sight = runtime::make<FieldOfViewSystem>();
    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
};

}  // namespace sight_test
