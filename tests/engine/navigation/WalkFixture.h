// A small walking level: an engine with the planner, the path follower, physics (meter 128),
// steering, transforms and the garbage collector; a grid of waypoints one unit apart with
// arcs between neighbours, and walls that remove the waypoints they cover. Characters carry
// everything the path follower walks (transform, AI, follower, body, collider, steering).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "engine/ai/AISystem.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/PathFollowingBehavior.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Random.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace navtest {

using ecs::core::Engine;
using ecs::core::Entity;
using geom::Vec2;
using runtime::Record;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AIComponentNode;
using tarnwick::engine::ai::AINode;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::ai::AIWaypointComponent;
using tarnwick::engine::ai::Plan;
using tarnwick::engine::ai::StepResult;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::navigation::PathFollowerComponent;
using tarnwick::engine::navigation::PathFollowerSystem;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::PhysicsSystem;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::steering::SteeringComponent;
namespace cc = vesker::categories;

using test_support::ints;
using test_support::record;

class WalkFixture : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::navigation::registerNavigationClasses();
        tarnwick::engine::steering::registerSteeringClasses();
        runtime::setRandomSeed(19);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.layers = test_support::physicsLayers({{0, "world"}});
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(follower.get(), follower->getSystemPriority(), &game);
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(steering.get(), steering->getSystemPriority(), &game);
        engine->addSystem(garbage.get(), garbage->getSystemPriority(), &game);
        engine->addSystem(transforms.get(), 19, &game);
        ai->init();
        follower->init();
        steering->init();
        ai->registerNodeActionGenerator(AINode::staticClass(), [this](AINode& n) {
            std::vector<tarnwick::engine::ai::AIAction> out;
            for (const auto& [from, to] : arcs)
                if (from == &n) out.emplace_back(Ref<AINode>(to), 1.0, "", true);
            return out;
        });
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
    }

    // A static wall, a box of w × h centred at (x, y), blocking characters and path lines.
    Entity* wall(double x, double y, double w, double h) {
        return place({x, y}, record({{"isDynamic", Value(false)}}),
                     record({{"width", Value(w)},
                          {"height", Value(h)},
                          {"collisionGroup", Value(cc::CC_WALLS)},
                          {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_AI_PATH_GENERATION_RAY})}}));
    }
    // Waypoints on every cell of [0, w) × [0, h) outside the given boxes {x0, y0, x1, y1},
    // with arcs between the 4- and 8-neighbours; the arcs are built in the planner's next update.
    void grid(int w, int h, std::vector<std::array<double, 4>> blocked = {}) {
        auto free = [&](int x, int y) {
            for (const auto& b : blocked)
                if (x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]) return false;
            return true;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (free(x, y)) waypoint(x, y);
        for (const auto& [key, n] : cells) {
            const auto [x, y] = key;
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}}) {
                auto it = cells.find({x + dx, y + dy});
                if (it == cells.end()) continue;
                // A diagonal only where both sides are free, so no arc grazes a wall corner.
                if (dx != 0 && dy != 0 && (!cells.count({x + dx, y}) || !cells.count({x, y + dy}))) continue;
                arcs.emplace_back(n, it->second);
            }
        }
        frame();
    }
    AINode* waypoint(int x, int y) {
        auto e = Entity::construct({}, nullptr, false, "w" + std::to_string(x) + "_" + std::to_string(y));
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        e->add(Component::create<AIWaypointComponent>().get());
        engine->addEntity(e.get());
        AINode* n = e->get<AIWaypointComponent>()->aiNode.get();
        cells[{x, y}] = n;
        return n;
    }
    AINode* at(int x, int y) { return cells.at({x, y}); }

    // A walking character of radius 0.3 at (x, y).
    Entity* walker(double x, double y, Value followerParams = {}) {
        Entity* e = place({x, y}, record({{"isDynamic", Value(true)}}),
                          record({{"radius", Value(0.3)},
                               {"collisionGroup", Value(cc::CC_CHARACTERS)},
                               {"collidesWith", ints({cc::CC_WALLS, cc::CC_CHARACTERS})}}),
                          /*add*/ false);
        e->add(Component::create<AIComponent>().get());
        e->add(Component::create<PathFollowerComponent>(followerParams).get());
        e->add(SteeringComponent::create().get());
        engine->addEntity(e);
        return e;
    }
    Entity* place(Vec2 p, Value body, Value collider, bool add = true) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(p.x, p.y);
        e->add(t.get());
        e->add(Component::create<RigidBodyComponent>(body).get());
        e->add(Component::create<ColliderComponent>(collider).get());
        entities.push_back(e);
        if (add) engine->addEntity(e.get());
        return e.get();
    }

    // Solves one step for the entity from the waypoint nearest to it and makes it the plan.
    Ref<Plan> plan(Entity* e, const char* step, Value params) {
        auto goal = runtime::newRecord();
        goal->set("name", "test");
        goal->set("steps", Value(runtime::newArray({record({{"name", Value(step)}, {"params", params}})})));
        auto* near = ai->findNearestWaypointNode(position(e));
        Ref<Plan> p = ai->solveState(goal.get(), near ? near->waypointComponent()->aiNode.get() : nullptr, e, nullptr);
        if (p) give(e, p, "test");
        return p;
    }
    // Makes the plan the entity's current one, run from its next AI update on.
    static void give(Entity* e, Ref<Plan> p, const char* name) {
        aiOf(e).forceNewState(std::move(p), name);
        aiOf(e).checkState = false;
    }
    // Steps frames until the entity's plan is done (true) or `seconds` have passed.
    bool walk(Entity* e, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            frame();
            if (idle(e)) return true;
        }
        return false;
    }

    void frame(double dt = 1.0 / 60) { engine->update(dt); }
    // The plan is done (the planner may drop an empty plan).
    static bool idle(Entity* e) {
        const Plan* p = aiOf(e).currentPlan.get();
        return !p || p->empty();
    }
    // The plan's length, 0 when there is none.
    static int steps(Entity* e) { return aiOf(e).currentPlan ? aiOf(e).currentPlan->length() : 0; }
    static AINode* head(Entity* e) { return aiOf(e).currentPlan ? aiOf(e).currentPlan->first() : nullptr; }
    static Vec2 position(Entity* e) { return e->get<TransformComponent>()->get_position(); }
    static AIComponent& aiOf(Entity* e) { return *e->get<AIComponent>(); }
    static SteeringComponent& steer(Entity* e) { return *e->get<SteeringComponent>(); }
    AIComponentNode* aiNode(Entity* e) {
        for (AIComponentNode* n : ai->nodes())
            if (n->entity == e) return n;
        return nullptr;
    }

    test_support::TestServices game;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    Ref<PathFollowerSystem> follower = runtime::make<PathFollowerSystem>(
        cc::CC_AI_PATH_GENERATION_RAY, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS,
        std::vector<const runtime::Class*>{&AINode::staticClass(),
                                           &tarnwick::engine::navigation::GotoCoordinatesAINode::staticClass()});
    Ref<PhysicsSystem> physics = runtime::make<PhysicsSystem>(128.0);
    Ref<tarnwick::engine::steering::SteeringSystem> steering = runtime::make<tarnwick::engine::steering::SteeringSystem>();
    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    std::map<std::pair<int, int>, AINode*> cells;
    std::vector<std::pair<AINode*, AINode*>> arcs;
    std::vector<Ref<Entity>> entities;
};

}  // namespace navtest
