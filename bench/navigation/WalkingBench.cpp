// One frame of 40 characters walking their plans (steering, avoidance and physics included)
// on a 60 × 60 level of waypoints with a few walls. A character whose plan is done gets a
// new one to a random waypoint, so every frame walks all 40.
#include <benchmark/benchmark.h>

#include <map>

#include "BenchLevel.h"
#include "engine/core/TransformSystem.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/navigation/PathFollowerComponent.h"
#include "engine/navigation/PathFollowerSystem.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/steering/CollisionAvoidanceBehavior.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/steering/SteeringComponent.h"
#include "engine/steering/SteeringSystem.h"
#include "engine/steering/WallAndObstacleAvoidanceBehavior.h"
#include "runtime/Random.h"

namespace {

using namespace navigation_bench;
using namespace tarnwick::engine;

// Builds the whole level in its constructor: the systems, then the walls, the waypoints and the 40
// walkers, and last one engine update. From then on a frame is keepWalking() followed by
// engine->update(); the first hands out plans, the second moves the characters. The waypoints'
// nodes are reached through plain pointers in cells and nodes, so the waypoint entities have to
// stay in the engine for as long as the level is used.
struct Level : BenchLevel {
    static constexpr int n = 60;

    Level() {
        navigation::registerNavigationClasses();
        steering::registerSteeringClasses();
        // The walkers steer with both avoidance behaviours.
        (void)steering::WallAndObstacleAvoidanceBehavior::staticClass();
        (void)steering::CollisionAvoidanceBehavior::staticClass();
        // A fixed seed repeats the same draws, so the goals keepWalking() picks don't change the
        // load from run to run.
        runtime::setRandomSeed(7);
        engine->addSystem(ai.get(), ai->getSystemPriority(), &game);
        engine->addSystem(follower.get(), follower->getSystemPriority(), &game);
        engine->addSystem(physics.get(), 9, &game);
        engine->addSystem(steeringSystem.get(), steeringSystem->getSystemPriority(), &game);
        engine->addSystem(transforms.get(), 19, &game);
        ai->init();
        follower->init();
        steeringSystem->init();
        // Walls: every tenth column, from y 5 to 45, at x 10, 20, ... 50.
        auto blocked = [](int x, int y) { return x % 10 == 0 && x > 0 && y >= 5 && y <= 45; };
        // Each wall is 41 high around y 25, so it spans 4.5 to 45.5 and covers the cells that
        // blocked() leaves out; its width of 0.6 keeps it clear of the waypoints in the
        // neighbouring columns. The ways round are the rows below 5 and above 45.
        for (int x = 10; x < n; x += 10)
            add({double(x), 25}, record({{"isDynamic", Value(false)}}),
                record({{"width", Value(0.6)},
                     {"height", Value(41.0)},
                     {"collisionGroup", Value(cc::CC_WALLS)},
                     {"collidesWith", ints({cc::CC_CHARACTERS, cc::CC_AI_PATH_GENERATION_RAY, cc::CC_AVOIDANCE})}}));
        // Five columns of 41 cells are left out, so 3600 - 205 = 3395 waypoints remain.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (!blocked(x, y)) {
                    auto e = Entity::construct();
                    auto t = Component::create<core::TransformComponent>();
                    t->localPositionFromValues(x, y);
                    e->add(t.get());
                    auto w = Component::create<ai::AIWaypointComponent>();
                    e->add(w.get());
                    cells[{x, y}] = w->aiNode.get();
                    nodes.push_back(w->aiNode.get());
                    engine->addEntity(e.get());
                }
        // Each node names just the neighbours at x + 1 and y + 1, so a pair of adjacent cells
        // comes up once. From (9, 4) that gives (10, 4) and (9, 5); from (9, 5) only (9, 6), since
        // (10, 5) is a wall cell and has no entry in cells. The int casts truncate, which suits
        // waypoints placed on whole coordinates.
        ai->registerNodeActionGenerator(ai::AINode::staticClass(), [this](ai::AINode& node) {
            std::vector<ai::AIAction> out;
            const geom::Vec2 p = *node.getPosition();
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
                auto it = cells.find({int(p.x) + dx, int(p.y) + dy});
                if (it != cells.end()) out.emplace_back(Ref<ai::AINode>(it->second), 1, "", true);
            }
            return out;
        });
        // Eight walkers to a row, 7 apart in x and 12 in y: i = 10 starts at x 1 + 2 * 7 = 15, y 2
        // + 1 * 12 = 14.
        for (int i = 0; i < 40; ++i) {
            // The false keeps the entity out of the engine until its AI, path and steering
            // components are on, so it joins complete.
            Entity* c = add({double(1 + (i % 8) * 7), double(2 + (i / 8) * 12)}, record({{"isDynamic", Value(true)}}),
                            record({{"radius", Value(0.3)},
                                 {"collisionGroup", Value(cc::CC_CHARACTERS)},
                                 {"collidesWith", ints({cc::CC_WALLS, cc::CC_CHARACTERS})}}),
                            false);
            c->add(Component::create<ai::AIComponent>().get());
            c->add(Component::create<navigation::PathFollowerComponent>().get());
            c->add(steering::SteeringComponent::create().get());
            engine->addEntity(c);
            walkers.push_back(c);
        }
        engine->update(1.0 / 60);  // builds the arcs
    }

    // The returned pointer stays valid because held keeps a reference to the entity; walkers
    // relies on that.
    Entity* add(geom::Vec2 at, Value rigidBody, Value collider, bool join = true) {
        auto e = body(at, rigidBody, collider);
        if (join) engine->addEntity(e.get());
        held.push_back(e);
        return e.get();
    }

    // A new plan to a random waypoint for each character that has none.
    void keepWalking() {
        for (Entity* w : walkers) {
            auto& aic = *w->get<ai::AIComponent>();
            // A null plan and an empty one both count as done.
            if (aic.currentPlan && !aic.currentPlan->empty()) continue;
            auto goal = runtime::newRecord();
            goal->set("name", "walk");
            // Scales the draw to an index: 0.5 * 3395 is cut to 1697. The draw has to stay below 1
            // for the index to stay inside nodes.
            Value target(nodes[static_cast<std::size_t>(runtime::random() * double(nodes.size()))]);
            goal->set("steps", Value(runtime::newArray(
                                   {record({{"name", Value("gotoWaypoint")}, {"params", record({{"waypoint", target}})}})})));
            // The search starts at the waypoint nearest the character, not at its own position. If
            // there is no such waypoint, or no plan comes out, the character keeps its empty plan
            // and is tried again at the next call.
            auto* start = ai->findNearestWaypointNode(w->get<core::TransformComponent>()->get_position());
            if (!start) continue;
            if (auto plan = ai->solveState(goal.get(), start->waypointComponent()->aiNode.get(), w, nullptr))
                aic.forceNewState(plan, "walk");
        }
    }

    Ref<navigation::PathFollowerSystem> follower = runtime::make<navigation::PathFollowerSystem>(
        cc::CC_AI_PATH_GENERATION_RAY, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS,
        std::vector<const runtime::Class*>{&ai::AINode::staticClass(),
                                           &navigation::GotoCoordinatesAINode::staticClass()});
    Ref<steering::SteeringSystem> steeringSystem = runtime::make<steering::SteeringSystem>();
    Ref<core::TransformSystem> transforms = runtime::make<core::TransformSystem>();
    // Keyed by whole coordinates; a missing key means a wall cell or a place outside the level,
    // which is how the arc generator stops at both.
    std::map<std::pair<int, int>, ai::AINode*> cells;
    std::vector<ai::AINode*> nodes;
    std::vector<Entity*> walkers;
    std::vector<Ref<Entity>> held;
};

void BM_FrameOf40Walkers(benchmark::State& state) {
    Level level;
    // Without this check a walker lacking the behaviour would still give a time, but for a cheaper
    // frame than the one meant.
    if (!level.walkers.front()->get<steering::SteeringComponent>()->getByType<steering::CollisionAvoidanceBehavior>()) {
        state.SkipWithError("the walkers have no avoidance behaviours");
        return;
    }
    for (int i = 0; i < 120; ++i) {  // under way, avoidance on
        level.keepWalking();
        level.engine->update(1.0 / 60);
    }
    for (auto _ : state) {
        // Planning is kept off the clock, so a frame in which many walkers need new goals isn't
        // charged for their searches.
        state.PauseTiming();
        level.keepWalking();
        state.ResumeTiming();
        level.engine->update(1.0 / 60);
    }
    state.SetLabel("40 walkers, 60 x 60 level");
}
BENCHMARK(BM_FrameOf40Walkers)->Unit(benchmark::kMicrosecond);

}  // namespace
