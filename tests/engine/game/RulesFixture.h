// The gameplay rules under test: an engine with transforms, the planner, the damage and
// team systems and the garbage collector, a shell stand-in that counts bodies, and helpers
// that place characters with health, teams and AI.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlannerEvents.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TransformSystem.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/RulesSeams.h"
#include "engine/game/TeamComponent.h"
#include "engine/game/TeamSystem.h"
#include "engine/services/GameState.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace rules_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::core::TransformComponent;
using namespace tarnwick::engine::game;
using namespace vesker::rules;
using test_support::Fields;
using test_support::record;

// The shell's counters and open menus.
class RulesServices : public test_support::TestServices {
public:
    void incrementKilledAmount() override { ++killed; }
    void incrementUnconsciousAmount() override { ++unconscious; }
    // A menu opened twice is listed twice, in order of opening.
    void addMenuOpen(const Value& menu) override { menus.push_back(menu); }
    // std::erase drops all equal entries, so one close removes a menu that was added twice.
    void removeMenuOpen(const Value& menu) override { std::erase(menus, menu); }
    // Null until a test points `state` at a game state of its own; the pointer is not owned here.
    tarnwick::engine::GameState* get_gameState() override { return state; }
    std::string get_currentSceneName() const override { return sceneName; }
    void slomo(double factor) override { timeAdjustment = factor; }
    int killed = 0;
    int unconscious = 0;
    std::vector<Value> menus;
    tarnwick::engine::GameState* state = nullptr;
    std::string sceneName;
};

class RulesFixture : public testing::Test {
protected:
    // The order matters: classes are registered first, then the component types, and the shell
    // gets its engine and definitions before any system is handed `&game`.
    void SetUp() override {
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::ai::registerAIClasses();
        vesker::components::registerComponentsClasses();
        tarnwick::engine::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        for (const runtime::Class* c :
             {&TransformComponent::staticClass(), &AIComponent::staticClass(), &HealthComponent::staticClass(),
              &TeamComponent::staticClass(), &BodyComponent::staticClass(), &DamageComponent::staticClass()})
            Component::registerComponentType(*c);
        // A fixed seed makes random draws repeat from run to run, whichever tests ran before.
        runtime::setRandomSeed(7);
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        // All systems are added before the first init(), so an init() that looks for another
        // system in the engine can find it.
        for (ecs::core::System* s : systems()) engine->addSystem(s, s->getSystemPriority(), &game);
        for (ecs::core::System* s : systems()) s->init();
    }
    void TearDown() override {
        // Entities leave while the systems still exist. The pools are static and outlive the
        // fixture, so they are emptied afterwards to keep entities of one test out of the next.
        engine->removeAllEntities();
        Entity::clearEntityPools();
    }
    // A derived fixture may override this to run other systems. SetUp calls it twice, once to add
    // and once to initialise, so both calls must return the same objects. The pointers are
    // borrowed from the fixture's Refs.
    virtual std::vector<ecs::core::System*> systems() {
        return {ai.get(), damage.get(), teams.get(), garbage.get(), transforms.get()};
    }

    // The entity has a transform and is not yet in the engine, so a caller can add more components
    // before addEntity().
    static Ref<Entity> placed(Vec2 at, double rotation = 0) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    // A character in the engine with the health definition given, a team ("" none) and AI.
    Ref<Entity> character(Vec2 at, Fields health = {}, const std::string& team = "civilians", double rotation = 0) {
        // Components go on before addEntity(), so the systems meet a complete character. An empty
        // team name leaves out the TeamComponent altogether instead of giving it an empty name.
        auto e = placed(at, rotation);
        e->add(Component::create<HealthComponent>(record(health)));
        if (!team.empty()) e->add(Component::create<TeamComponent>(record({{"name", Value(team)}})));
        e->add(Component::create<AIComponent>());
        engine->addEntity(e.get());
        return e;
    }
    // Usable after SetUp, which creates the definitions record.
    void define(const std::string& name, const Value& definition) { game.definitions->set(name, definition); }
    // An entity definition of components without parameters.
    static Value definitionOf(std::initializer_list<const runtime::Class*> classes) {
        // Two classes A and B give {components: [{c: A}, {c: B}]}, in the order listed.
        std::vector<Value> entries;
        for (const runtime::Class* c : classes) entries.emplace_back(record({{"c", Value(runtime::ClassValue::of(*c))}}));
        return Value(record({{"components", Value(runtime::newArray(std::move(entries)))}}));
    }
    // A point `d` units ahead of the entity (behind for a negative `d`).
    static Vec2 ahead(const Ref<Entity>& e, double d) {
        // With the entity at (2, 3) and forward (0, 1), d = -2 gives (2, 1).
        const Vec2 f = e->get<TransformComponent>()->get_forward();
        const Vec2 p = e->get<TransformComponent>()->get_position();
        return {p.x + d * f.x, p.y + d * f.y};
    }
    void frame(double dt = 1.0 / 60) { engine->update(dt); }
    // The component is dereferenced unchecked, so the entity must have one; the same holds for
    // tf().
    static HealthComponent& hp(const Ref<Entity>& e) { return *e->get<HealthComponent>(); }
    static TransformComponent& tf(const Ref<Entity>& e) { return *e->get<TransformComponent>(); }

    // The queued planner events as "name receiver triggering" ("all" for every AI entity).
    std::vector<std::string> events(const std::vector<Ref<Entity>>& named, const std::vector<std::string>& names) {
        // A missing receiver list means "all", while an empty list is named as no entity. Of
        // several receivers, the first is named. An event "hit" for [guard] triggered by thief
        // reads "hit guard thief".
        const engine_game_test::EntityNames nameOf(named, names);
        return engine_game_test::drainEvents(*ai, [&](const auto& ev) {
            return ev.name + " " + (ev.entities ? nameOf(ev.entities->empty() ? nullptr : (*ev.entities)[0].get()) : "all") +
                   " " + nameOf(ev.triggeringEntity.get());
        });
    }

    // Declared first and so destroyed last: the systems were given its address.
    RulesServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
    Ref<DamageSystem> damage = runtime::make<DamageSystem>();
    Ref<TeamSystem> teams = runtime::make<TeamSystem>();
    Ref<tarnwick::engine::core::GarbageCollectorSystem> garbage =
        runtime::make<tarnwick::engine::core::GarbageCollectorSystem>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
};

}  // namespace rules_test
