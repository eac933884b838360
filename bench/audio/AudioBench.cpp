// The audio system's frame with many playing sources, on a loopback OpenAL device (real
// OpenAL objects, nothing sent to a sound card), and the decoding of a music-sized clip.
//
// Counters: us_per_frame, ns_per_source and frame_budget_share (of a 60 Hz frame) for the
// frame; al_calls_per_frame is the OpenAL calls of a frame in which nothing changed (goal 0:
// every property is written only on a change and the end of a sound is found without asking
// OpenAL). ms_per_decode and share_of_clip_length (decoding time over playing time) for the clip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "ecs/Ecs.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TransformSystem.h"
#include "platform/AudioDecoder.h"
#include "platform/OpenAL.h"
#include "runtime/Assets.h"
#include "runtime/Random.h"
#include "support/Clips.h"
#include "support/TestServices.h"

namespace {

using ecs::core::Entity;
using runtime::Ref;
using tarnwick::engine::Component;
using namespace tarnwick::engine::audio;

// An hour of 8-bit mono silence at 1000 frames a second: no pass of it ends while a
// benchmark runs.
Ref<AudioBuffer> longSilence() {
    auto b = runtime::make<AudioBuffer>();
    b->bitsPerSample = 8;
    b->channels = 1;
    b->sampleRate = 1000;
    b->data.assign(3600 * 1000, 128);
    return b;
}

// Seconds of wall time per iteration of the benchmark loop `body` runs.
template <class Body>
double secondsPerIteration(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(state.iterations());
}

struct World {
    explicit World(int sources) {
        registerAudioClasses();
        runtime::setRandomSeed(1);
        clips.setClips(*runtime::json::parse(R"({"hum": [{"file": "hum.wav", "loops": -1, "maxDistance": 40}]})"));
        clips.sounds["hum"] = {longSilence()};
        game.engine = engine.get();
        game.audio = &clips;
        game.unadjustedFrameTime = 1.0 / 60;
        engine->addSystem(transforms.get(), transforms->getSystemPriority(), &game);
        engine->addSystem(audio.get(), audio->getSystemPriority(), &game);
        audio->init();
        add(0, 0)->add(Component::create<AudioListenerComponent>().get());
        for (int i = 0; i < sources; ++i) {
            const double angle = i * 2.399963;  // spread on a spiral within range
            const double r = 2 + 30.0 * i / sources;
            auto s = Component::create<AudioSourceComponent>();
            add(r * std::cos(angle), r * std::sin(angle))->add(s.get());
            s->play("hum");
        }
        for (int i = 0; i < 3; ++i) engine->update(1.0 / 60);  // started and placed
    }
    ~World() { Entity::clearEntityPools(); }
    Entity* add(double x, double y) {
        auto e = Entity::construct();
        auto t = Component::create<tarnwick::engine::core::TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        engine->addEntity(e.get());
        return e.get();
    }

    AudioAssetManager clips;
    test_support::TestServices game;
    Ref<ecs::core::Engine> engine = runtime::make<ecs::core::Engine>();
    Ref<tarnwick::engine::core::TransformSystem> transforms = runtime::make<tarnwick::engine::core::TransformSystem>();
    Ref<AudioSystem> audio = runtime::make<AudioSystem>();
};

void BM_AudioFrame(benchmark::State& state) {
    platform::AudioDevice device(platform::AudioDevice::Kind::Loopback);
    const int sources = static_cast<int>(state.range(0));
    World world(sources);
    const std::uint64_t before = platform::al::calls();
    world.engine->update(1.0 / 60);
    const double calls = static_cast<double>(platform::al::calls() - before);
    const double frame = secondsPerIteration(state, [&] { world.engine->update(1.0 / 60); });
    state.counters["us_per_frame"] = frame * 1e6;
    state.counters["ns_per_source"] = frame * 1e9 / sources;
    state.counters["frame_budget_share"] = frame * 60;  // of a 60 Hz frame
    state.counters["al_calls_per_frame"] = calls;
}
BENCHMARK(BM_AudioFrame)->Arg(64)->Arg(256);

void BM_DecodeOgg10s(benchmark::State& state) {
    const auto bytes = runtime::readFile(std::string(QUENDREL_SOURCE_DIR) + "/bench/audio/chord-10s.ogg");
    if (!bytes) {
        state.SkipWithError("bench/audio/chord-10s.ogg is missing");
        return;
    }
    const double decode = secondsPerIteration(
        state, [&] { benchmark::DoNotOptimize(platform::decodeAudio(*bytes, "chord-10s.ogg")); });
    state.counters["ms_per_decode"] = decode * 1e3;
    state.counters["share_of_clip_length"] = decode / 10;  // decoding time over the 10 s it plays
}
BENCHMARK(BM_DecodeOgg10s)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
