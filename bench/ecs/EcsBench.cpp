// The framework's hot paths against a plain std::vector loop doing the same work (the floor).
// Each benchmark reports `ns_per_entity` (per entity, listener or child, per frame or
// operation), `floor_ns_per_entity` and `ratio` (framework time over floor time), the two
// run round by round in one loop (bench/Interleaved.h). The churn
// and build benchmarks also count heap allocations (`allocs_per_entity`, `bytes_per_entity`)
// through a counting global operator new.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Interleaved.h"
#include "support/BenchAllocations.h"
#include "ecs/Ecs.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;

// Every heap allocation of the program is counted.
namespace {

constexpr char kPackage[] = "bench";  // the package of the classes and nodes below

class Position : public Component {
    QUENDREL_CLASS(Position)
public:
    double x = 0, y = 0;
};
class Velocity : public Component {
    QUENDREL_CLASS(Velocity)
public:
    double dx = 1, dy = 2;
};
class Health : public Component {
    QUENDREL_CLASS(Health)
public:
    int hp = 10;
};
// Six more kinds of component, so that families differ in what they hold as a level's do.
#define BENCH_KIND(N)                 \
    class N : public Component {      \
        QUENDREL_CLASS(N)             \
    public:                           \
        int value = 0;                \
    };
BENCH_KIND(Kind0)
BENCH_KIND(Kind1)
BENCH_KIND(Kind2)
BENCH_KIND(Kind3)
BENCH_KIND(Kind4)
BENCH_KIND(Kind5)
#undef BENCH_KIND

struct MoveNode : ecs::core::Node {
    Position* position = nullptr;
    Velocity* velocity = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};
struct HealthNode : ecs::core::Node {
    Health* health = nullptr;
    Position* position = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class MoveSystem final : public ecs::tools::ListIteratingSystemOf<MoveNode, MoveSystem> {
    QUENDREL_CLASS(MoveSystem)
public:
    void updateNode(MoveNode* node, double time) override {
        node->position->x += node->velocity->dx * time;
        node->position->y += node->velocity->dy * time;
    }
};

// The same system without naming itself: its updateNode is a virtual call per node.
class VirtualMoveSystem : public ecs::tools::ListIteratingSystemOf<MoveNode> {
    QUENDREL_CLASS(VirtualMoveSystem)
public:
    void updateNode(MoveNode* node, double time) override {
        node->position->x += node->velocity->dx * time;
        node->position->y += node->velocity->dy * time;
    }
};

}  // namespace

QUENDREL_DEFINE_CLASS(Position, &Component::staticClass(), [](runtime::ClassBuilder<Position>&) {})
QUENDREL_DEFINE_CLASS(Velocity, &Component::staticClass(), [](runtime::ClassBuilder<Velocity>&) {})
QUENDREL_DEFINE_CLASS(Health, &Component::staticClass(), [](runtime::ClassBuilder<Health>&) {})
QUENDREL_DEFINE_CLASS(Kind0, &Component::staticClass(), [](runtime::ClassBuilder<Kind0>&) {})
QUENDREL_DEFINE_CLASS(Kind1, &Component::staticClass(), [](runtime::ClassBuilder<Kind1>&) {})
QUENDREL_DEFINE_CLASS(Kind2, &Component::staticClass(), [](runtime::ClassBuilder<Kind2>&) {})
QUENDREL_DEFINE_CLASS(Kind3, &Component::staticClass(), [](runtime::ClassBuilder<Kind3>&) {})
QUENDREL_DEFINE_CLASS(Kind4, &Component::staticClass(), [](runtime::ClassBuilder<Kind4>&) {})
QUENDREL_DEFINE_CLASS(Kind5, &Component::staticClass(), [](runtime::ClassBuilder<Kind5>&) {})
QUENDREL_DEFINE_CLASS(MoveSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<MoveSystem>&) {})
QUENDREL_DEFINE_CLASS(VirtualMoveSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<VirtualMoveSystem>&) {})
QUENDREL_DEFINE_NODE(MoveNode, position, velocity)
QUENDREL_DEFINE_NODE(HealthNode, health, position)

namespace {
// A node of one kind of component, with or without a position after it.
template <class K>
struct KindNode : ecs::core::Node {
    K* kind = nullptr;
    Position* position = nullptr;
};
}  // namespace

namespace {

// Runs the benchmark loop, the framework's `step` and the floor's round by round (in the
// thread's CPU time: the machine may be shared), and sets the counters.
// Answers how many times `step` ran.
long measure(benchmark::State& state, double items, const std::function<void()>& step,
             const std::function<void()>& floor) {
    step();  // warm up
    floor();
    return bench::interleave<bench::ThreadClock>(state, items, step, floor, "ns_per_entity", "floor").calls;
}

void addMover(Engine& engine, bool withHealth) {
    auto e = Entity::construct();
    e->add(Component::create<Position>().get()).add(Component::create<Velocity>().get());
    if (withHealth) e->add(Component::create<Health>().get());
    engine.addEntity(e.get());
}

// One frame of a list-iterating system over n entities of two or three components.
void BM_ListIteratingFrame(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    const int n = static_cast<int>(state.range(0));
    const bool three = state.range(1) != 0;
    auto engine = runtime::make<Engine>();
    engine->getNodeList<HealthNode>();  // a second family the entities also belong to
    Ref<ecs::core::System> system;
    if (state.range(2) != 0)
        system = Ref<ecs::core::System>(runtime::make<VirtualMoveSystem>());
    else
        system = Ref<ecs::core::System>(runtime::make<MoveSystem>());
    engine->addSystem(system.get(), 6);
    for (int i = 0; i < n; ++i) addMover(*engine, three);

    struct Plain {
        double x = 0, y = 0, dx = 1, dy = 2;
    };
    std::vector<Plain> plain(static_cast<std::size_t>(n));
    auto floor = [&] {
        for (Plain& p : plain) {
            p.x += p.dx * 0.016;
            p.y += p.dy * 0.016;
        }
        benchmark::DoNotOptimize(plain.data());
    };
    measure(state, n, [&] { engine->update(0.016); }, floor);
}
// Arguments: entities, a third component, a virtual updateNode.
BENCHMARK(BM_ListIteratingFrame)
    ->Args({10'000, 0, 0})
    ->Args({10'000, 1, 0})
    ->Args({100'000, 0, 0})
    ->Args({100'000, 1, 0})
    ->Args({10'000, 0, 1})
    ->Args({100'000, 0, 1});

// Entities made, added, changed (a component in, one out) and removed, with three families
// following every change.
void BM_EntityChurn(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    const int batch = 1000;
    auto engine = runtime::make<Engine>();
    engine->getNodeList<MoveNode>();
    engine->getNodeList<HealthNode>();
    engine->getNodeList(tarnwick::engine::core::TransformNode::nodeClass());
    std::vector<Ref<Entity>> live;
    live.reserve(batch);

    struct Plain {
        double x, y, dx, dy;
        int hp;
    };
    std::vector<Plain> plain;
    plain.reserve(batch);
    std::vector<Plain*> moving, healthy;
    moving.reserve(batch), healthy.reserve(batch);
    auto floor = [&] {
        for (int i = 0; i < batch; ++i) {
            plain.push_back({0, 0, 1, 2, 10});
            moving.push_back(&plain.back());
        }
        for (Plain& p : plain) healthy.push_back(&p);
        moving.clear();
        healthy.clear();
        plain.clear();
        benchmark::DoNotOptimize(plain.data());
    };
    auto churn = [&] {
            for (int i = 0; i < batch; ++i) {
                auto e = Entity::construct();
                e->add(Component::create<Position>().get()).add(Component::create<Velocity>().get());
                engine->addEntity(e.get());
                live.push_back(std::move(e));
            }
            for (auto& e : live) {
                e->add(Component::create<Health>().get());
                e->remove<Velocity>();
            }
            for (auto& e : live) engine->removeEntity(e.get());
            live.clear();
    };
    churn();  // warm-up: pools and tables grow to what a batch needs
    const long allocsBefore = bench::allocations(), bytesBefore = bench::allocatedBytes();
    const double entities = static_cast<double>(measure(state, batch, churn, floor)) * batch;
    state.counters["allocs_per_entity"] = static_cast<double>(bench::allocations() - allocsBefore) / entities;
    state.counters["bytes_per_entity"] = static_cast<double>(bench::allocatedBytes() - bytesBefore) / entities;
}
BENCHMARK(BM_EntityChurn);

// Building one entity with two components, cold (nothing to reuse): what it takes from the
// heap (`allocs_per_entity`, `bytes_per_entity`) and from the framework's pools
// (`pool_bytes_per_entity`, the chunks carved over the entities built). Entities are kept
// until the end so no storage is reused; the time is that of fresh memory.
void BM_BuildEntityCold(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    std::vector<Ref<Entity>> kept;
    kept.reserve(1'000'000);
    long allocs = 0, bytes = 0;
    const auto chunks = [] {
        return ecs::SizeClassPool::shared().chunks() + ecs::SizeClassPool::components().chunks();
    };
    const std::size_t chunksBefore = chunks();
    for (auto _ : state) {
        const long a = bench::allocations(), b = bench::allocatedBytes();
        auto e = Entity::construct();
        e->add(Component::create<Position>().get()).add(Component::create<Velocity>().get());
        allocs += bench::allocations() - a;
        bytes += bench::allocatedBytes() - b;
        kept.push_back(std::move(e));
    }
    state.counters["allocs_per_entity"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["bytes_per_entity"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["pool_bytes_per_entity"] = static_cast<double>((chunks() - chunksBefore) * ecs::SizeClassPool::kChunkSize) /
                                              static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildEntityCold)->Iterations(100'000);

// A scene torn down: the entities of a scene (two or three components each, of several sizes)
// built and dropped, a few kept as a scene keeps some beyond its end, then the pools' empty
// chunks given back as the game does at a scene change. The time is that of the release alone
// (`ms_per_release`, one walk over the free lists), with the chunks it gave back and those
// the kept entities hold.
void BM_ReleaseAfterAScene(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    const int entities = static_cast<int>(state.range(0));
    double seconds = 0;
    std::size_t released = 0, kept = 0;
    std::vector<Ref<Entity>> scene, beyond;
    scene.reserve(static_cast<std::size_t>(entities));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < entities; ++i) {
            auto e = Entity::construct();
            e->add(Component::create<Position>().get()).add(Component::create<Velocity>().get());
            if (i % 3 == 0) e->add(Component::create<Health>().get());
            (i % 500 == 0 ? beyond : scene).push_back(std::move(e));
        }
        scene.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        released += ecs::SizeClassPool::shared().releaseEmptyChunks() + ecs::SizeClassPool::components().releaseEmptyChunks();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kept = ecs::SizeClassPool::shared().chunks() + ecs::SizeClassPool::components().chunks();
        state.PauseTiming();
        beyond.clear();
        ecs::SizeClassPool::shared().releaseEmptyChunks();
        ecs::SizeClassPool::components().releaseEmptyChunks();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_release"] = seconds * 1e3 / n;
    state.counters["chunks_released"] = static_cast<double>(released) / n;
    state.counters["chunks_kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_ReleaseAfterAScene)->Arg(20'000)->Arg(100'000)->Iterations(10);

// The node classes of the scene benchmark: per kind of component, the kind alone and the kind
// with a position, plus the move and health nodes.
template <class K>
void addKindNodeClasses(std::deque<ecs::core::NodeClass>& out, int k) {
    using N = KindNode<K>;
    const std::string name = "bench.Kind" + std::to_string(k);
    out.push_back(ecs::core::NodeClass::make<N>(name + "Node", {ecs::core::NodeClass::field<&N::kind>("kind")}));
    out.push_back(ecs::core::NodeClass::make<N>(
        name + "PlacedNode",
        {ecs::core::NodeClass::field<&N::kind>("kind"), ecs::core::NodeClass::field<&N::position>("position")}));
}

void addKind(Entity& e, int kind) {
    switch (kind) {
        case 0: e.add(Component::create<Kind0>().get()); break;
        case 1: e.add(Component::create<Kind1>().get()); break;
        case 2: e.add(Component::create<Kind2>().get()); break;
        case 3: e.add(Component::create<Kind3>().get()); break;
        case 4: e.add(Component::create<Kind4>().get()); break;
        default: e.add(Component::create<Kind5>().get()); break;
    }
}

// A scene's worth of entities (n, each of a position and one of six kinds, every third moving)
// under 14 families or more (most of which an entity is not in), all added, then the whole engine
// emptied as a scene's end empties it. The floor does the same bookkeeping on plain
// structures: each entity into and out of an id table and the lists of its own families.
void BM_SceneFillAndEmpty(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    const int n = static_cast<int>(state.range(0));
    std::deque<ecs::core::NodeClass> classes;
    addKindNodeClasses<Kind0>(classes, 0);
    addKindNodeClasses<Kind1>(classes, 1);
    addKindNodeClasses<Kind2>(classes, 2);
    addKindNodeClasses<Kind3>(classes, 3);
    addKindNodeClasses<Kind4>(classes, 4);
    addKindNodeClasses<Kind5>(classes, 5);
    auto engine = runtime::make<Engine>();
    engine->getNodeList<MoveNode>();
    engine->getNodeList<HealthNode>();
    // The rest of the families, as many as the second argument asks, hold none of them.
    for (int i = 14; i < state.range(1); ++i)
        classes.push_back(ecs::core::NodeClass::make<HealthNode>(
            "bench.UnheldNode" + std::to_string(i), {ecs::core::NodeClass::field<&HealthNode::health>("health")}));
    for (const ecs::core::NodeClass& nodeClass : classes) engine->getNodeList(nodeClass);
    std::vector<Ref<Entity>> built;
    for (int i = 0; i < n; ++i) {
        auto e = Entity::construct();
        e->add(Component::create<Position>().get());
        addKind(*e, i % 6);
        if (i % 3 == 0) e->add(Component::create<Velocity>().get());
        built.push_back(std::move(e));
    }
    auto step = [&] {
        for (const Ref<Entity>& e : built) engine->addEntity(e.get());
        engine->removeAllEntities();
    };

    struct Plain {
        Plain *previous = nullptr, *next = nullptr;
    };
    struct PlainList {
        Plain* head = nullptr;
        void add(Plain* p) {
            p->next = head;
            if (head) head->previous = p;
            head = p;
        }
        void remove(Plain* p) {
            if (p->previous) p->previous->next = p->next;
            if (p->next) p->next->previous = p->previous;
            if (head == p) head = p->next;
            p->previous = p->next = nullptr;
        }
    };
    // Per entity its links in the lists of its families: kind, kind with position, and move.
    std::vector<std::array<Plain, 3>> links(static_cast<std::size_t>(n));
    std::vector<PlainList> lists(13);
    std::unordered_map<int, Plain*> ids;
    auto floor = [&] {
        for (int i = 0; i < n; ++i) {
            auto& l = links[static_cast<std::size_t>(i)];
            ids.emplace(i, l.data());
            lists[static_cast<std::size_t>(2 * (i % 6))].add(&l[0]);
            lists[static_cast<std::size_t>(2 * (i % 6) + 1)].add(&l[1]);
            if (i % 3 == 0) lists[12].add(&l[2]);
        }
        for (int i = 0; i < n; ++i) {
            auto& l = links[static_cast<std::size_t>(i)];
            ids.erase(i);
            lists[static_cast<std::size_t>(2 * (i % 6))].remove(&l[0]);
            lists[static_cast<std::size_t>(2 * (i % 6) + 1)].remove(&l[1]);
            if (i % 3 == 0) lists[12].remove(&l[2]);
        }
        benchmark::DoNotOptimize(lists.data());
    };
    measure(state, n, step, floor);
}
// Arguments: entities, families.
BENCHMARK(BM_SceneFillAndEmpty)->Args({5'000, 14})->Args({5'000, 100});

struct Listener {
    long sum = 0;
    void on(int v) { sum += v; }
};

// One dispatch to 10 listeners.
void BM_Dispatch10(benchmark::State& state) {
    std::vector<Listener> listeners(10);
    ecs::signals::Signal1<int> signal;
    for (Listener& l : listeners) signal.add<&Listener::on>(&l);
    std::vector<Listener*> plain;
    for (Listener& l : listeners) plain.push_back(&l);
    void (Listener::*method)(int) = &Listener::on;
    benchmark::DoNotOptimize(method);
    auto floor = [&] {
        for (Listener* l : plain) (l->*method)(1);
        benchmark::DoNotOptimize(plain.data());
    };
    measure(state, 10, [&] { signal.dispatch(1); }, floor);
    benchmark::DoNotOptimize(listeners[0].sum);
}
BENCHMARK(BM_Dispatch10);

// A parent moves, then the global position of each of its n children is read.
void BM_GlobalReadsAfterParentMoves(benchmark::State& state) {
    tarnwick::engine::core::registerCoreClasses();
    const int n = static_cast<int>(state.range(0));
    auto parent = Entity::construct();
    auto parentTransform = Component::create<TransformComponent>();
    parentTransform->set_localRotation(0.3);
    parentTransform->localScaleFromValues(2, 2);
    parent->add(parentTransform.get());
    std::vector<TransformComponent*> children;
    for (int i = 0; i < n; ++i) {
        auto child = Entity::construct({}, parent.get());
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(i, 1);
        child->add(t.get());
        children.push_back(t.get());
    }

    struct Plain {
        double lx, ly, gx, gy;
    };
    std::vector<Plain> plain(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) plain[static_cast<std::size_t>(i)] = {double(i), 1, 0, 0};
    double px = 0;
    auto floor = [&] {
        px += 0.01;
        const double cs = std::cos(0.3) * 2, sn = std::sin(0.3) * 2;
        const geom::Mat23 m{cs, -sn, sn, cs, px, 0};
        for (Plain& p : plain) {
            const geom::Mat23 g = geom::Mat23(1, 0, 0, 1, p.lx, p.ly).concat(m);
            p.gx = g.tx;
            p.gy = g.ty;
        }
        benchmark::DoNotOptimize(plain.data());
    };
    double sum = 0;
    measure(
        state, n,
        [&] {
            parentTransform->translateWithValues(0.01, 0);
            for (TransformComponent* t : children) sum += t->get_position().x;
        },
        floor);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_GlobalReadsAfterParentMoves)->Arg(1'000)->Arg(10'000);

}  // namespace

BENCHMARK_MAIN();
