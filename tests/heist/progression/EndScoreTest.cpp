// The score scene's roll-up over a hand-made container of five text lines: the targets from
// the game statistics, the Fort Knox rounding and its achievement, the time format, the
// timing of the lines, a cut-scene at the start and a long frame at the end of a count.
#include "SavesFixture.h"
#include "engine/game/CinematicSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/game/GameStats.h"
#include "heist/progression/EndScoreSystem.h"

namespace saves_test {
namespace {

using tarnwick::engine::rendering::PixelTextComponent;
using vesker::game::GameStats;
constexpr const char* kTags[] = {"heistsScore", "knoxScore", "playtime", "discover", "greens"};

class EndScore : public SavesFixture {
protected:
    void SetUp() override {
        SavesFixture::SetUp();
        GameStats::AccumulatedLoot = 1234567;
        GameStats::FortKnoxLoot = 3500000;
        GameStats::PlayTime = 3725;
        GameStats::Discovery = 100;
        store->set("greens", Value("Zezi"), false);
    }
    void TearDown() override {
        if (score) engine->removeSystem(score.get());
        GameStats::AccumulatedLoot = GameStats::FortKnoxLoot = GameStats::PlayTime = 0;
        GameStats::Discovery = 0;
        SavesFixture::TearDown();
    }
    void makeContainer() {
        container = Entity::construct(Value(), nullptr, false, std::string("finalScoreContainer"));
        for (const char* tag : kTags) {
            auto line = Entity::construct(Value(), container.get(), false, std::nullopt, std::string(tag));
            line->add(Component::create<PixelTextComponent>());
            lines.push_back(line);
        }
        engine->addEntity(container.get());
    }
    hs::EndScoreSystem& start() {
        score = runtime::make<hs::EndScoreSystem>();
        engine->addSystem(score.get(), 5, &game);
        score->init();
        return *score;
    }
    std::string text(int line) { return lines[static_cast<std::size_t>(line)]->get<PixelTextComponent>()->get_text(); }
    bool shown(int line) { return lines[static_cast<std::size_t>(line)]->alive; }
    // Frames of 1/8 s, a step binary fractions hold exactly: a line takes one frame to start,
    // 20 to wait and 16 to count.
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(0.125);
    }
    void frame(double dt) { engine->update(dt); }

    Ref<Entity> container;
    std::vector<Ref<Entity>> lines;
    Ref<hs::EndScoreSystem> score;
};

TEST_F(EndScore, FortKnoxRoundsToWholeMillions) {
    struct Case {
        double loot;
        double target;
        bool achievement;
    } cases[] = {{3500000, 4, true}, {3499999, 3, false}, {4500000, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loot);
        GameStats::FortKnoxLoot = c.loot;
        achievements->achievements.clear();
        lines.clear();
        makeContainer();
        auto& s = start();
        EXPECT_EQ(s.knoxTarget, c.target);
        frames(75);  // the money and the Fort Knox lines have finished, the time line starts
        EXPECT_EQ(text(1), "$" + runtime::numberToString(c.target) + "M");
        EXPECT_EQ(!achievements->achievements.empty() && achievements->achievements.back() == "NOT_A_CROOK", c.achievement);
        engine->removeSystem(score.get());
        score = nullptr;
        engine->removeEntity(container.get());
    }
}

TEST_F(EndScore, TheTimeFormat) {
    for (auto [seconds, text] : {std::pair{59.9, "0:00:59"}, {3600.0, "1:00:00"}, {36000.0, "10:00:00"}, {3725.0, "1:02:05"}})
        EXPECT_EQ(hs::EndScoreSystem::timeText(seconds), text) << seconds;
}

TEST_F(EndScore, TheLinesRollInOneAfterTheOther) {
    makeContainer();
    start();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(shown(i)) << i;
    frames(1);  // the money line shows at once
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    frames(20);
    EXPECT_EQ(text(0), "");  // still waiting
    frames(8);
    EXPECT_EQ(text(0), "$617284");  // half way, rounded half up
    frames(8);
    EXPECT_EQ(text(0), "$1234567");
    frames(37 * 3 + 1);  // three more lines, then the survivors line shows
    EXPECT_EQ(text(1), "$4M");
    EXPECT_EQ(text(2), "1:02:05");
    EXPECT_EQ(text(3), "100%");
    EXPECT_TRUE(shown(4));
    frames(20);
    EXPECT_EQ(text(4), "");
    frames(1);  // 2.5 s wait after four lines of 4.5 s: 20.5 s and the five starting frames
    EXPECT_EQ(text(4), "Zezi");
}

TEST_F(EndScore, ASaveWithoutTheSurvivorsTextLeavesTheLineAsDefined) {
    store->set("greens", Value(), false);
    makeContainer();
    lines[4]->get<PixelTextComponent>()->set_text("-");
    start();
    frames(1 + 37 * 5);
    EXPECT_TRUE(shown(4));
    EXPECT_EQ(text(4), "-") << "not \"null\"";
}

TEST_F(EndScore, ACutSceneHoldsTheRollUp) {
    // A cut-scene that runs until the test ends it.
    struct Held : tarnwick::engine::game::CinematicSystem {
        void update(double) override {}
    };
    auto cinematics = runtime::make<Held>();
    engine->addSystem(cinematics.get(), 1, &game);
    cinematics->isRunning = true;
    makeContainer();
    start();
    frames(80);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(shown(i)) << i;
    cinematics->isRunning = false;
    frames(1);
    EXPECT_TRUE(shown(0));
    engine->removeSystem(cinematics.get());
}

TEST_F(EndScore, ALongFrameEndsTheCountOnItsValue) {
    makeContainer();
    auto& s = start();
    frames(1 + 20 + 8);
    frame(30);
    EXPECT_EQ(s.stateLeft, s.stateDuration);
    EXPECT_EQ(text(0), "$1234567");
    EXPECT_FALSE(shown(1));  // the next line waits for the next frame
}

TEST_F(EndScore, NoContainerShowsNothingAndIsLookedForEachFrame) {
    auto& s = start();
    frames(8);
    EXPECT_FALSE(s.entitiesInit);
    makeContainer();
    frames(1);
    EXPECT_TRUE(s.entitiesInit);
    EXPECT_FALSE(shown(0));
}

}  // namespace
}  // namespace saves_test
