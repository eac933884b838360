// One frame of direct control with six players, four on the keyboard (each holding its
// forward and left keys) and two on controllers (sticks pushed): the system's update (camera
// framing, keys, axes) and, per character, the steering sum through the direct-input
// behaviour and the slide-killing filter. Beside it the peer: the same steering sums and
// filters alone. Printed: µs per frame, the ratio to the peer and the heap allocations per
// frame (the frame allocates nothing).
#include <benchmark/benchmark.h>


#include "Interleaved.h"
#include "support/BenchAllocations.h"
#include "ecs/Ecs.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/GamepadComponent.h"
#include "engine/control/GamepadSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/TheQuendrel.h"
#include "heist/components/DirectControlComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/control/DirectControlSystem.h"
#include "heist/tables/CollisionCategories.h"
#include "platform/KeyPoll.h"
#include "platform/StageEvent.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using test_support::record;
namespace te = tarnwick::engine;

// The stage must be declared before the key poll, which is built on it and is destroyed before it.
// `steering` holds plain pointers into entities that `kept` keeps alive.
struct DirectFrame {
    platform::Stage stage;  // dispatches the key events; no window
    platform::KeyPoll keys{stage};
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<te::ai::AISystem> ai = runtime::make<te::ai::AISystem>();
    Ref<te::physics::PhysicsSystem> physics = runtime::make<te::physics::PhysicsSystem>(128.0);
    Ref<vesker::control::DirectControlSystem> direct = runtime::make<vesker::control::DirectControlSystem>();
    std::vector<te::steering::SteeringComponent*> steering;
    std::vector<Ref<Entity>> kept;

    DirectFrame() {
        vesker::registerTheQuendrelClasses();
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        game.layers = test_support::physicsLayers({{0, "world"}});
        // The services point at this fixture's own stage and key poll. Both are set before the
        // systems are added, so a system finds them from the start.
        game.stage = &stage;
        game.keys = &keys;
        for (ecs::core::System* s :
             std::initializer_list<ecs::core::System*>{ai.get(), physics.get(), direct.get()})
            engine->addSystem(s, s->getSystemPriority(), &game);
        ai->init();
        direct->init();
        // The rig has nothing but a transform, so its name is what tells it from other entities.
        auto rig = Entity::construct({}, nullptr, false, "cameraRig");
        rig->add(Component::create<te::core::TransformComponent>().get());
        engine->addEntity(rig.get());
        kept.push_back(rig);
        for (int i = 0; i < 6; ++i) character(i);
        // Eight presses, two for each of the four keyboard players. No release is ever sent, so
        // the keys stay down through all measured frames.
        for (int code : {38, 37, 87, 65, 84, 70, 73, 74}) {  // each keyboard player's forward and left
            platform::StageEvent e;
            e.type = std::string(platform::events::KEY_DOWN);
            e.keyCode = code;
            stage.dispatchEvent(e);
        }
        // One tick of the whole engine with everybody in place and the keys down. The measured
        // frames then update only the direct-control system, not physics or AI.
        engine->update(1.0 / 60);
    }
    // Entities leave while the systems are still there to see them go.
    ~DirectFrame() {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }
    // Characters stand 2 apart along x, from 0 to 10. With a radius of 0.3 that leaves 1.4 between
    // neighbours, so no two touch.
    void character(int i) {
        auto e = Entity::construct();
        auto t = Component::create<te::core::TransformComponent>();
        t->localPositionFromValues(2.0 * i, 1.0);
        e->add(t.get());
        e->add(Component::create<te::physics::RigidBodyComponent>(Value(record({{"isDynamic", Value(true)}})))
                   .get());
        e->add(Component::create<te::physics::ColliderComponent>(
                   Value(record({{"radius", Value(0.3)},
                                 {"collisionGroup", Value(vesker::categories::CC_CHARACTERS)}})))
                   .get());
        auto s = te::steering::SteeringComponent::create();
        steering.push_back(s.get());
        e->add(s.get());
        e->add(Component::create<te::ai::AIComponent>().get());
        e->add(Component::create<vesker::components::InventoryComponent>().get());
        // All six characters get a pad with the same pushed axes; nothing here picks keyboard or
        // controller for a character.
        auto pad = Component::create<te::control::GamepadComponent>();
        pad->gamepad = runtime::make<te::control::Gamepad>();
        pad->gamepad->setAxis(0, -0.8, -0.8, 0);
        pad->gamepad->setAxis(1, 0, 0.7, 0.7);
        e->add(pad.get());
        e->add(Component::create<vesker::control::DirectControlComponent>().get());
        // Added last, with all its components on, so the engine sees a complete entity at once.
        engine->addEntity(e.get());
        kept.push_back(e);
    }
    // Sums the steering of each character and passes the sum through its filters. The measured
    // frame and the peer both call this, so what the ratio shows above 1 is the cost of the
    // system's update: at 1.5 the update takes half as long as the steering.
    void steer() {
        for (te::steering::SteeringComponent* s : steering) {
            te::steering::SteeringInput& in = s->getSteeringInput(1.0 / 60);
            // The sum is made first, from the same input object the filter then gets. The address
            // of the result is handed over to keep the work from being optimised away without
            // copying the result.
            benchmark::DoNotOptimize(&s->filter(in, s->calculate(in)));
        }
    }
};

void BM_DirectControlFrameOfSixPlayers(benchmark::State& state) {
    static DirectFrame f;
    long frames = 0, frameAllocations = 0;
    auto frame = [&] {
        // The counter is read just around the frame, so allocations of the peer and of the
        // benchmark library are not charged to it.
        const long before = bench::allocations();
        f.direct->update(1.0 / 60);
        f.steer();
        frameAllocations += bench::allocations() - before;
        // Counted here because the interleaving decides how often the frame runs, and the average
        // below needs that number.
        ++frames;
    };
    const auto r = bench::interleave<bench::ThreadClock>(
        state, 1, frame, [&] { f.steer(); }, "ns_per_frame", "steering_only");
    state.counters["us_per_frame"] = r.ns / 1000;
    // The casts keep the fraction: 3 allocations in 1000 frames show as 0.003, where whole-number
    // division would give 0.
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / static_cast<double>(frames);
}
BENCHMARK(BM_DirectControlFrameOfSixPlayers)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
