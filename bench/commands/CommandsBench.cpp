// The command system's frame under a resting pointer: 4 selected crew members, 30 actionable
// entities (each offering "steal" and "pickUp") within the pointer's circle, the tooltips
// shown. Beside it the floor of that frame: the pointer's circle query and the possibility
// tests of the offered actions for every crew member, called directly. Printed: µs per frame
// and the ratio to the floor.
#include <benchmark/benchmark.h>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "engine/ai/AISystem.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/control/SelectableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/ActionableComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/control/UserCommandSystem.h"
#include "heist/tables/ActionDefinitions.h"
#include "heist/tables/CollisionCategories.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using test_support::record;
using tarnwick::engine::Component;
namespace te = tarnwick::engine;
namespace cc = vesker::categories;
using vesker::ActionDefinitions;

// Wraps the items in one runtime array, the form in which component lists, children and action
// lists are written in the definitions below.
Value list(std::vector<Value> items) { return Value(runtime::newArray(std::move(items))); }
// One component of an entity definition: the class under "c" and its construction data under "d".
// The default argument is evaluated on each call, so a component without settings carries an empty
// record.
Value entry(const runtime::Class& c, Value d = Value(record({}))) {
    return Value(record({{"c", Value(runtime::ClassValue::of(c))}, {"d", d}}));
}

// The scene both sides of the benchmark work on. The engine is handed plain pointers to the
// systems and services, so they are members here and must live as long as it uses them; the
// destructor empties the engine before any member goes.
struct Frame {
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<te::ai::AISystem> ai = runtime::make<te::ai::AISystem>();
    Ref<te::physics::PhysicsSystem> physics = runtime::make<te::physics::PhysicsSystem>(128.0);
    Ref<te::control::PointerTrackerSystem> trackers = runtime::make<te::control::PointerTrackerSystem>();
    Ref<vesker::control::UserCommandSystem> commands = runtime::make<vesker::control::UserCommandSystem>();
    std::vector<Entity*> crew;
    std::vector<Entity*> found;
    const geom::Vec2 pointer{5, 5};

    // The order matters: classes are registered before anything is created, the services are
    // filled before `&game` is handed to the systems, and the systems are in place and initialised
    // before the first entity arrives.
    Frame() {
        vesker::registerTheQuendrelClasses();
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.layers = test_support::physicsLayers({{0, "world"}});
        // Each system brings its own priority, so the order in this list is not what ranks them.
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{ai.get(), trackers.get(), physics.get(), commands.get()})
            engine->addSystem(s, s->getSystemPriority(), &game);
        ai->init();
        commands->init();
        auto tracker = Entity::construct();
        tracker->add(Component::create<te::core::TransformComponent>().get());
        // The pointer state is written by hand, since no pointer events arrive here. The flag and
        // the world position go together: the pointer rests at (5, 5) for the whole run.
        auto pointerState = Component::create<te::control::PointerTrackerComponent>();
        pointerState->hasPointer = true;
        pointerState->worldPosition = pointer;
        tracker->add(pointerState.get());
        engine->addEntity(tracker.get());
        // A tooltip is a transform with one child, the icon, which is tagged and has a transform
        // and a sprite. All four crew members get this same definition.
        const Value tooltip = Value(record(
            {{"components", list({entry(te::core::TransformComponent::staticClass())})},
             {"children", list({Value(record({{"tag", Value("actionTooltipIcon")},
                                              {"components", list({entry(te::core::TransformComponent::staticClass()),
                                                                   entry(te::rendering::SpriteComponent::staticClass())})}}))})}}));
        // The targets stand 0.005 apart along x, so the last is at 5 + 0.005 * 29 = 5.145. All
        // thirty centres are therefore well inside the 0.3 circle the floor asks for.
        for (int i = 0; i < 30; ++i) {
            Entity* e = body({pointer.x + 0.005 * i, pointer.y}, cc::CC_STATIC_OBSTACLE, 0.1);
            auto inventory = Component::create<vesker::components::InventoryComponent>();
            e->add(inventory.get());
            auto cash = Entity::construct();
            cash->add(Component::create<vesker::components::ItemComponent>(Value(record({{"lootable", Value(true)}}))).get());
            inventory->addItem(cash.get());
            e->add(Component::create<vesker::components::LootableComponent>().get());
            // Every target offers the same two actions that the floor tests, so the lists on the
            // two sides must be changed together.
            e->add(Component::create<vesker::control::ActionableComponent>(
                       Value(record({{"actionDefinitions", list({ActionDefinitions::get(ActionDefinitions::steal),
                                                                 ActionDefinitions::get(ActionDefinitions::pickup)})}})))
                       .get());
            engine->addEntity(e);
        }
        // The crew stands at x = 1 to 4 and y = 1. The nearest, at (4, 1), is about 4.1 from the
        // pointer, so no crew member falls within the circle and becomes a target.
        for (int i = 0; i < 4; ++i) {
            Entity* c = body({1.0 + i, 1.0}, cc::CC_CHARACTERS, 0.3);
            c->add(Component::create<te::ai::AIComponent>().get());
            c->add(Component::create<vesker::components::InventoryComponent>().get());
            auto uc = Component::create<vesker::control::UserCommandComponent>();
            uc->possibleActionTooltipDefinition = tooltip;
            c->add(uc.get());
            auto selectable = Component::create<te::control::SelectableComponent>();
            // Selection is set directly, before the entity joins the engine, so no click has to be
            // played.
            selectable->selected = true;
            c->add(selectable.get());
            engine->addEntity(c);
            crew.push_back(c);
        }
        // One tick of the whole engine before the measuring. Afterwards the benchmark updates the
        // command system alone, so the other systems stay as this tick leaves them.
        engine->update(1.0 / 60);
    }
    // Entities go first, while the systems that follow them are still in the engine.
    ~Frame() {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }
    // Builds what targets and crew have in common: a transform, a body that is not dynamic, and a
    // round collider in the given group. The entity is not yet in the engine, so callers can add
    // their own components first and then add it complete.
    Entity* body(geom::Vec2 at, int group, double radius) {
        auto e = Entity::construct();
        auto t = Component::create<te::core::TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        e->add(t.get());
        e->add(Component::create<te::physics::RigidBodyComponent>(Value(record({{"isDynamic", Value(false)}}))).get());
        e->add(Component::create<te::physics::ColliderComponent>(
                   Value(record({{"radius", Value(radius)}, {"collisionGroup", Value(group)}})))
                   .get());
        // This reference keeps the entity alive once the local one ends, which makes the plain
        // pointer returned here, and those in `crew`, valid for the fixture's life.
        kept.push_back(e);
        return e.get();
    }
    std::vector<Ref<Entity>> kept;
};

void BM_CommandFrameUnderARestingPointer(benchmark::State& state) {
    // Built once, on the first call; the library may call the function again with more iterations,
    // and the setup is then neither repeated nor timed.
    static Frame f;
    int possible = 0;
    auto frame = [&] { f.commands->update(1.0 / 60); };
    auto floor = [&] {
        // Clearing keeps the vector's capacity, so later rounds can reuse its storage.
        f.found.clear();
        f.physics->getEntitiesWithinCircle(f.pointer, 0.3, f.found, true, nullptr, true);
        // With the thirty targets found, this is 4 * 30 * 2 = 240 tests a round.
        for (Entity* c : f.crew)
            for (Entity* target : f.found)
                for (auto a : {ActionDefinitions::steal, ActionDefinitions::pickup})
                    possible += ActionDefinitions::test(a)(c, target);
        // The sum is used only here; without this the compiler could drop work whose result nobody
        // reads.
        benchmark::DoNotOptimize(possible);
    };
    // One item per call, so `r.ns` is the time of a whole frame and dividing by 1000 gives µs.
    const auto r = bench::interleave<bench::ThreadClock>(state, 1, frame, floor, "ns_per_frame", "floor");
    state.counters["us_per_frame"] = r.ns / 1000;
}
BENCHMARK(BM_CommandFrameUnderARestingPointer)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
