// The heist mechanics on the running test level, with a fixed seed: the crew member is ordered
// to steal from the safe (the timed "steal", the money text, "loot") and reads the memo it
// found there (the level pauses under the picture), picks up a health kit, packs gold into a
// bag and puts on a guard's uniform; the guard, taken down, sheds what it carries. Pictures of
// the money text and of the memo over the paused level are saved.
#include <gtest/gtest.h>

#include <SDL.h>

#include "RenderScene.h"
#include "TestLevelCommands.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TweenerComponent.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/PauseSystem.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/DisguiseComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/LootableComponent.h"
#include "heist/components/UserCommandComponent.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/MemoInventorySystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/mechanics/UnlockTargetSystem.h"
#include "heist/progression/AchievementSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/RulesClasses.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/Values.h"

namespace app_testing {

using ecs::core::Entity;
using runtime::Value;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace te = tarnwick::engine;

// The test level with the heist systems in place of the step stand-ins and the content of
// assets/definitions/HeistEntityDefinitions.hx.
class HeistTestLevelScene : public TestLevelScene {
    QUENDREL_CLASS(HeistTestLevelScene)
public:
    Systems getSystems() override {
        Systems systems = systemsWithoutStepStandIns();
        systems.insert(systems.end(),
                       {runtime::make<hs::InventorySystem>(), runtime::make<hs::SpecialActionSystem>(),
                        runtime::make<hs::LootingSystem>(), runtime::make<hs::MemoInventorySystem>(),
                        runtime::make<hs::UnlockTargetSystem>(), runtime::make<hs::AchievementSystem>(),
                        runtime::make<vesker::rules::DamageSystem>(), runtime::make<te::game::PauseSystem>(),
                        runtime::make<te::game::TimerDestroyerSystem>(), runtime::make<te::core::TweenerSystem>(),
                        runtime::make<te::rendering::PixelTextSystem>(),
                        runtime::make<te::core::GarbageCollectorSystem>()});
        return systems;
    }
    ComponentClasses getComponents() override {
        ComponentClasses classes = TestLevelScene::getComponents();
        for (const runtime::Class* c :
             {&hc::SpecialActionComponent::staticClass(), &hc::PackableComponent::staticClass(),
              &hc::DisguiseComponent::staticClass(), &vesker::rules::HealthComponent::staticClass()})
            classes.push_back(c);
        return classes;
    }
    void loadAssets() override {
        TestLevelScene::loadAssets();
        te::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        hs::registerHeistSystemsClasses();
        te::EntityDefinitionsLoader loader;
        loader.load("assets/definitions/HeistEntityDefinitions.hx", game->entityDefinitions);
        auto entry = runtime::newRecord();
        entry->set("bitmap", "assets/spritesheets/font.png");
        entry->set("definitions", "assets/spritesheets/font.xml");
        entry->set("pixelDensity", 64);
        entry->set("mipmap", false);
        auto sheets = runtime::newRecord();
        sheets->set("font", Value(entry));
        loadSpritesheets(Value(sheets));
    }
    void createEntities() override {
        TestLevelScene::createEntities();
        runtime::Record& definitions = *game->entityDefinitions;
        crew->addComponentsFromDefinition(definitions.get("heistCrewParts"));
        crew->get<vesker::control::UserCommandComponent>()->textNotificationDefinition = definitions.get("moneyText");
        guard->addComponentsFromDefinition(definitions.get("heistGuardParts"));
    }
};

namespace {

class TestLevelHeistTest : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        game->registerScene("HeistTestLevel", HeistTestLevelScene::staticClass());
        runtime::setRandomSeed(33);
    }
    HeistTestLevelScene& heist() { return static_cast<HeistTestLevelScene&>(*game->currentScene); }
    Entity* crew() { return heist().crew; }
    hc::InventoryComponent& inv(Entity* e) { return *e->get<hc::InventoryComponent>(); }
    runtime::Ref<Entity> make(const char* definition) { return Entity::create(game->entityDefinitions->get(definition)); }
    // Puts the step in front of the crew member's current plan, as a forced plan.
    void order(const char* step, runtime::Ref<runtime::Record> params) {
        auto* ais = game->engine->getSystem<te::ai::AISystem>();
        const auto result = (*ais->stepHandler(step))(Value(params), crew(), nullptr);
        ASSERT_TRUE(result);
        auto& ai = *crew()->get<te::ai::AIComponent>();
        if (!ai.currentPlan) ai.currentPlan = runtime::make<te::ai::Plan>();
        ai.checkState = false;  // the plan stands until it is done
        ai.currentPlan->steps.insert(ai.currentPlan->steps.begin(), result->nodes.begin(), result->nodes.end());
    }
    template <class Done>
    bool runUntil(Done done, int limit = 900) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    Entity* named(const std::string& itemName) {
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (auto* it = e->get<hc::ItemComponent>(); it && it->name == itemName && !e->parent()) return e;
        return nullptr;
    }
};

TEST_F(TestLevelHeistTest, TheCrewLootsReadsPicksUpPacksAndDisguisesAndTheGuardShedsItsItems) {
    runtime::trace::Capture capture;
    game->start("HeistTestLevel");
    ASSERT_EQ(game->currentScene->name, "HeistTestLevel") << capture.text();
    frames(2);
    Entity* safe = game->engine->getEntityByName("safe");
    ASSERT_TRUE(safe && crew()) << capture.text();
    auto memo = make("safeCodeMemo");
    inv(safe).addItem(memo.get());
    const int cashInSafe = inv(safe).getTotalAmountOfType("loot");
    ASSERT_GT(cashInSafe, 0);

    // The order to steal: walk up, steal for the safe's looting time, take everything.
    heist().selection->select(crew());
    rightClickAt(at(safe));
    auto* actions = crew()->get<hc::SpecialActionComponent>();
    ASSERT_TRUE(runUntil([&] { return actions->currentAction == "steal"; })) << capture.text();
    EXPECT_DOUBLE_EQ(actions->duration, safe->get<hc::LootableComponent>()->lootingTime);
    ASSERT_TRUE(runUntil([&] { return inv(crew()).getTotalAmountOfType("loot") == cashInSafe; })) << capture.text();
    EXPECT_TRUE(safe->get<hc::LootableComponent>()->looted);
    // The money text stands over the crew member, and the memo came with the loot.
    Entity* text = nullptr;
    for (Entity* e = game->engine->entities().head; e; e = e->next)
        if (auto* t = e->get<te::rendering::PixelTextComponent>(); t && t->get_text() == "$" + std::to_string(cashInSafe))
            text = e;
    ASSERT_TRUE(text) << capture.text();
    auto* memos = game->engine->getSystem<hs::MemoInventorySystem>();
    Entity* picture = memos->screenEntity.get();
    ASSERT_TRUE(picture) << capture.text();
    EXPECT_TRUE(game->get_menuShowing());
    frames(30);  // the picture grows in over the paused level
    rendering_testing::savePixels("testlevel_heist_memo", rendering_testing::readPixels(320, 240));
    const Value args[1] = {Value(runtime::Ref<Entity>(picture))};
    runtime::callSafely(picture->get<te::control::ClickableComponent>()->callback, args, "memo click");
    frames(2);
    EXPECT_FALSE(game->get_menuShowing());
    rendering_testing::savePixels("testlevel_heist_money", rendering_testing::readPixels(320, 240));

    // A health kit at the crew member's feet.
    auto kit = make("healthKit");
    kit->get<te::core::TransformComponent>()->set_position(at(crew()));
    game->engine->addEntity(kit.get());
    order("pickup", test_support::record({{"target", Value(kit)}}));
    ASSERT_TRUE(runUntil([&] { return inv(crew()).hasItem(kit.get()); })) << capture.text();
    EXPECT_EQ(crew()->get<vesker::rules::HealthComponent>()->currentHealth, 85);

    // Gold packed into a bag that lands ahead of the crew member.
    auto gold = make("gold");
    gold->get<te::core::TransformComponent>()->set_position(at(crew()));
    game->engine->addEntity(gold.get());
    order("pack", test_support::record({{"target", Value(gold)}}));
    ASSERT_TRUE(runUntil([&] { return !gold->alive; })) << capture.text();
    EXPECT_TRUE(named("goldBag")) << capture.text();

    // The uniform goes on after its two seconds.
    auto uniform = make("guardUniform");
    inv(crew()).maxSize = 8;
    ASSERT_TRUE(inv(crew()).addItem(uniform.get()));
    order("disguise", test_support::record({{"targetDisguise", Value(uniform)}, {"disguiser", Value(runtime::Ref<Entity>(crew()))}}));
    auto* disguise = uniform->get<hc::DisguiseComponent>();
    ASSERT_TRUE(runUntil([&] { return disguise->inDisguise; })) << capture.text();
    EXPECT_DOUBLE_EQ(inv(crew()).getDisguiseSuspiciousnessMultiplier(), 0.5);

    // The guard, taken down, sheds its pistol and ammunition.
    Entity* guard = heist().guard;
    ASSERT_EQ(inv(guard).items->length(), 2);
    auto* rules = game->engine->getSystem<vesker::rules::DamageSystem>();
    rules->dealDamage(guard->get<vesker::rules::HealthComponent>(), 1000, te::game::DamageType::base, guard,
                      crew(), crew(), nullptr);
    frames(2);
    EXPECT_TRUE(named("pistol")) << capture.text();
    EXPECT_TRUE(named("pistolAmmo")) << capture.text();
}

}  // namespace
}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::HeistTestLevelScene, "app_testing.HeistTestLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](auto& b) {
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::HeistTestLevelScene>(); });
                      })
