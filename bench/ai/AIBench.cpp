// The planner's costs: A* from corner to corner of square grids of waypoints of 100² and 200²
// cells in four layouts (SearchLayouts.h), timed round by round beside an array A* (the
// floor) and beside Boost Graph's astar_search on the same cells, as ratios; the share of a
// search's write-back and route beside the bare search; one planner update of 40 patrolling AI
// entities on a 20 × 20 grid, and a condition answered through the planner kit against one
// written by hand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "Interleaved.h"
#include "SearchLayouts.h"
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

// A level of waypoints on the free cells, one unit apart, with their arcs built.
struct Grid {
    explicit Grid(const ai_bench::Cells& cells) : cells(cells), nodes(cells.free.size()), forward(cells.free.size()) {
        registerAIClasses();
        engine->addSystem(ai.get(), ai->getSystemPriority());
        ai->init();
        for (auto [a, b] : cells.arcs) forward[static_cast<std::size_t>(a)].push_back(b);
        ai->registerNodeActionGenerator(AINode::staticClass(), [this](AINode& node) {
            std::vector<AIAction> out;
            for (int to : forward[static_cast<std::size_t>(index.at(&node))])
                out.emplace_back(nodes[static_cast<std::size_t>(to)], 1, "", true);
            return out;
        });
        for (int c = 0; c < cells.n * cells.n; ++c) {
            if (!cells.free[static_cast<std::size_t>(c)]) continue;
            auto e = Entity::construct();
            auto t = Component::create<TransformComponent>();
            t->localPositionFromValues(cells.x(c), cells.y(c));
            e->add(t.get());
            auto w = Component::create<AIWaypointComponent>();
            e->add(w.get());
            index[w->aiNode.get()] = c;
            nodes[static_cast<std::size_t>(c)] = w->aiNode;
            engine->addEntity(e.get());
        }
        engine->update(1.0 / 60);  // builds the arcs
    }
    AINode* at(int cell) const { return nodes[static_cast<std::size_t>(cell)].get(); }

    const ai_bench::Cells& cells;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    std::vector<Ref<AINode>> nodes;  // by cell, null on a wall
    std::vector<std::vector<int>> forward;
    std::unordered_map<AINode*, int> index;
};

// The graphs of one layout and size, for ours and both peers; the last one asked for is kept,
// so the benchmarks of one graph share it.
struct SearchGraphs {
    SearchGraphs(ai_bench::Layout layout, int n)
        : layout(layout), cells(layout, n), grid(cells), floor(cells), boost(cells) {}
    ai_bench::Layout layout;
    ai_bench::Cells cells;
    Grid grid;
    ai_bench::ArrayAStar floor;
    ai_bench::BoostAStar boost;
};
SearchGraphs& searchGraphs(benchmark::State& state) {
    static std::unique_ptr<SearchGraphs> kept;
    const auto layout = static_cast<ai_bench::Layout>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    if (!kept || kept->cells.n != n || kept->layout != layout) {
        kept.reset();
        kept = std::make_unique<SearchGraphs>(layout, n);
    }
    return *kept;
}

// The planner's search from the first free cell to the last beside a peer on the same
// graph, round by round; both must find routes of the same cost.
template <class Peer>
void searchBeside(benchmark::State& state, const char* peerName, Peer peerOf) {
    SearchGraphs& g = searchGraphs(state);
    AStar& aStar = *g.grid.ai->aStar;
    AINode* from = g.grid.at(g.cells.source);
    AINode* to = g.grid.at(g.cells.target);
    auto& peer = peerOf(g);
    Plan path;
    auto ours = [&] {
        path.clear();
        benchmark::DoNotOptimize(aStar.find(from, to, nullptr, path));
    };
    double peerCost = 0;
    auto theirs = [&] { peerCost = peer.find(g.cells.source, g.cells.target); };
    ours();
    theirs();
    if (path.empty() || std::abs(path.last()->distance - peerCost) > 1e-6 * peerCost) {
        state.SkipWithError("the searches disagree on the route's cost");
        return;
    }
    bench::interleave<bench::ThreadClock>(state, 1, ours, theirs, "ns_per_search", peerName);
    state.counters["nodes"] = static_cast<double>(g.grid.ai->decisionGraph->size());
    state.counters["route"] = path.length();
    state.SetLabel(ai_bench::layoutName(g.layout));
}

void BM_SearchBesideTheArrayFloor(benchmark::State& state) {
    searchBeside(state, "floor", [](SearchGraphs& g) -> ai_bench::ArrayAStar& { return g.floor; });
}
void BM_SearchBesideBoostGraph(benchmark::State& state) {
    searchBeside(state, "boost", [](SearchGraphs& g) -> ai_bench::BoostAStar& { return g.boost; });
}
void searchArgs(benchmark::internal::Benchmark* b) {
    for (int layout = 0; layout < 4; ++layout)
        for (int n : {100, 200}) b->Args({layout, n});
}
BENCHMARK(BM_SearchBesideTheArrayFloor)->Apply(searchArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchBesideBoostGraph)->Apply(searchArgs)->Unit(benchmark::kMicrosecond);

// What a search spends beyond finding its route: the write-back of its figures onto the
// AINodes it reached, then also the route appended to a plan, each with the search beside the
// bare search on the same graph and cells (the floor), round by round.
struct StepwiseAStar : AStar {
    using AStar::AStar;
    using AStar::appendRoute;
    using AStar::search;
    using AStar::writeBack;
};
void BM_SearchStepsBesideTheBareSearch(benchmark::State& state) {
    SearchGraphs& g = searchGraphs(state);
    StepwiseAStar steps(g.grid.ai->decisionGraph.get());
    AINode& from = *g.grid.at(g.cells.source);
    AINode& to = *g.grid.at(g.cells.target);
    const bool route = state.range(2) != 0;
    Plan path;
    auto bare = [&] { steps.search(from, to, nullptr, false); };
    auto stepped = [&] {
        steps.search(from, to, nullptr, false);
        steps.writeBack();
        if (!route) return;
        path.clear();
        steps.appendRoute(from, to, path);
    };
    stepped();
    if (!steps.pathExists || (route && path.empty())) {
        state.SkipWithError("the search found no route");
        return;
    }
    bench::interleave<bench::ThreadClock>(state, 1, stepped, bare, "ns_per_search", "bare");
    state.SetLabel(std::string(ai_bench::layoutName(g.layout)) + (route ? ", write-back and route" : ", write-back"));
}
void stepArgs(benchmark::internal::Benchmark* b) {
    for (int layout = 0; layout < 4; ++layout)
        for (int n : {100, 200})
            for (int route : {0, 1}) b->Args({layout, n, route});
}
BENCHMARK(BM_SearchStepsBesideTheBareSearch)->Apply(stepArgs)->Unit(benchmark::kMicrosecond);

// 40 guards walking to random waypoints, one waypoint per AI update; a finished walk asks for
// a new one (at most three choices a frame, each an A* search).
void BM_PlannerUpdate40(benchmark::State& state) {
    runtime::setRandomSeed(40);
    const ai_bench::Cells cells(ai_bench::Layout::fourConnected, 20);
    Grid grid(cells);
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
    const ai_bench::Cells cells(ai_bench::Layout::fourConnected, 2);
    Grid grid(cells);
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
