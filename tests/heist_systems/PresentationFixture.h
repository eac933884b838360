// What the presentation tests share: an engine with the systems a test adds, the shell's
// stand-in on a hand-driven clock (each frame hands the systems the frame time scaled by the
// factor the pause set, and the unscaled one through the shell), and the component classes
// the tweens name registered by their short names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/ai/AIClasses.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/steering/SteeringClasses.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/game/ReactionClasses.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "script/Interp.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace presentation_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using test_support::Fields;
using test_support::record;

inline void registerPresentationTestClasses() {
    tarnwick::engine::core::registerCoreClasses();
    tarnwick::engine::physics::registerPhysicsClasses();
    tarnwick::engine::ai::registerAIClasses();
    tarnwick::engine::control::registerControlClasses();
    tarnwick::engine::steering::registerSteeringClasses();
    tarnwick::engine::audio::registerAudioClasses();
    tarnwick::engine::game::registerEngineGameClasses();
    vesker::components::registerComponentsClasses();
    vesker::game::registerReactionClasses();
    for (const runtime::Class* c : {&TransformComponent::staticClass(),
                                    &tarnwick::engine::audio::AudioSourceComponent::staticClass()})
        Component::registerComponentType(*c);
}

// The method of the object called by name, as scripts and other folders call it.
inline Value callByName(const Value& object, std::string_view method, std::initializer_list<Value> args) {
    const std::vector<Value> list(args);
    return runtime::callFunction(object, runtime::getProperty(object, method), list);
}

inline std::vector<std::string> texts(const Value& list) {
    std::vector<std::string> out;
    if (auto* a = list.as<runtime::Array>())
        for (const Value& v : a->items) out.push_back(runtime::toString(v));
    return out;
}

// An entity with a transform at `at`, not yet in the engine.
inline Ref<Entity> placed(Vec2 at) {
    auto e = Entity::construct();
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(at.x, at.y);
    e->add(t);
    return e;
}

class PresentationFixture : public testing::Test {
protected:
    void SetUp() override {
        registerPresentationTestClasses();
        game.engine = engine.get();
        game.definitions = runtime::newRecord();
    }
    void TearDown() override {
        engine->removeAllEntities();
        engine->removeAllSystems();
        Entity::clearEntityPools();
        Component::clearRegisteredComponentTypes();
        script::collectCycles();
    }

    template <class S>
    S& add(const Ref<S>& system) {
        engine->addSystem(system.get(), system->getSystemPriority(), &game);
        system->init();
        return *system;
    }
    template <class C>
    static C& with(const Ref<Entity>& e, Fields fields = {}) {
        auto c = Component::create<C>(Value(record(fields)));
        e->add(c);
        return *c;
    }
    // n frames of dt seconds of real time, each run at the time factor in force.
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            game.unadjustedFrameTime = dt;
            engine->update(dt * game.timeAdjustment);
        }
    }
    void frame(double dt) { frames(1, dt); }

    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
};

}  // namespace presentation_test
