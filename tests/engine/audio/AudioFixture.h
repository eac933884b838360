// The audio tests' world: an engine with the transform and audio systems, a stand-in shell
// whose clip manager and time factors the test sets, a listener at the origin, and helpers
// that make sounding entities and step frames at 60 a second.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ecs/Ecs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TransformSystem.h"
#include "platform/OpenAL.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/Clips.h"
#include "support/TestServices.h"
#include "support/Values.h"

namespace audiotest {

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::audio::AudioAssetManager;
using tarnwick::engine::audio::AudioBuffer;
using tarnwick::engine::audio::AudioListenerComponent;
using tarnwick::engine::audio::AudioSource;
using tarnwick::engine::audio::AudioSourceComponent;
using tarnwick::engine::audio::AudioSystem;
using tarnwick::engine::core::TransformComponent;

inline constexpr double kFrame = 1.0 / 60;

using test_support::silence;

class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::audio::registerAudioClasses();
        runtime::setRandomSeed(38);
        game.engine = engine.get();
        game.audio = &clips;
        game.unadjustedFrameTime = kFrame;
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        engine->addSystem(audio.get(), audio->getSystemPriority(), &game);
        audio->init();
        audio->soundPlayed->add<&AudioTest::onPlayed>(this);
        listener = entity(0, 0);
        listener->add(Component::create<AudioListenerComponent>().get());
    }
    void TearDown() override { Entity::clearEntityPools(); }

    // An entity with a transform at (x, y), in the engine.
    Entity* entity(double x, double y) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        engine->addEntity(e.get());
        return e.get();
    }
    // An entity at (x, y) whose source is built from `definition`.
    AudioSourceComponent* source(double x, double y, Value definition = {}) {
        auto s = Component::create<AudioSourceComponent>(definition);
        entity(x, y)->add(s.get());
        return s.get();
    }
    void frame() { engine->update(kFrame * game.timeAdjustment); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void onPlayed(Entity*, AudioSourceComponent* s) { played.push_back(runtime::toString(s->clip)); }

    test_support::TestServices game;
    AudioAssetManager clips;
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    Ref<AudioSystem> audio = runtime::make<AudioSystem>();
    Entity* listener = nullptr;
    std::vector<std::string> played;  // the clip of each start, in order
};

}  // namespace audiotest
