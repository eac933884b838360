// The planner's costs: A* from corner to corner of a square grid of waypoints (4-connected,
// two-way arcs), one planner update of 40 patrolling AI entities on a 20 × 20 grid, and a
// condition answered through the planner kit against one written by hand.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ecs/Ecs.h"
#include "engine/ai/PlannerKit.h"
#include "runtime/Random.h"

namespace {

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using namespace tarnwick::engine::ai;
using tarnwick::engine::core::TransformComponent;

// A level of n × n waypoints one unit apart, with their arcs built.
struct Grid {
    explicit Grid(int n) : n(n) {
        registerAIClasses();
        engine->addSystem(ai.get(), ai->getSystemPriority());
        ai->init();
        ai->registerNodeActionGenerator(AINode::staticClass(), [this](AINode& node) {
            std::vector<AIAction> out;
            const int i = index.at(&node), x = i % this->n, y = i / this->n;
            if (x + 1 < this->n) out.emplace_back(nodes[i + 1], 1, "", true);
            if (y + 1 < this->n) out.emplace_back(nodes[i + this->n], 1, "", true);
            return out;
        });
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                auto e = Entity::construct();
                auto t = Component::create<TransformComponent>();
                t->localPositionFromValues(x, y);
                e->add(t.get());
                auto w = Component::create<AIWaypointComponent>();
                e->add(w.get());
                index[w->aiNode.get()] = static_cast<int>(nodes.size());
                nodes.push_back(w->aiNode);
                engine->addEntity(e.get());
            }
        engine->update(1.0 / 60);  // builds the arcs
    }
    int n;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    std::vector<Ref<AINode>> nodes;
    std::unordered_map<AINode*, int> index;
};

void BM_AStarCornerToCorner(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)));
    AINode* from = grid.nodes.front().get();
    AINode* to = grid.nodes.back().get();
    Plan path;
    for (auto _ : state) {
        path.clear();
        benchmark::DoNotOptimize(grid.ai->aStar->find(from, to, nullptr, path));
    }
    state.counters["nodes"] = static_cast<double>(grid.nodes.size());
    state.counters["route"] = path.length();
}
BENCHMARK(BM_AStarCornerToCorner)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

// 40 guards walking to random waypoints, one waypoint per AI update; a finished walk asks for
// a new one (at most three choices a frame, each an A* search).
void BM_PlannerUpdate40(benchmark::State& state) {
    runtime::setRandomSeed(40);
    Grid grid(20);
    AISystem& ai = *grid.ai;
    ai.registerStepHandler("roam", [&grid](const Value&, Entity*, Entity*) -> std::optional<StepResult> {
        const int i = static_cast<int>(runtime::random() * static_cast<double>(grid.nodes.size()));
        return AISystem::stepResultForNode(grid.nodes[static_cast<std::size_t>(i)]);
    });
    ai.registerNodeHandler(AINode::staticClass(), [](AINode& step, AIComponentNode& n, double) {
        n.ai->currentNode = Ref<AINode>(&step);
        return true;
    });
    auto roam = runtime::newRecord();
    roam->set("name", "roam");
    auto steps = runtime::newArray({Value(roam)});
    for (int i = 0; i < 40; ++i) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(i % 20, (i * 7) % 20);
        e->add(t.get());
        auto c = Component::create<AIComponent>();
        auto s = runtime::newRecord();
        s->set("name", "roam");
        s->set("steps", steps);
        c->states = {s};
        e->add(c.get());
        grid.engine->addEntity(e.get());
    }
    for (int i = 0; i < 120; ++i) grid.engine->update(1.0 / 60);  // everyone under way
    for (auto _ : state) grid.engine->update(1.0 / 60);
}
BENCHMARK(BM_PlannerUpdate40)->Unit(benchmark::kMicrosecond);

// A condition with params {name, global} answered through the planner kit (a params record
// read per call, the link checked) beside the same condition reading its two keys by hand
// (the floor). Reports ns per call, the floor's and their ratio.
struct FlagAsked {
    std::string name;
    bool global = false;
    QUENDREL_PARAMS(name, global)
};
class FlagSystem : public ecs::core::System {
    QUENDREL_CLASS(FlagSystem)
public:
    bool kitFlag(const FlagAsked& p, Entity*) { return p.global || p.name.size() == 5; }
    PlannerLink planner;
};

double nsPerCall(const ConditionHandler& condition, const Value& params, int calls) {
    const auto start = std::chrono::steady_clock::now();
    int yes = 0;
    for (int i = 0; i < calls; ++i) yes += condition(params, nullptr);
    benchmark::DoNotOptimize(yes);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_ConditionThroughTheKit(benchmark::State& state) {
    Grid grid(2);
    auto flags = runtime::make<FlagSystem>();
    flags->planner.bind(*grid.ai, *flags).condition("kitFlag", &FlagSystem::kitFlag);
    grid.ai->registerConditionHandler("handFlag", [](const Value& p, Entity*) {
        return runtime::content::truthy(runtime::content::get(p, "global")) ||
               runtime::content::text(runtime::content::get(p, "name")).size() == 5;
    });
    auto params = runtime::newRecord();
    params->set("name", "alarm");
    params->set("global", false);
    const Value p(params);
    const ConditionHandler& kit = grid.ai->conditionCallbacks.at("kitFlag");
    const ConditionHandler& hand = grid.ai->conditionCallbacks.at("handFlag");
    for (auto _ : state) benchmark::DoNotOptimize(kit(p, nullptr));
    const double kitNs = nsPerCall(kit, p, 200000), floorNs = nsPerCall(hand, p, 200000);
    state.counters["ns_per_call"] = kitNs;
    state.counters["floor_ns_per_call"] = floorNs;
    state.counters["ratio"] = kitNs / floorNs;
}
BENCHMARK(BM_ConditionThroughTheKit)->Unit(benchmark::kNanosecond);

}  // namespace

QUENDREL_DEFINE_CLASS(FlagSystem, "bench.FlagSystem", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<FlagSystem>&) {})

BENCHMARK_MAIN();
