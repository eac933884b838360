// What the presentation tests share: the reactions' engine and shell stand-in (the planner
// in it), on a hand-driven clock (each frame hands the systems the frame time scaled by the
// factor the pause set, and the unscaled one through the shell), with the component classes
// the tweens name registered by their short names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReactionsFixture.h"
#include "engine/audio/AudioSourceComponent.h"
#include "runtime/Reflect.h"
#include "support/Values.h"

namespace presentation_test {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using test_support::record;

// The reactions' classes, and the components the tweens name by their short names.
inline void registerPresentationTestClasses() {
    reactions_test::registerReactionTestClasses();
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

// The reactions' engine with its planner, and frames of a hand-driven clock.
class PresentationFixture : public reactions_test::ReactionsFixture {
protected:
    void SetUp() override {
        ReactionsFixture::SetUp();
        registerPresentationTestClasses();
    }
    void TearDown() override {
        ReactionsFixture::TearDown();
        Component::clearRegisteredComponentTypes();
    }
    // n frames of dt seconds of real time, each run at the time factor in force.
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i) {
            game.unadjustedFrameTime = dt;
            engine->update(dt * game.timeAdjustment);
        }
    }
    void frame(double dt) { frames(1, dt); }
};

}  // namespace presentation_test
