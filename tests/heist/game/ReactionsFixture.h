// The NPC reactions under test: an engine with the planner and the reaction systems a test
// adds, characters placed by hand, and sight written straight into the observers' records
// (the field-of-view system is not needed to say who sees whom).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/SightComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/steering/SteeringClasses.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/game/ReactionClasses.h"
#include "heist/rules/RulesClasses.h"
#include "heist/ui/UiClasses.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Interp.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace reactions_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::ai::AIComponent;
using tarnwick::engine::ai::AISystem;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::game::FieldOfViewComponent;
using test_support::Fields;
using test_support::record;

// The classes the reaction components and their content name.
inline void registerReactionTestClasses() {
    tarnwick::engine::core::registerCoreClasses();
    tarnwick::engine::physics::registerPhysicsClasses();
    tarnwick::engine::ai::registerAIClasses();
    tarnwick::engine::control::registerControlClasses();
    tarnwick::engine::steering::registerSteeringClasses();
    tarnwick::engine::audio::registerAudioClasses();
    tarnwick::engine::spriter::registerSpriterClasses();
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::rules::registerHeistRulesClasses();
    vesker::components::registerComponentsClasses();
    vesker::game::registerReactionClasses();
    vesker::ui::registerUiClasses();  // the witness indicator's off-screen alert
}

class ReactionsFixture : public testing::Test {
protected:
    void SetUp() override {
        registerReactionTestClasses();
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
        add(ai);
    }
    void TearDown() override {
        // Sight records are not walked by the cycle collector: observers let go of what
        // they see before the level goes.
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (auto* fov = e->get<FieldOfViewComponent>()) fov->visibleEntities = {};
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
        script::collectCycles();  // witnesses and suspects hold each other in their lists
    }

    template <class S>
    S& add(const Ref<S>& system) {
        engine->addSystem(system.get(), system->getSystemPriority(), &game);
        system->init();
        return *system;
    }

    // An entity with a transform at `at` facing `rotation` (radians), in the engine.
    Ref<Entity> placed(Vec2 at, double rotation = 0) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(at.x, at.y);
        t->set_localRotation(rotation);
        e->add(t);
        return e;
    }
    template <class C>
    static C& with(const Ref<Entity>& e, Fields fields = {}) {
        auto c = Component::create<C>(Value(record(fields)));
        e->add(c);
        return *c;
    }
    static void sees(const Ref<Entity>& observer, const Ref<Entity>& seen, bool relayed = false) {
        observer->get<FieldOfViewComponent>()->visibleEntities.insert(seen->id, {seen, relayed});
    }
    static void losesSight(const Ref<Entity>& observer, const Ref<Entity>& seen) {
        observer->get<FieldOfViewComponent>()->visibleEntities.erase(seen->id);
    }
    // An item of the type, equipped (suspiciousness given) in the entity's inventory.
    static Ref<Entity> equip(const Ref<Entity>& e, const std::string& type, double suspiciousness = 0) {
        auto* inventory = e->get<vesker::components::InventoryComponent>();
        if (!inventory) inventory = &with<vesker::components::InventoryComponent>(e);
        auto item = Entity::construct();
        item->add(Component::create<vesker::components::ItemComponent>(Value(
            record({{"type", Value(type)}, {"name", Value(type)}, {"equippable", Value(true)},
                    {"suspiciousness", Value(suspiciousness)}}))));
        inventory->addItem(item.get());
        inventory->equip(item.get());
        return item;
    }

    // The queued planner events as "name receiver triggering", receivers "*" for every AI
    // entity; the queue is emptied.
    std::vector<std::string> events(const std::vector<Ref<Entity>>& named, const std::vector<std::string>& names) {
        auto nameOf = [&](Entity* e) -> std::string {
            for (std::size_t i = 0; i < named.size(); ++i)
                if (named[i].get() == e) return names[i];
            return e ? "?" : "-";
        };
        std::vector<std::string> out;
        for (const auto& ev : ai->triggerQueue)
            out.push_back(ev.name + " " +
                          (ev.entities ? nameOf(ev.entities->empty() ? nullptr : (*ev.entities)[0].get()) : "*") + " " +
                          nameOf(ev.triggeringEntity.get()));
        ai->triggerQueue.clear();
        return out;
    }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<AISystem> ai = runtime::make<AISystem>();
};

}  // namespace reactions_test
