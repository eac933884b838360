// Cinematics: sets shown for their real seconds while the world is slowed, skips from the
// stage's key and mouse events after 0.2 s, the pause menu's freeze, tweened screens, the
// help screen, and the resume after the last set.
#include "RulesFixture.h"
#include "engine/core/TweenerComponent.h"
#include "engine/game/CinematicSystem.h"
#include "engine/game/PauseSystem.h"
#include "platform/KeyCodes.h"
#include "platform/Stage.h"
#include "runtime/Trace.h"

namespace rules_test {
namespace {

class Cinematics : public tarnwick::engine::GameState {
public:
    runtime::StringMap* get_cinematics() const override { return table.get(); }
    Ref<runtime::StringMap> table = runtime::make<runtime::StringMap>();
};

class CinematicTest : public RulesFixture {
protected:
    std::vector<ecs::core::System*> systems() override {
        auto s = RulesFixture::systems();
        s.push_back(pause.get());
        s.push_back(cinematic.get());
        return s;
    }
    void SetUp() override {
        game.state = &state;
        game.sceneName = "Minimart";
        game.stage = &stage;
        sets(initialSets());  // read when the system joins the engine
        RulesFixture::SetUp();
        define("title", Value(record({})));
        define("credits", Value(record({})));
        auto tweened = runtime::newRecord();
        tweened->set("components", Value(runtime::newArray({Value(record(
                                       {{"c", Value(runtime::ClassValue::of(tarnwick::engine::core::TweenerComponent::staticClass()))}}))})));
        define("tweened", Value(tweened));
    }
    // The system leaves (dropping its stage listeners) while the stage still lives.
    void TearDown() override {
        engine->removeSystem(cinematic.get());
        RulesFixture::TearDown();
    }
    // Two sets: 3 s, then the default 5 s.
    virtual std::vector<std::pair<const char*, Value>> initialSets() { return {{"title", Value(3.0)}, {"credits", Value()}}; }
    void sets(std::vector<std::pair<const char*, Value>> list) {
        auto array = runtime::newArray({});
        for (auto& [name, duration] : list) {
            auto set = runtime::newRecord();
            set->set("screenEntityNames", Value(runtime::newArray({Value(std::string(name))})));
            if (!duration.isNull()) set->set("duration", duration);
            array->items.push_back(Value(set));
        }
        state.table->map.set("Minimart", Value(array));
    }
    // A frame of `real` seconds under the current time factor.
    void realFrame(double real) {
        game.unadjustedFrameTime = real;
        frame(real * game.timeAdjustment);
    }
    void press(int key) {
        platform::StageEvent e;
        e.type = std::string(platform::events::KEY_DOWN);
        e.keyCode = key;
        stage.dispatchEvent(e);
    }
    std::string shown() {
        std::string names;
        for (const Ref<Entity>& e : cinematic->entities) names += e->name.value_or("?");
        return names;
    }
    Cinematics state;
    platform::Stage stage;
    Ref<tarnwick::engine::game::PauseSystem> pause = runtime::make<tarnwick::engine::game::PauseSystem>();
    Ref<CinematicSystem> cinematic = runtime::make<CinematicSystem>();
};

TEST_F(CinematicTest, SetsLastTheirRealSecondsWhileTheWorldIsSlowed) {
    realFrame(0.1);
    EXPECT_EQ(cinematic->currentSet, 0);
    EXPECT_TRUE(cinematic->isRunning);
    EXPECT_EQ(game.menus.size(), 1u);
    realFrame(0.1);
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 0.001);  // from the pause service's next update
    for (int i = 0; i < 28; ++i) realFrame(0.1);
    EXPECT_EQ(cinematic->currentSet, 0);  // 2.9 s counted
    realFrame(0.1);
    realFrame(0.1);
    EXPECT_EQ(cinematic->currentSet, 1);
    EXPECT_EQ(cinematic->duration, 5.0);
    for (int i = 0; i < 51; ++i) realFrame(0.1);
    EXPECT_GE(cinematic->currentSet, 2);  // past the last set (the index runs on, unused)
    realFrame(0.1);
    EXPECT_FALSE(cinematic->isRunning);
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 1.0);
    EXPECT_TRUE(game.menus.empty());
}

TEST_F(CinematicTest, SpaceEnterOrAPressSkipOnceTheSetIsUpForAFifthOfASecond) {
    realFrame(0.1);
    press(platform::Keyboard::SPACE);  // at 0.1 s: pending
    EXPECT_TRUE(cinematic->skip);
    realFrame(0.05);
    EXPECT_EQ(cinematic->currentSet, 0);
    realFrame(0.05);
    realFrame(0.05);  // 0.2 s reached
    EXPECT_EQ(cinematic->currentSet, 1);

    press(65);  // "A"
    realFrame(0.3);
    realFrame(0.0);
    EXPECT_EQ(cinematic->currentSet, 1);
    platform::StageEvent click;
    click.type = std::string(platform::events::MOUSE_DOWN);
    stage.dispatchEvent(click);
    realFrame(0.0);
    EXPECT_EQ(cinematic->currentSet, 2);
}

TEST_F(CinematicTest, ThePauseMenuFreezesTheSetAndIgnoresPresses) {
    realFrame(1.0);
    cinematic->isPaused = true;
    press(platform::Keyboard::ENTER);
    for (int i = 0; i < 10; ++i) realFrame(1.0);
    EXPECT_FALSE(cinematic->skip);
    EXPECT_EQ(cinematic->currentSet, 0);
    cinematic->isPaused = false;
    realFrame(1.0);
    realFrame(1.0);
    EXPECT_EQ(cinematic->currentSet, 0);
    realFrame(1.0);
    EXPECT_EQ(cinematic->currentSet, 1);
}

TEST_F(CinematicTest, APlayerPauseKeepsItsFactorAndIsResumedAfterTheLastSet) {
    pause->pause();
    frame(0);
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 0.02);
    for (int i = 0; i < 90; ++i) realFrame(0.1);
    EXPECT_FALSE(cinematic->isRunning);
    EXPECT_DOUBLE_EQ(game.timeAdjustment, 1.0);
}

class CinematicScreens : public CinematicTest {
protected:
    std::vector<std::pair<const char*, Value>> initialSets() override {
        return {{"tweened", Value(0.0)}, {"nothing", Value(0.0)}};
    }
};

TEST_F(CinematicScreens, ATweenHoldsTheShowingAndAMissingNameIsTraced) {
    runtime::trace::Capture capture;
    // The help screen: its second child goes, its sprites are hidden.
    auto help = Entity::construct();
    help->name = std::string("helpScreen");
    std::vector<Ref<Entity>> kids;
    for (int i = 0; i < 3; ++i) {
        kids.push_back(Entity::construct());
        kids.back()->set_parent(help.get());
    }
    engine->addEntity(help.get());
    realFrame(0.1);
    ASSERT_EQ(cinematic->entities.size(), 1u);
    auto* tween = cinematic->entities[0]->get<tarnwick::engine::core::TweenerComponent>();
    tween->_finished = false;
    cinematic->currentShown = false;
    realFrame(0.0);
    EXPECT_FALSE(cinematic->currentShown);
    tween->_finished = true;
    realFrame(0.05);
    EXPECT_TRUE(cinematic->currentShown);
    realFrame(0.1);  // 0.25 s counted: the set of duration 0 ends in the next update
    EXPECT_EQ(cinematic->currentSet, 0);
    realFrame(0.0);
    EXPECT_EQ(cinematic->currentSet, 1);
    EXPECT_TRUE(capture.contains("\"nothing\""));
    EXPECT_EQ(help->children().size(), 2u);
    EXPECT_FALSE(kids[1]->alive);
    EXPECT_TRUE(kids[2]->alive);
}

}  // namespace
}  // namespace rules_test
