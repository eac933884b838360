// A frame of the heist mechanics' per-frame work: 40 characters carrying 8 items each (the
// inventory system's equip reports, the looting system's touch-pickup walk), 10 of them in the
// middle of a special action with an animation (the special-action maintenance), beside plain
// loops over the same records (the floor). Printed as ns per character, the ratio to the floor
// (at most 2 is the aim) and µs per frame (under 30 is the aim).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Interleaved.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/spriter/AnimationPriorityComponent.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/progression/SystemsClasses.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace ai = tarnwick::engine::ai;

// The performers are the first 10 of the 40 characters, not an extra group, so the cost of their
// actions is averaged over all 40 in the per-character figure.
constexpr int kCharacters = 40, kItems = 8, kPerforming = 10;
constexpr double kFrame = 1.0 / 60;

// The floor's data: what the frame reads of a character, in plain records.
struct PlainCharacter {
    const void* equipped = nullptr;
    const void* unequipped = nullptr;
    bool autoPickup = false;
    bool directControl = false;
    const void* planHead = nullptr;
    std::string action;
    std::string animation;
    int items[kItems] = {};
};

// Holds the same characters twice: as entities for the three systems that frame() updates, and as
// plain records for floor(). The constructor fills both in one loop, so plain[i] stands for
// entities[i] and a change to one side has to be made on the other too.
struct Fixture {
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<hs::InventorySystem> inventories = runtime::make<hs::InventorySystem>();
    Ref<hs::LootingSystem> looting = runtime::make<hs::LootingSystem>();
    Ref<hs::SpecialActionSystem> specialActions = runtime::make<hs::SpecialActionSystem>();
    std::vector<PlainCharacter> plain;
    // Only the address matters: it serves as a tag that floor() compares with planHead, standing
    // in for a class check on the plan's first node.
    const void* headClass = &hs::SpecialActionAINode::staticClass();

    Fixture() {
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::ai::registerAIClasses();
        tarnwick::engine::spriter::registerSpriterClasses();
        hc::registerComponentsClasses();
        hs::registerHeistSystemsClasses();
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{inventories.get(), looting.get(), specialActions.get()})
            engine->addSystem(s, s->getSystemPriority());
        // A second loop, so that all three systems are in the engine before the first init() runs.
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{inventories.get(), looting.get(), specialActions.get()})
            s->init();
        auto actions = runtime::newRecord();
        auto steal = runtime::newRecord();
        // Far longer than any run. At 1/60 a frame, even a million frames add up to only about
        // 16,667, so the action does not finish and each measured frame finds it still in
        // progress.
        steal->set("minDuration", Value(1e9));
        steal->set("anims", Value(runtime::newArray({Value("pick")})));
        actions->set("steal", Value(steal));
        for (int c = 0; c < kCharacters; ++c) {
            auto e = Entity::construct();
            e->add(Component::create<tarnwick::engine::core::TransformComponent>());
            e->add(Component::create<tarnwick::engine::physics::ColliderComponent>());
            auto aiComponent = Component::create<ai::AIComponent>();
            // Every character gets a plan, but only the performers' plans receive a node below.
            // The other 30 stay empty, matching the null planHead in their plain records.
            aiComponent->currentPlan = runtime::make<ai::Plan>();
            e->add(aiComponent);
            auto inventory = Component::create<hc::InventoryComponent>();
            for (int i = 0; i < kItems; ++i) {
                auto item = Entity::construct();
                auto it = Component::create<hc::ItemComponent>();
                // Gives thing0 to thing7, so types differ within one inventory but repeat from
                // character to character.
                it->type = "thing" + std::to_string(i);
                item->add(it);
                inventory->addItem(item.get());
            }
            e->add(inventory);
            PlainCharacter p;
            if (c < kPerforming) {
                auto comp = Component::create<hc::SpecialActionComponent>();
                comp->set_actions(Value(actions));
                e->add(comp);
                e->add(Component::create<tarnwick::engine::spriter::SpriterComponent>());
                e->add(Component::create<tarnwick::engine::rendering::AnimationPriorityComponent>());
                // The system itself makes the plan node, so the plan holds what that system
                // produces. No planner runs here, which is why the node is pushed and the action's
                // name and remaining time are set by hand.
                auto step = specialActions->conductSpecialAction(hs::SpecialActionStep{"steal", std::nullopt, std::nullopt},
                                                                 e.get(), nullptr);
                aiComponent->currentPlan->push(step->nodes.front());
                comp->currentAction = "steal";
                comp->timeLeft = 1e9;
                p.planHead = headClass;
                p.action = "steal";
            }
            // Added only once all its components are on, so the engine receives the character
            // complete.
            engine->addEntity(e.get());
            entities.push_back(e);
            plain.push_back(p);
        }
    }

    // Calls the systems directly instead of through the engine's update, so just these three are
    // timed, in this fixed order.
    void frame() {
        inventories->update(kFrame);
        specialActions->update(kFrame);
        looting->update(kFrame);
    }

    void floor() {
        for (PlainCharacter& p : plain) {
            if (p.unequipped) p.unequipped = nullptr;
            if (p.equipped) p.equipped = nullptr;
            if (p.planHead == headClass && !p.action.empty()) p.animation = "pick";
            if (p.directControl || p.autoPickup)
                for (int& i : p.items) ++i;
            // Nothing reads the records afterwards, so without this the compiler could drop the
            // loop's writes and the floor would come out too low.
            benchmark::DoNotOptimize(p);
        }
        benchmark::ClobberMemory();
    }

    std::vector<Ref<Entity>> entities;
};

void BM_HeistFrame(benchmark::State& state) {
    // Static, so the setup runs once, on the first call, and later calls carry on with the same
    // state. It also lets the two lambdas use f without capturing it.
    static Fixture f;
    const auto r = bench::interleave<bench::ThreadClock>(
        state, kCharacters, [] { f.frame(); }, [] { f.floor(); }, "ns_per_character", "floor");
    // r.ns is per character, so this scales it back to the whole frame: 750 ns × 40 / 1000 gives
    // 30 µs, just at the limit.
    state.counters["us_per_frame"] = r.ns * kCharacters / 1000;
}

}  // namespace

BENCHMARK(BM_HeistFrame);
BENCHMARK_MAIN();
