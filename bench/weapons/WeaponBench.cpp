// The weapon system's frame: 40 armed characters whose weapon step stands behind 0, 10 or 49
// skippable steps, beside a plain loop over the same steps in a vector (the floor). With
// steps in front the target is out of sight (the scan runs, nothing is dropped); with none
// it is in reach while the cool-down holds the shot (the aim runs). Printed as ns per
// character and the ratio to the floor (at most 2 is the aim).
#include <benchmark/benchmark.h>

#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/SightComponents.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "heist/rules/RulesClasses.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace ai = tarnwick::engine::ai;

constexpr int kCharacters = 40;
constexpr double kFrame = 1.0 / 60;

// An entity with just a transform at the given position; callers add the rest.
Ref<Entity> placed(double x, double y) {
    auto e = Entity::construct();
    auto t = Component::create<tarnwick::engine::core::TransformComponent>();
    t->localPositionFromValues(x, y);
    e->add(t);
    return e;
}

// Keeps each character's plan twice: as AI nodes for the weapon system, and as a plain list of
// class pointers in the same order for the floor, so both walk equally long plans.
struct Fixture {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<ai::AISystem> planner = runtime::make<ai::AISystem>();
    Ref<hs::WeaponSystem> weapons = runtime::make<hs::WeaponSystem>();
    std::vector<Ref<Entity>> entities;
    std::vector<std::vector<const runtime::Class*>> plainPlans;  // the floor's data

    // before is the number of plain steps ahead of the weapon step in every plan. Classes are
    // registered first, then the systems are added and initialised, and only then do entities join
    // the engine.
    explicit Fixture(int before) {
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::ai::registerAIClasses();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        hc::registerComponentsClasses();
        hs::registerHeistSystemsClasses();
        engine->addSystem(planner.get(), 5);
        engine->addSystem(weapons.get(), 6);
        planner->init();
        weapons->init();
        for (int c = 0; c < kCharacters; ++c) {
            // Each target stands one unit from its character, well within the weapon's range of 5.
            auto target = placed(c, 1);
            engine->addEntity(target.get());
            auto e = placed(c, 0);
            auto aic = Component::create<ai::AIComponent>();
            aic->currentPlan = runtime::make<ai::Plan>();
            aic->targetEntity = target;
            std::vector<const runtime::Class*> plain;
            for (int i = 0; i < before; ++i) {
                aic->currentPlan->push(runtime::make<ai::AINode>());
                plain.push_back(&ai::AINode::staticClass());
            }
            // The weapon step goes last in both lists, so reaching it means passing all the steps
            // before it.
            aic->currentPlan->push(runtime::make<hs::UseWeaponOnTargetAINode>());
            plain.push_back(&hs::UseWeaponOnTargetAINode::staticClass());
            e->add(aic);
            auto fov = Component::create<tarnwick::engine::game::FieldOfViewComponent>();
            // Only the fixture without steps in front lets the character see its target; in the
            // others the set of visible entities stays empty.
            if (before == 0) fov->visibleEntities.insert(target->id, {target, false});
            e->add(fov);
            e->add(tarnwick::engine::steering::SteeringComponent::create(runtime::Value(runtime::newRecord())).get());
            auto inventory = Component::create<hc::InventoryComponent>();
            // A weapon is two entities here: the gun is the item in the inventory, and held
            // carries the position and the weapon component. equippedEntity leads from the first
            // to the second.
            auto gun = Entity::construct();
            auto it = Component::create<hc::ItemComponent>();
            it->type = "weapon";
            it->equippable = true;
            gun->add(it);
            inventory->addItem(gun.get());
            inventory->equip(gun.get());
            auto held = placed(c, 0);
            auto weapon = Component::create<hc::WeaponComponent>();
            weapon->maxRange = 5;
            // Frames are 1/60 long, so a cool-down of 1e12 stays far from zero however many of
            // them the benchmark runs, and every frame does the same work.
            weapon->cooldownLeft = 1e12;
            held->add(weapon);
            engine->addEntity(held.get());
            it->equippedEntity = held;
            e->add(inventory);
            // The character joins the engine once all its components are in place.
            engine->addEntity(e.get());
            // Holds a reference to all four for the fixture's lifetime; the gun is not added to
            // the engine itself.
            entities.insert(entities.end(), {e, target, gun, held});
            plainPlans.push_back(std::move(plain));
        }
    }
    // Entities leave while the systems are still attached to the engine.
    ~Fixture() {
        engine->removeAllEntities();
        engine->removeAllSystems();
    }

    // Calls the weapon system directly and not through the engine, so the planner does not run and
    // the plans made above are not replanned between frames.
    void frame() { weapons->update(kFrame); }

    // The least work the scan could be: compare class pointers until the weapon step turns up.
    void floor() {
        const runtime::Class* weaponStep = &hs::UseWeaponOnTargetAINode::staticClass();
        for (const auto& plan : plainPlans) {
            int passed = 0;
            // The weapon test comes first, so that step is not counted in passed. With 10 steps in
            // front, passed reaches 10 and the eleventh entry ends the loop; with 49 it reaches
            // 49, one short of the limit of 50, and the weapon step is still found.
            for (const runtime::Class* c : plan)
                if (c == weaponStep || ++passed >= 50) break;
            benchmark::DoNotOptimize(passed);
        }
        // Makes the compiler assume memory has changed, so it cannot reuse one call's walk for the
        // next.
        benchmark::ClobberMemory();
    }
};

void BM_WeaponFrame(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    // Both sides handle all 40 characters in a call, hence kCharacters as the number of items to
    // divide by.
    bench::interleave<bench::ThreadClock>(
        state, kCharacters, [&] { f.frame(); }, [&] { f.floor(); }, "ns_per_character", "floor");
}

}  // namespace

// 49 is the longest run of steps that still lets the floor reach the weapon step.
BENCHMARK(BM_WeaponFrame)->Arg(0)->Arg(10)->Arg(49);
BENCHMARK_MAIN();
