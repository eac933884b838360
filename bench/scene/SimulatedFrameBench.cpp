// One simulated frame (no drawing) of a level of 40 characters running the systems of the
// getaway round: the planner, the inventories, the weapons (20 officers attacking 20 crew
// members they see, their shots held by the cool-down), the getaway car with two of the crew
// inside, the alarm counting down and a circuit of ten parts with an area switch. Printed as
// µs per frame (under 1000 is the aim).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/CircuitComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/CircuitSystem.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/RulesClasses.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace ai = tarnwick::engine::ai;
namespace game = tarnwick::engine::game;

// Each pair is one crew member and one officer, so 20 pairs give 40 characters standing in the
// level. The two in the car come on top of these.
constexpr int kPairs = 20;

// The position is set before the transform joins the entity. The entity isn't in the engine yet:
// the caller adds it once its other components are on.
Ref<Entity> placed(double x, double y) {
    auto e = Entity::construct();
    auto t = Component::create<tarnwick::engine::core::TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    return e;
}
// Everyone gets the same set of components, and only position and team name differ. The empty plan
// made here is what the Level constructor later pushes the attack node onto, so it must exist by
// then.
Ref<Entity> character(double x, double y, const char* team) {
    auto e = placed(x, y);
    auto aic = Component::create<ai::AIComponent>();
    aic->currentPlan = runtime::make<ai::Plan>();
    aic->checkState = false;  // the plan stands, as an order's does
    e->add(aic);
    auto t = Component::create<game::TeamComponent>();
    t->name = team;
    e->add(t);
    e->add(Component::create<vesker::rules::HealthComponent>());
    e->add(Component::create<hc::CharacterInfoComponent>());
    e->add(Component::create<game::FieldOfViewComponent>());
    e->add(tarnwick::engine::steering::SteeringComponent::create(Value(runtime::newRecord())).get());
    e->add(Component::create<hc::InventoryComponent>());
    return e;
}

// Owns the whole scene for one benchmark run. The two vectors hold references to the systems and
// entities made here, including guns and passengers that are never handed to the engine directly.
struct Level {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    std::vector<Ref<ecs::core::System>> systems;
    std::vector<Ref<Entity>> entities;

    Level() {
        // Class registration comes before any system or component is made.
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::ai::registerAIClasses();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        hc::registerComponentsClasses();
        hs::registerHeistSystemsClasses();
        systems = {runtime::make<ai::AISystem>(), runtime::make<hs::AlarmSystem>(), runtime::make<hs::WeaponSystem>(),
                   runtime::make<hs::VehicleSystem>(), runtime::make<hs::InventorySystem>(),
                   runtime::make<hs::CircuitSystem>(), runtime::make<tarnwick::engine::core::GarbageCollectorSystem>()};
        // The priority comes from the system itself, not from its place in the list.
        // Initialisation waits for a second loop, so every system is already in the engine when
        // the first init runs.
        for (const auto& s : systems) engine->addSystem(s.get(), s->getSystemPriority());
        for (const auto& s : systems) s->init();
        for (int i = 0; i < kPairs; ++i) {
            auto crew = character(i, 1, "goons");
            auto cop = character(i, 0, "cops");
            engine->addEntity(crew.get());
            // Target and sight are filled in by hand, so the officer starts with a visible target.
            // Pair i stands at (i, 1) and (i, 0), a distance of 1, well within the weapon's range
            // of 5.
            cop->get<ai::AIComponent>()->targetEntity = crew;
            cop->get<ai::AIComponent>()->currentPlan->push(runtime::make<hs::UseWeaponOnTargetAINode>());
            cop->get<game::FieldOfViewComponent>()->visibleEntities.insert(crew->id, {crew, false});
            // The officer is armed before entering the engine, so it arrives with its inventory
            // filled and its gun equipped.
            arm(*cop);
            engine->addEntity(cop.get());
            entities.insert(entities.end(), {crew, cop});
        }
        auto car = placed(-3, 0);
        car->add(Component::create<hc::CarComponent>());
        car->add(Component::create<hc::InventoryComponent>());
        car->add(Component::create<game::TeamComponent>());
        engine->addEntity(car.get());
        for (int i = 0; i < 2; ++i) {
            auto inside = character(-3, 0, "goons");
            // Passengers go into the car's inventory and, unlike the other characters, get no
            // addEntity call here.
            car->get<hc::InventoryComponent>()->addItem(inside.get());
            entities.push_back(inside);
        }
        for (int i = 0; i < 10; ++i) {
            auto part = placed(-5, i);
            auto cc = Component::create<hc::CircuitComponent>();
            // Part 0 is the power source, part 1 is both switch and area switch, and parts 2 to 9
            // are neither.
            cc->isPowerSource = i == 0;
            cc->isSwitch = cc->isAreaSwitch = i == 1;
            // Names the component that each part receives a few lines below, so the toggle has
            // something to act on.
            cc->toggleComponents = std::vector<std::string>{"TeamComponent"};
            part->add(cc);
            part->add(Component::create<tarnwick::engine::physics::ColliderComponent>());
            part->add(Component::create<game::TeamComponent>());
            engine->addEntity(part.get());
            entities.push_back(part);
        }
        entities.push_back(car);
        engine->getSystem<ai::AISystem>()->setGlobalFlag("policeCalled");
    }
    // A weapon is two entities: the gun is the inventory item, without a transform, and the held
    // one carries the transform and weapon data and joins the engine. The cop must already have an
    // inventory, as the lookup is dereferenced unchecked.
    void arm(Entity& cop) {
        auto gun = Entity::construct();
        auto it = Component::create<hc::ItemComponent>();
        it->type = "weapon";
        it->equippable = true;
        gun->add(it);
        auto& inventory = *cop.get<hc::InventoryComponent>();
        inventory.addItem(gun.get());
        inventory.equip(gun.get());
        auto held = placed(0, 0);
        auto weapon = Component::create<hc::WeaponComponent>();
        weapon->maxRange = 5;
        // Large enough that the countdown doesn't run out during a benchmark run.
        weapon->cooldownLeft = 1e12;
        held->add(weapon);
        engine->addEntity(held.get());
        it->equippedEntity = held;
        entities.insert(entities.end(), {gun, held});
    }
    // Entities leave while the systems are still in the engine, then the systems go.
    ~Level() {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }
};

void BM_SimulatedFrame(benchmark::State& state) {
    Level level;
    const auto start = std::chrono::steady_clock::now();
    // The level is built once, outside the timing, and its state carries over from frame to frame.
    // Each iteration advances the simulation by a fixed 1/60, however long it really took.
    for (auto _ : state) level.engine->update(1.0 / 60);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    // An average over wall-clock time: 0.5 s spent on 1000 iterations gives 500.
    state.counters["us_per_frame"] = spent.count() / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_SimulatedFrame);
BENCHMARK_MAIN();
