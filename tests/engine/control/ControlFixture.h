// What the control tests share: the names they use, synthetic mouse motion, and a fixture on
// the offscreen application with the shell's stand-in, an engine, and the classes of the
// transform, physics and control packages registered.
#pragma once

#include <gtest/gtest.h>

#include "PlatformFixture.h"
#include "ecs/Ecs.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "support/TestServices.h"

using namespace tarnwick::engine::control;
using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::physics::ColliderComponent;

inline void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class ControlTest : public platform::testing::ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::physics::registerPhysicsClasses();
        registerControlClasses();
    }
    // Initialises the systems added so far and runs two updates: the pointer listeners attach
    // in the second.
    void startSystems() {
        for (auto* s = engine->systems().head; s; s = s->next) s->init();
        engine->update(0.016);
        engine->update(0.016);
    }

    test_support::TestServices game;
    Ref<Engine> engine = runtime::make<Engine>();
};
