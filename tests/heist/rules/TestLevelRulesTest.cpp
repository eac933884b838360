// The gameplay rules on the running test level, with the game's rules content
// (assets/definitions/RulesEntityDefinitions.hx): a blow at the calm guard's back knocks it
// out; it lies as its body with the ring of the time left, out of the engine, while a bullet
// spawner's bullets first wound (its health bar drops) and then kill a civilian, who leaves a
// body and blood; the loot pile the selected crew member is offered shows its indicator; the
// guard wakes half healed where it lay. The frame with the ring, the bar, the bodies and the
// indicator is saved as a PNG.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "RenderScene.h"
#include "TestLevelFixture.h"
#include "TestLevelSceneReactions.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/SightComponents.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/game/TeamComponent.h"
#include "engine/game/TeamSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/TheQuendrel.h"
#include "heist/game/UnconsciousSystem.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthBarSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/IndicatorSystem.h"
#include "runtime/Assets.h"
#include "runtime/Content.h"
#include "runtime/Json.h"
#include "runtime/Objects.h"
#include "runtime/Trace.h"

namespace app_testing {

namespace tg = tarnwick::engine::game;

// The reactions level with the rules: damage, teams, spawners, destroyers, indicators, health
// bars and knocked-out bodies; the guard takes the content's health and team, a civilian
// stands in the right room and a loot pile lies beside the crew member.
class RulesTestLevelScene : public ReactionsTestLevelScene {
    QUENDREL_CLASS(RulesTestLevelScene)
public:
    static constexpr geom::Vec2 civilianAt{8.5, -5};
    static constexpr geom::Vec2 cashAt{3, -7.5};

    Systems getSystems() override {
        Systems systems = ReactionsTestLevelScene::getSystems();
        systems.insert(
            systems.end(),
            {runtime::make<vesker::rules::DamageSystem>(), runtime::make<tg::TeamSystem>(),
             runtime::make<tg::SpawnerSystem>(), runtime::make<tg::TimerDestroyerSystem>(),
             runtime::make<tg::DistanceDestroyerSystem>(), runtime::make<vesker::rules::IndicatorSystem>(),
             runtime::make<vesker::rules::HealthBarSystem>(),
             runtime::make<vesker::game::UnconsciousSystem>(),
             runtime::make<tarnwick::engine::rendering::PixelTextSystem>(),
             runtime::make<tarnwick::engine::core::GarbageCollectorSystem>()});
        return systems;
    }
    ComponentClasses getComponents() override {
        ComponentClasses classes = ReactionsTestLevelScene::getComponents();
        classes.insert(
            classes.end(),
            {&vesker::rules::HealthComponent::staticClass(), &tg::TeamComponent::staticClass(),
             &vesker::rules::BodyComponent::staticClass(), &vesker::rules::DamageComponent::staticClass(),
             &vesker::rules::CollisionDamageComponent::staticClass(), &tg::SpawnerComponent::staticClass(),
             &tg::TimerDestroyerComponent::staticClass(), &tg::DistanceDestroyerComponent::staticClass(),
             &vesker::rules::IndicatorComponent::staticClass(),
             &vesker::rules::HealthBarComponent::staticClass(),
             &tarnwick::engine::rendering::PixelTextComponent::staticClass()});
        return classes;
    }
    void loadAssets() override {
        ReactionsTestLevelScene::loadAssets();
        vesker::game::registerUnconsciousClasses();
        tarnwick::engine::EntityDefinitionsLoader loader;
        loader.load("assets/definitions/RulesEntityDefinitions.hx", game->entityDefinitions);
        auto sheets = runtime::newRecord();
        // The rules' atlases at the game's density; the font at the test level's.
        for (const auto& [name, density] : {std::pair{"bodies", 128}, {"fx", 128}, {"font", 64}}) {
            auto entry = runtime::newRecord();
            entry->set("bitmap", std::string("assets/spritesheets/") + name + ".png");
            entry->set("definitions", std::string("assets/spritesheets/") + name + ".xml");
            entry->set("pixelDensity", density);
            entry->set("mipmap", false);
            sheets->set(name, runtime::Value(entry));
        }
        loadSpritesheets(runtime::Value(sheets));
    }
    void createEntities() override {
        ReactionsTestLevelScene::createEntities();
        guard->addComponentsFromDefinition(game->entityDefinitions->get("guardHealth"));
        civilian = game->spawn("civilian", civilianAt.x, civilianAt.y);
        cash = game->spawn("cashPile", cashAt.x, cashAt.y);
    }

    ecs::core::Entity* civilian = nullptr;
    ecs::core::Entity* cash = nullptr;
};

namespace {

using ecs::core::Entity;
using runtime::Value;

class TestLevelRulesTest : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        game->registerScene("RulesTestLevel", RulesTestLevelScene::staticClass());
    }
    RulesTestLevelScene& level() { return static_cast<RulesTestLevelScene&>(*game->currentScene); }
    // Frames of 16 ms until `done` holds (at most `limit`), noting the planner events; true when it held.
    template <class Done>
    bool runUntil(Done done, int limit) {
        auto& planner = *game->engine->getSystem<tarnwick::engine::ai::AISystem>();
        for (int i = 0; i < limit; ++i) {
            frameAfter(16);
            for (const auto& ev : planner.triggerQueue) raised.push_back(ev.name);
            if (done()) return true;
        }
        return false;
    }
    bool wasRaised(const std::string& name) const { return std::find(raised.begin(), raised.end(), name) != raised.end(); }
    // The bodies in the engine.
    std::vector<Entity*> bodies() const {
        std::vector<Entity*> out;
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (e->has<vesker::rules::BodyComponent>()) out.push_back(e);
        return out;
    }
    Entity* bodyOf(Entity* character) const {
        for (Entity* b : bodies())
            if (b->get<vesker::rules::BodyComponent>()->aliveCharacter.get() == character) return b;
        return nullptr;
    }
    int countNamedSprites(const std::string& sheet, const std::string& name) const {
        int n = 0;
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (auto* s = e->get<tarnwick::engine::rendering::SpriteComponent>(); s && s->sheet == sheet && s->get_name() == name)
                ++n;
        return n;
    }
    Entity& crew() { return *level().crew; }
    static vesker::rules::HealthComponent& health(const runtime::Ref<Entity>& e) {
        return *e->get<vesker::rules::HealthComponent>();
    }

    std::vector<std::string> raised;
};

TEST_F(TestLevelRulesTest, AKnockedOutGuardWakesWhereItLayWhileBulletsKillACivilian) {
    runtime::trace::Capture capture;
    game->loadScene("RulesTestLevel", Value());
    ASSERT_EQ(game->currentScene->name, "RulesTestLevel") << capture.text();
    // Held here, so the test can read them after they leave the engine.
    const runtime::Ref<Entity> guard(level().guard);
    const runtime::Ref<Entity> civilian(level().civilian);
    ASSERT_TRUE(guard && civilian && level().cash) << capture.text();
    ASSERT_TRUE(guard->has<vesker::rules::HealthComponent>()) << capture.text();
    EXPECT_EQ(health(guard).currentHealth, 45);
    crew().get<tg::FieldOfViewComponent>()->set_fov(360);
    frames(30);

    // The crew member is offered the safe, then the loot pile: the pile's indicator hides, then shows.
    auto& indicator = *level().cash->get<vesker::rules::IndicatorComponent>();
    ASSERT_TRUE(indicator.icon && indicator.aboveContent && indicator.belowContent);
    EXPECT_EQ(indicator.belowContent->get<tarnwick::engine::rendering::PixelTextComponent>()->get_text(), "$ 250");
    EXPECT_TRUE(indicator.allowVisibility) << "the crew member sees the pile";
    auto iconShown = [&] { return indicator.icon->get<tarnwick::engine::rendering::SpriteComponent>()->get_visible(); };
    level().selection->select(level().crew);
    Entity* safe = game->engine->getEntityByName("safe");
    ASSERT_TRUE(safe);
    pointAt(at(safe));
    EXPECT_FALSE(indicator.visible);
    pointAt(RulesTestLevelScene::cashAt);
    EXPECT_TRUE(indicator.visible);
    EXPECT_TRUE(iconShown());

    // A blow at the calm guard's back, dealt by the crew member.
    auto& t = *guard->get<tarnwick::engine::core::TransformComponent>();
    const Vec2 behind = t.get_position() - t.get_forward() * 0.35;
    const runtime::Ref<Entity> blow(game->spawn("meleeBlow", behind.x, behind.y));
    ASSERT_TRUE(blow);
    blow->get<vesker::rules::DamageComponent>()->dealer = runtime::Ref<Entity>(level().crew);
    ASSERT_TRUE(runUntil([&] { return bodyOf(guard.get()) != nullptr; }, 10)) << capture.text();
    Entity* guardBody = bodyOf(guard.get());
    const Vec2 lay = at(guardBody);
    EXPECT_LE(health(guard).currentHealth, 0) << "a takedown from behind takes all health";
    EXPECT_EQ(guardBody->get<vesker::rules::BodyComponent>()->unconsciousStart, 3) << "the blow's";
    EXPECT_EQ(guardBody->get<tarnwick::engine::rendering::SpriteComponent>()->sheet, "bodies");
    EXPECT_EQ(game->unconsciousAmount, 1);
    EXPECT_FALSE(guard->alive) << "held by its body only";
    EXPECT_TRUE(runUntil([&] { return !blow->alive; }, 8)) << "the blow's own timer";

    // The spawner's bullets: the first wounds the civilian, the second kills.
    Entity* spawner = game->spawn("bulletSpawner", 10.8, RulesTestLevelScene::civilianAt.y);
    ASSERT_TRUE(spawner);
    spawner->get<tarnwick::engine::core::TransformComponent>()->lookAt(RulesTestLevelScene::civilianAt);
    ASSERT_TRUE(runUntil([&] { return health(civilian).currentHealth < 100; }, 60)) << capture.text();
    EXPECT_EQ(health(civilian).currentHealth, 40);
    EXPECT_GE(countNamedSprites("fx", "blood"), 1);
    frames(1);
    // Its bar: 40 % of 32 pixels of fill, centred over it.
    auto& bar = *civilian->get<vesker::rules::HealthBarComponent>();
    ASSERT_FALSE(bar.bar->rectangles.empty());
    EXPECT_EQ(bar.bar->rectangles.back().width, 12);
    EXPECT_EQ(bar.bar->rectangles.back().color, bar.healthColor);
    EXPECT_EQ(bar.bar->x, std::trunc(level().screenPoint(RulesTestLevelScene::civilianAt).x) - 16);
    const auto pixels = rendering_testing::readPixels(320, 240);
    rendering_testing::savePixels("testlevel_rules", pixels);
    ASSERT_TRUE(runUntil([&] { return !civilian->alive; }, 60)) << capture.text();
    EXPECT_EQ(game->killedAmount, 0) << "the spawner's bullet is nobody's: the crew killed no one";
    Entity* civilianBody = nullptr;
    for (Entity* b : bodies())
        if (b->get<tarnwick::engine::rendering::SpriteComponent>()->get_name() == "civilian") civilianBody = b;
    ASSERT_TRUE(civilianBody);
    EXPECT_EQ(civilianBody->get<vesker::rules::BodyComponent>()->cause, tg::DamageType::bullet);
    EXPECT_FALSE(civilianBody->get<vesker::rules::BodyComponent>()->aliveCharacter)
        << "dead, not knocked out";
    EXPECT_LT((at(civilianBody) - RulesTestLevelScene::civilianAt).length(), 0.2);

    // The guard wakes where it lay, half healed, and its body goes.
    ASSERT_TRUE(runUntil([&] { return guard->alive; }, 200)) << capture.text();
    EXPECT_EQ(health(guard).currentHealth, 23);
    EXPECT_LT((at(guard.get()) - lay).length(), 0.05);
    EXPECT_EQ(bodyOf(guard.get()), nullptr);
    frames(1);
    EXPECT_TRUE(wasRaised("wakeUp"));
    EXPECT_TRUE(wasRaised("died"));
    EXPECT_FALSE(capture.contains("ERROR")) << capture.text();
    EXPECT_FALSE(capture.contains("names no") || capture.contains("RulesEntityDefinitions")) << capture.text();
}

// Every screen the shipped cinematics name is a definition of the rules content, and the help
// screen has the second child the first cinematic takes away.
TEST_F(TestLevelRulesTest, TheShippedCinematicsNameScreensOfTheContent) {
    runtime::trace::Capture capture;
    game->loadScene("RulesTestLevel", Value());
    ASSERT_EQ(game->currentScene->name, "RulesTestLevel") << capture.text();
    const std::optional<std::string> text = runtime::assets::readText("assets/cinematics.json");
    ASSERT_TRUE(text);
    auto table = vesker::TheQuendrel::cinematicsFrom(runtime::json::parse(*text).value(), "assets/cinematics.json");
    std::vector<std::string> names;
    for (const auto& [cinematic, sets] : table->map.entries())
        for (int i = 0; i < runtime::content::length(sets); ++i) {
            const Value list = runtime::content::get(runtime::content::at(sets, i), "screenEntityNames");
            for (int k = 0; k < runtime::content::length(list); ++k)
                names.push_back(runtime::content::text(runtime::content::at(list, k)));
        }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        Entity* screen = game->spawn(name, 0, 0);
        ASSERT_TRUE(screen) << name << capture.text();
        // A picture of its own (the controls), or a panel and text.
        if (!screen->has<tarnwick::engine::rendering::SpriteComponent>()) {
            ASSERT_GE(screen->children().size(), 2u) << name << ": a panel and text";
            EXPECT_TRUE(screen->children()[0]->has<tarnwick::engine::rendering::SpriteComponent>()) << name;
        }
        if (name != "cinematicHelp") game->engine->removeEntity(screen);
    }
    ASSERT_TRUE(std::find(names.begin(), names.end(), "cinematicHelp") != names.end());
    frames(2);
    rendering_testing::savePixels("testlevel_help_screen", rendering_testing::readPixels(320, 240));
    EXPECT_FALSE(capture.contains("Rules")) << capture.text();  // the content and its classes load cleanly
}

}  // namespace
}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::RulesTestLevelScene, "app_testing.RulesTestLevelScene",
                      &app_testing::ReactionsTestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::RulesTestLevelScene>(); });
                      })
