// The test level run twice from one seed for 600 fixed frames gives the same world: frame by
// frame, a digest of every entity's transform, every planner's state and plan head, and the
// random draws. A difference names the first frame where the runs part. The last frame's digest
// is also kept for each build, so a change that moves the simulation shows even where both runs
// move alike.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <ios>
#include <optional>
#include <string_view>
#include <vector>

#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "runtime/Objects.h"
#include "runtime/Random.h"
#include "support/Values.h"

namespace app_testing {

// Whenever the walker stands idle, sends it somewhere close over the waypoint graph and turns
// it a random way: the level then draws random numbers that move it.
class RoamSystem : public ecs::core::System {
    QUENDREL_CLASS(RoamSystem)
public:
    explicit RoamSystem(ecs::core::Entity* walker) : walker_(walker) {}
    int getSystemPriority() override { return 11; }
    void update(double) override {
        namespace ai = tarnwick::engine::ai;
        auto* brain = walker_->get<ai::AIComponent>();
        if (brain->currentPlan && !brain->currentPlan->empty()) return;
        auto* planner = engine->getSystem<ai::AISystem>();
        auto* start = planner->findNearestWaypointNode(
            walker_->get<tarnwick::engine::core::TransformComponent>()->get_position());
        using test_support::record;
        using runtime::Value;
        const auto turn = record({{"name", "turnInPlace"}, {"params", Value(record({{"random", true}}))}});
        const auto goal = record({{"name", "roam"},
                                  {"steps", Value(runtime::newArray({Value(record({{"name", "gotoSomewhereClose"}})),
                                                                     Value(turn)}))}});
        if (auto plan = planner->solveState(goal.get(), start ? start->waypointComponent()->aiNode.get() : nullptr,
                                            walker_, nullptr)) {
            brain->forceNewState(plan, "roam");
            brain->checkState = false;
        }
    }

private:
    ecs::core::Entity* walker_;  // the scene's crew member, which outlives this system's scene
};

// The test level with a roaming crew member, seeded as it starts, so both runs begin from the
// same random state.
class SeededTestLevelScene : public TestLevelScene {
    QUENDREL_CLASS(SeededTestLevelScene)
public:
    static constexpr std::uint64_t seed = 20240611;
    void start() override {
        runtime::setRandomSeed(seed);
        TestLevelScene::start();
    }
    void createEntities() override {
        TestLevelScene::createEntities();
        addSystem(runtime::make<RoamSystem>(crew).get());
    }
};

}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::RoamSystem, "app_testing.RoamSystem", &ecs::core::System::staticClass(), [](auto&) {})
QUENDREL_DEFINE_CLASS(app_testing::SeededTestLevelScene, "app_testing.SeededTestLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::SeededTestLevelScene>(); });
                      })

namespace app_testing {
namespace {

// FNV-1a over the bytes of what is mixed in.
struct Digest {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void mix(std::string_view bytes) {
        for (unsigned char c : bytes) value = (value ^ c) * 0x100000001b3ull;
    }
    void mix(double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        mix(std::string_view(reinterpret_cast<const char*>(&bits), sizeof bits));
    }
    void mix(std::uint64_t n) { mix(static_cast<double>(n)); }
};

std::uint64_t digestOf(const ecs::core::Engine& engine) {
    Digest d;
    for (ecs::core::Entity* e = engine.entities().head; e; e = e->next) {
        d.mix(e->name.value_or(""));
        if (auto* t = e->get<tarnwick::engine::core::TransformComponent>()) {
            d.mix(t->get_position().x);
            d.mix(t->get_position().y);
            d.mix(t->get_rotation());
        }
        if (const auto* ai = e->get<tarnwick::engine::ai::AIComponent>()) {
            d.mix(ai->currentStateName.value_or(""));
            tarnwick::engine::ai::AINode* head = ai->currentPlan ? ai->currentPlan->first() : nullptr;
            d.mix(head ? head->getClass()->name() : std::string("no plan"));
            if (auto p = head ? head->getPosition() : std::nullopt) {
                d.mix(p->x);
                d.mix(p->y);
            }
        }
    }
    d.mix(runtime::randomDraws());
    return d.value;
}

// The last frame's digest as each build gave it when the simulation last changed on purpose.
// The same code built the same way gives the same digest on every machine; another compiler or
// sanitizer build may round differently and keeps its own (the two builds below agree today).
// A change that moves the simulation on purpose writes the new digest here (the test prints
// it); one that was not meant to move it finds out here. A build without a digest here
// compares the two runs only.
std::optional<std::uint64_t> storedDigest() {
#if defined(__clang__)
    constexpr bool clang = true;
#else
    constexpr bool clang = false;
#endif
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool sanitized = true;
#elif defined(__has_feature)
    constexpr bool sanitized = __has_feature(address_sanitizer);
#else
    constexpr bool sanitized = false;
#endif
    if (!clang && !sanitized) return 0x2bc5eb10ea660d7cull;  // the default build
    if (clang && sanitized) return 0x2bc5eb10ea660d7cull;    // the sanitizer build
    return std::nullopt;
}

class DeterminismTest : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        game->registerScene("SeededLevel", SeededTestLevelScene::staticClass());
        drawPictures(false);  // no picture is looked at
    }
    // The digests of the next `n` frames of 16 ms.
    std::vector<std::uint64_t> run(int n) {
        std::vector<std::uint64_t> digests;
        for (int i = 0; i < n; ++i) {
            frameAfter(16);
            digests.push_back(digestOf(*game->engine));
        }
        return digests;
    }
};

TEST_F(DeterminismTest, TheTestLevelRunsTheSameTwiceFromOneSeed) {
    game->start("SeededLevel");
    ASSERT_EQ(game->currentScene->name, "SeededLevel");
    const Vec2 guardStart = at(level().guard);
    const std::vector<std::uint64_t> first = run(600);
    const std::uint64_t drawsFirst = runtime::randomDraws();
    const Vec2 guardEnd = at(level().guard);

    game->loadScene("SeededLevel");
    frameAfter(16);  // the first level's last frame; the level starts again at its end
    const std::vector<std::uint64_t> second = run(600);

    EXPECT_GT(drawsFirst, 0u) << "the level draws random numbers, so the digest covers them";
    EXPECT_GT((guardEnd - guardStart).length(), 1.0) << "the guard walked";
    EXPECT_GT((at(level().crew) - TestLevelScene::crewStart).length(), 0.5) << "the crew member roamed";
    EXPECT_EQ(runtime::randomDraws(), drawsFirst);
    ASSERT_EQ(first.size(), second.size());
    const auto parted = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_EQ(parted.first, first.end()) << "the runs part at frame " << (parted.first - first.begin()) + 1;
    if (const auto stored = storedDigest()) {
        EXPECT_EQ(first.back(), *stored) << "the last frame's digest is now 0x" << std::hex << first.back()
                                         << ": the simulation moved (write it into storedDigest where that was meant)";
    }
}

}  // namespace
}  // namespace app_testing
