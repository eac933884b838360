// Skeletal animation of a crowd: 40 characters of 12 bones and 15 images (a document made
// here, drawn with the frames of the test character's atlas, tests/engine/spriter/fixtures) walking
// at staggered times, one engine update of the Spriter system per 60 Hz frame: advancing
// each character's time, sampling its bones and images and placing its child sprites. Reported per frame ("us/frame"), per image drawn ("ns/image") and as
// heap allocations per frame ("allocs/frame", 0 once every child exists).
//
// The floor places the same 600 child images by a plain loop, with the placements the
// player produced captured beforehand: what drawing costs without sampling. The frame case
// prints its processor time as a ratio to it ("x floor").
//
// Run: SDL_VIDEODRIVER=offscreen build-*/bench/spriter/bench_spriter --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/spriter/SpriterSystem.h"
#include "platform/Application.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"
#include "support/TestServices.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// Counts every allocation of the program; the replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace tarnwick::engine;
using namespace tarnwick::engine::spriter;

namespace {

constexpr int kCharacters = 40;
constexpr int kBones = 12;
constexpr int kImages = 15;

// One looping 800 ms walk: bones in a binary tree under the root, image i on bone i % 12,
// every timeline keyed at 0 and 400 ms with a swing between.
std::string crowdDocument() {
    std::string out = R"(<spriter_data scml_version="1.0"><folder id="0">)";
    const char* parts[] = {"foot", "hand", "arm", "torso", "head", "cap"};
    for (int f = 0; f < 6; ++f)
        out += "<file id=\"" + std::to_string(f) + "\" name=\"hero/" + parts[f] +
               ".png\" width=\"20\" height=\"20\" pivot_x=\"0.5\" pivot_y=\"0.5\"/>";
    out += R"(</folder><entity id="0" name="walker"><animation id="0" name="walk" length="800">)";
    out += "<mainline>";
    for (int k = 0; k < 2; ++k) {
        out += "<key id=\"" + std::to_string(k) + "\" time=\"" + std::to_string(400 * k) + "\">";
        for (int b = 0; b < kBones; ++b)
            out += "<bone_ref id=\"" + std::to_string(b) + "\"" +
                   (b ? " parent=\"" + std::to_string((b - 1) / 2) + "\"" : std::string()) + " timeline=\"" +
                   std::to_string(kImages + b) + "\" key=\"" + std::to_string(k) + "\"/>";
        for (int i = 0; i < kImages; ++i)
            out += "<object_ref id=\"" + std::to_string(i) + "\" parent=\"" + std::to_string(i % kBones) +
                   "\" timeline=\"" + std::to_string(i) + "\" key=\"" + std::to_string(k) + "\" z_index=\"" +
                   std::to_string(i) + "\"/>";
        out += "</key>";
    }
    out += "</mainline>";
    for (int t = 0; t < kImages + kBones; ++t) {
        out += "<timeline id=\"" + std::to_string(t) + "\"" + (t >= kImages ? " object_type=\"bone\"" : "") + ">";
        for (int k = 0; k < 2; ++k) {
            const std::string placed = " x=\"" + std::to_string(4 + t % 5) + "\" y=\"" + std::to_string(k * 3) +
                                       "\" angle=\"" + std::to_string(k ? 350 - t : 10 + t) + "\"";
            out += "<key id=\"" + std::to_string(k) + "\" time=\"" + std::to_string(400 * k) + "\">" +
                   (t >= kImages ? "<bone" + placed + "/>"
                                 : "<object folder=\"0\" file=\"" + std::to_string(t % 6) + "\"" + placed + "/>") +
                   "</key>";
        }
        out += "</timeline>";
    }
    return out + "</animation></entity></spriter_data>";
}
constexpr double kFrame = 1.0 / 60;

// Processor time of the program: steadier than the wall clock on a busy machine.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One child image's state after a frame: what the floor writes back.
struct Placement {
    rendering::SpriteComponent* sprite;
    core::TransformComponent* transform;
    std::string name;
    double alpha, x, y, rotation, scaleX, scaleY;
};

struct Crowd {
    std::unique_ptr<platform::Application> app;
    std::unique_ptr<rendering::RenderingContext> context;
    test_support::TestServices services;
    std::unique_ptr<rendering::SpritesheetManager> sheets;
    runtime::Ref<ecs::core::Engine> engine;
    runtime::Ref<SpriterSystem> system;
    std::vector<SpriterComponent*> characters;
    std::vector<Placement> placements;
    int images = 0;  // per frame
    double floorSeconds = 0;  // per frame
};

void captureFloor(Crowd& c) {
    for (SpriterComponent* spriter : c.characters)
        for (const SpriteTransformPair& pair : spriter->spriteMap) {
            if (!pair.sprite->get_visible()) continue;
            core::TransformComponent& t = *pair.transform;
            const core::TransformComponent::Vec2 at = t.get_localPosition(), scale = t.get_localScale();
            c.placements.push_back({pair.sprite.get(), &t, pair.sprite->get_name(), pair.sprite->get_alpha(), at.x,
                                    at.y, t.get_localRotation(), scale.x, scale.y});
        }
    c.images = static_cast<int>(c.placements.size());
}

void placeByHand(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) {
        p.sprite->set_alpha(p.alpha);
        p.sprite->set_visible(true);
        p.sprite->set_name(p.name);
        p.sprite->update();
        p.transform->placeSilently(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
    }
}

void build(Crowd& made) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowConfig config;
    config.width = config.height = 64;
    config.frameRate = 0;
    const char* argv[] = {"bench_spriter"};
    made.app = std::make_unique<platform::Application>(1, argv, config);
    // The document beside a copy of the atlas, in a scratch asset folder.
    const std::filesystem::path fixtures = std::filesystem::path(QUENDREL_SOURCE_DIR) / "tests" / "engine" / "spriter" / "fixtures";
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "bench_spriter";
    std::filesystem::create_directories(root);
    for (const char* name : {"hero.png", "hero.xml"})
        std::filesystem::copy_file(fixtures / name, root / name, std::filesystem::copy_options::overwrite_existing);
    std::ofstream(root / "crowd.scml", std::ios::binary) << crowdDocument();
    runtime::assets::setRoot(root);
    core::registerCoreClasses();
    rendering::registerSpriteClasses();
    registerSpriterClasses();
    made.context = std::make_unique<rendering::RenderingContext>(64, 64);
    made.sheets = std::make_unique<rendering::SpritesheetManager>(made.services, *made.context);
    auto entry = runtime::newRecord();
    entry->set("bitmap", "hero.png");
    entry->set("definitions", "hero.xml");
    entry->set("pixelDensity", 128);
    made.sheets->addSpriteSheet("hero", runtime::Value(entry));
    made.services.sheets = made.sheets.get();
    made.engine = runtime::make<ecs::core::Engine>();
    made.services.engine = made.engine.get();
    made.system = runtime::make<SpriterSystem>();
    made.engine->addSystem(made.system.get(), 14, &made.services);
    made.system->addScml("crowd.scml");
    for (int i = 0; i < kCharacters; ++i) {
        auto fields = runtime::newRecord();
        fields->set("spriterEntityName", "walker");
        fields->set("sheet", "hero");
        auto e = ecs::core::Entity::construct();
        e->add(Component::create<core::TransformComponent>());
        e->add(Component::create<SpriterComponent>(runtime::Value(fields)));
        made.engine->addEntity(e.get());
        SpriterComponent& c = *e->get<SpriterComponent>();
        made.characters.push_back(&c);
        c.playAnim("walk", true);
        c.timeMS = 37 * i;  // staggered strides
    }
    made.engine->update(kFrame);  // every child image exists from here on
    captureFloor(made);
    constexpr int kRounds = 2000;
    const double start = cpuSeconds();
    for (int r = 0; r < kRounds; ++r) placeByHand(made.placements);
    made.floorSeconds = (cpuSeconds() - start) / kRounds;
}

Crowd& crowd() {
    static Crowd s;
    static const bool built = (build(s), true);
    (void)built;
    return s;
}

void report(benchmark::State& state, const Crowd& c, long long allocs) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["us/frame"] = benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns/image"] =
        benchmark::Counter(frames * c.images * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / frames;
}

// The Spriter system's update of the whole crowd.
void BM_AnimateTheCrowd(benchmark::State& state) {
    Crowd& c = crowd();
    const long long before = allocations.load();
    const double start = cpuSeconds();
    for (auto _ : state) c.engine->update(kFrame);
    const double perFrame = (cpuSeconds() - start) / static_cast<double>(state.iterations());
    report(state, c, allocations.load() - before);
    state.counters["x floor"] = perFrame / c.floorSeconds;
}
BENCHMARK(BM_AnimateTheCrowd)->Unit(benchmark::kMicrosecond);

// The floor: the same images written by a plain loop.
void BM_PlaceTheImagesByHand(benchmark::State& state) {
    Crowd& c = crowd();
    const long long before = allocations.load();
    for (auto _ : state) placeByHand(c.placements);
    report(state, c, allocations.load() - before);
}
BENCHMARK(BM_PlaceTheImagesByHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
