// Knocked-out bodies: the count-down and its ring, waking half healed where the body lies,
// the kept character out of the engine meanwhile, dead bodies left alone; and the ring as
// drawn pixels.
#include <iostream>

#include "RenderScene.h"
#include "RulesFixture.h"
#include "engine/ai/AISystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/game/UnconsciousSystem.h"

namespace rules_test {
namespace {

using tarnwick::engine::rendering::SpriteComponent;
using vesker::game::UnconsciousSystem;

class UnconsciousTest : public RulesFixture {
protected:
    std::vector<ecs::core::System*> systems() override {
        auto s = RulesFixture::systems();
        s.push_back(unconscious.get());
        return s;
    }
    // A body at `at` keeping `character` (none: a dead body) for `duration` seconds.
    Ref<Entity> body(Vec2 at, const Ref<Entity>& character, double duration) {
        auto b = placed(at);
        auto data = Component::create<BodyComponent>();
        data->aliveCharacter = character;
        data->unconsciousDuration = duration;
        b->add(data);
        b->add(Component::create<SpriteComponent>());
        engine->addEntity(b.get());
        return b;
    }
    static BodyComponent& data(const Ref<Entity>& b) { return *b->get<BodyComponent>(); }
    Ref<UnconsciousSystem> unconscious = runtime::make<UnconsciousSystem>();
};

TEST_F(UnconsciousTest, ABodyCountsDownThenItsCharacterWakesHalfHealedWhereItLies) {
    struct Case {
        double maxHealth;
        double woken;
    };
    for (const Case& c : {Case{100, 50}, Case{45, 23}}) {
        SCOPED_TRACE(::testing::Message() << "maxHealth " << c.maxHealth);
        auto guard = character({0, 0}, {{"maxHealth", Value(c.maxHealth)}});
        guard->get<AIComponent>()->set_flagStates(Value(record({{"panic", Value(true)}})));
        hp(guard).currentHealth = -5;
        auto b = body({4, 2}, guard, 5);
        frame(2.5);
        EXPECT_FALSE(guard->alive);  // out of the engine, kept by its body
        EXPECT_EQ(data(b).unconsciousStart, 5);
        EXPECT_DOUBLE_EQ(data(b).unconsciousDuration, 2.5);
        frame(2.5);
        EXPECT_FALSE(guard->alive);  // the duration reached 0 in this frame; waking is the next
        ai->triggerQueue.clear();
        frame(0);
        EXPECT_TRUE(guard->alive);
        EXPECT_FALSE(b->alive);
        EXPECT_EQ(hp(guard).currentHealth, c.woken);
        EXPECT_EQ(tf(guard).get_position(), (Vec2{4, 2}));
        EXPECT_FALSE(guard->get<AIComponent>()->isFlagSet("panic"));
        EXPECT_EQ(events({guard}, {"g"}), std::vector<std::string>{"wakeUp g -"});
        EXPECT_EQ(data(b).unconsciousStart, 0);
    }
}

TEST_F(UnconsciousTest, ARaisedDurationBecomesTheFullLengthAndAZeroDurationWakesAtOnce) {
    auto guard = character({0, 0});
    auto b = body({0, 0}, guard, 5);
    frame(1);
    data(b).unconsciousDuration = 8;
    frame(0);
    EXPECT_EQ(data(b).unconsciousStart, 8);

    auto other = character({1, 1});
    auto quick = body({1, 1}, other, 0);
    frame(0);
    EXPECT_TRUE(other->alive);
    EXPECT_FALSE(quick->alive);
}

TEST_F(UnconsciousTest, DeadBodiesAndBareCharactersAreHandledWithoutCrashing) {
    auto dead = body({0, 0}, nullptr, 5);
    frame(1);
    EXPECT_EQ(data(dead).unconsciousDuration, 5);  // neither counted nor woken
    EXPECT_TRUE(dead->alive);

    auto bare = Entity::construct();  // no transform, AI or health
    engine->addEntity(bare.get());
    auto b = body({3, 3}, bare, 0);
    frame(0);
    EXPECT_TRUE(bare->alive);
    EXPECT_FALSE(b->alive);
}

TEST_F(UnconsciousTest, LeavingTheEngineDropsEveryKeptCharacter) {
    auto guard = character({0, 0});
    auto b = body({0, 0}, guard, 5);
    frame(1);
    engine->removeSystem(unconscious.get());
    EXPECT_FALSE(data(b).aliveCharacter);
    EXPECT_FALSE(guard->alive);
}

// --- The ring as drawn pixels ------------------------------------------------------------

class UnconsciousRing : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        engine->addSystem(planner.get(), planner->getSystemPriority(), &game);  // the waking's partner
        engine->addSystem(unconscious.get(), unconscious->getSystemPriority(), &game);
        unconscious->init();
    }
    void TearDown() override {
        engine->removeSystem(unconscious.get());
        engine->removeSystem(planner.get());
        RenderScene::TearDown();
    }
    Ref<tarnwick::engine::ai::AISystem> planner = runtime::make<tarnwick::engine::ai::AISystem>();
    Ref<UnconsciousSystem> unconscious = runtime::make<UnconsciousSystem>();
};

TEST_F(UnconsciousRing, TheArcOfTheTimeLeftShrinksOverTheBlackTrack) {
    addCamera({0}, 0, 0, 128);  // 128 pixels to the game unit, as in a level
    auto kept = Entity::construct();
    auto b = Entity::construct();
    auto t = Component::create<TransformComponent>();
    b->add(t);
    auto data = Component::create<BodyComponent>();
    data->aliveCharacter = kept;
    data->unconsciousDuration = 4;
    b->add(data);
    b->add(Component::create<SpriteComponent>());
    engine->addEntity(b.get());
    frame(1);  // a quarter gone: three quarters of the ring remain
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unconscious->visualization->needsUpdate = true;
    unconscious->update(0);
    const rendering_testing::Pixels picture = window();
    std::cout << "ring: " << rendering_testing::savePixels("unconscious_ring", picture) << "\n";
    // The window centre is the world origin; the ring's radius is 21 pixels.
    int gold = 0;
    int dark = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto p = picture.at(x, y);
            gold += p[0] > 200 && p[1] > 150 && p[1] < 210 && p[2] < 150;
            dark += p[0] < 160 && p[1] < 160 && p[2] < 160;
        }
    EXPECT_GT(gold, 0);
    EXPECT_GT(dark, 0);
    EXPECT_GT(gold, 2 * dark);  // three quarters arc over a quarter of bare track
}

}  // namespace
}  // namespace rules_test
