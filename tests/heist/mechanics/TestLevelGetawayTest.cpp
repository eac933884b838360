// The end of a heist on the running test level, with a fixed seed and a getaway car beside the
// crew's start: a driver gets in (the car lights up and shows its buttons); once "policeCalled"
// is set the police arrive at the level's arrival point; the guard, armed with a pistol, picks
// the crew member it sees and fires (a picture of a frame with the bullet in flight and the
// car's buttons is saved); the crew member carries its loot to the car and gets in, and the
// getaway button raises the getaway signal.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "RenderScene.h"
#include "TestLevelCommands.h"
#include "TestLevelFixture.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/Game.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/CarComponent.h"
#include "heist/components/CircuitComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/CircuitSystem.h"
#include "heist/mechanics/InventorySystem.h"
#include "heist/mechanics/LootingSystem.h"
#include "heist/mechanics/SpecialActionSystem.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/progression/SystemsClasses.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/DamageSystem.h"
#include "heist/rules/HealthComponent.h"
#include "heist/rules/RulesClasses.h"
#include "heist/scenes/PathSkipping.h"
#include "heist/tables/CollisionCategories.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"
#include "support/Values.h"

namespace app_testing {

using ecs::core::Entity;
using runtime::Value;
namespace hs = vesker::systems;
namespace hc = vesker::components;
namespace te = tarnwick::engine;

// The test level with the weapons, the car, the alarm and the circuits, and the content of
// assets/definitions/GetawayEntityDefinitions.hx.
class GetawayTestLevelScene : public TestLevelScene {
    // Pairs with the QUENDREL_DEFINE_CLASS at the bottom, which gives the class its name and
    // constructor; SetUp hands staticClass() to registerScene and never builds a scene itself.
    QUENDREL_CLASS(GetawayTestLevelScene)
public:
    // The test also uses this point, placing the driver one unit to its right, at (4, -7.5).
    static constexpr geom::Vec2 carAt{3, -7.5};
    static constexpr geom::Vec2 arrivalAt{2, -2};

    Systems getSystems() override {
        Systems systems = systemsWithoutStepStandIns();
        // WeaponSystem alone takes arguments: the category of its ray, the mask of doors, static
        // obstacles and walls combined by bitwise or, and the function that decides about attack
        // skipping.
        systems.insert(systems.end(),
                       {runtime::make<hs::InventorySystem>(), runtime::make<hs::SpecialActionSystem>(),
                        runtime::make<hs::LootingSystem>(),
                        runtime::make<hs::WeaponSystem>(vesker::categories::CC_AI_PATH_GENERATION_RAY,
                                                        vesker::categories::CC_DOORS | vesker::categories::CC_STATIC_OBSTACLE |
                                                            vesker::categories::CC_WALLS,
                                                        &vesker::scenes::allowAttackSkipping),
                        runtime::make<hs::VehicleSystem>(), runtime::make<hs::AlarmSystem>(),
                        runtime::make<hs::CircuitSystem>(), runtime::make<vesker::rules::DamageSystem>(),
                        runtime::make<te::game::TimerDestroyerSystem>(), runtime::make<te::game::DistanceDestroyerSystem>(),
                        runtime::make<te::core::TweenerSystem>(), runtime::make<te::rendering::PixelTextSystem>(),
                        runtime::make<te::core::GarbageCollectorSystem>()});
        return systems;
    }
    ComponentClasses getComponents() override {
        // Extends the base list instead of replacing it, so the classes the plain test level
        // relies on stay registered.
        ComponentClasses classes = TestLevelScene::getComponents();
        for (const runtime::Class* c :
             {&hc::WeaponComponent::staticClass(), &hc::CarComponent::staticClass(),
              &hc::CircuitComponent::staticClass(), &te::game::TeamComponent::staticClass(),
              &vesker::rules::HealthComponent::staticClass(), &vesker::rules::DamageComponent::staticClass(),
              &vesker::rules::CollisionDamageComponent::staticClass(),
              &te::game::TimerDestroyerComponent::staticClass(),
              &te::game::DistanceDestroyerComponent::staticClass()})
            classes.push_back(c);
        return classes;
    }
    void loadAssets() override {
        TestLevelScene::loadAssets();
        // Keep the registrations ahead of the loads, so that a definition naming one of these
        // classes finds it registered.
        te::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        hs::registerHeistSystemsClasses();
        te::EntityDefinitionsLoader loader;
        // Both files fill the same game->entityDefinitions, which is where make() and the spawns
        // in createEntities look names up.
        loader.load("assets/definitions/HeistEntityDefinitions.hx", game->entityDefinitions);
        loader.load("assets/definitions/GetawayEntityDefinitions.hx", game->entityDefinitions);
        auto sheets = runtime::newRecord();
        for (const char* name : {"fx", "lights"}) {
            auto entry = runtime::newRecord();
            // The std::string is needed, since two char pointers can't be added. For "fx" the
            // entry gets assets/spritesheets/fx.png here and assets/spritesheets/fx.xml below.
            entry->set("bitmap", std::string("assets/spritesheets/") + name + ".png");
            entry->set("definitions", std::string("assets/spritesheets/") + name + ".xml");
            entry->set("pixelDensity", 64);
            entry->set("mipmap", false);
            sheets->set(name, Value(entry));
        }
        loadSpritesheets(Value(sheets));
    }
    void createEntities() override {
        // The base call comes first: it puts the crew member and the guard into the level, and the
        // car and police points are added to that.
        TestLevelScene::createEntities();
        car = game->spawn("getawayCar", carAt.x, carAt.y);
        game->spawn("policeArrival", arrivalAt.x, arrivalAt.y);
        // Stands one unit to the right of the arrival point, at (3, -2).
        game->spawn("policeReinforcement", arrivalAt.x + 1, arrivalAt.y);
    }

    // Null until createEntities has run, so read it only after game->start. It is a plain pointer
    // that doesn't own the car.
    Entity* car = nullptr;
};

namespace {

class TestLevelGetawayTest : public TestLevelTest {
protected:
    void SetUp() override {
        TestLevelTest::SetUp();
        game->registerScene("GetawayTestLevel", GetawayTestLevelScene::staticClass());
        // Seeded before game->start, so random draws made while the level is being built repeat
        // from run to run as well.
        runtime::setRandomSeed(35);
    }
    // The cast is unchecked and holds only while this scene is the current one; the test asserts
    // the scene's name before the first call.
    GetawayTestLevelScene& getaway() { return static_cast<GetawayTestLevelScene&>(*game->currentScene); }
    // Dereferences without a check, so the entity must already have an inventory; the guard is
    // given one before inv(guard) is used.
    hc::InventoryComponent& inv(Entity* e) { return *e->get<hc::InventoryComponent>(); }
    // Builds the entity without adding it to the engine. The caller holds it by Ref and passes it
    // to an inventory.
    runtime::Ref<Entity> make(const char* definition) { return Entity::create(game->entityDefinitions->get(definition)); }
    // Puts the steps in front of the character's plan, as a forced plan.
    void order(Entity* who, std::initializer_list<std::pair<const char*, Value>> steps) {
        auto* ais = game->engine->getSystem<te::ai::AISystem>();
        auto& ai = *who->get<te::ai::AIComponent>();
        // A character that has no plan yet gets an empty one, so the insertion below has somewhere
        // to go.
        if (!ai.currentPlan) ai.currentPlan = runtime::make<te::ai::Plan>();
        // With state checks off, the forced steps stand until they are done instead of being
        // replanned away.
        ai.checkState = false;
        // Counts the nodes inserted so far, over all steps. Two steps of one node each land at 0
        // and 1, with the old plan starting at 2; inserting at the front each time would reverse
        // them.
        std::size_t at = 0;
        for (const auto& [step, params] : steps) {
            // The handler registered for the step name turns the parameters into plan nodes; one
            // step may yield several.
            const auto result = (*ais->stepHandler(step))(params, who, nullptr);
            // ASSERT_TRUE returns from this helper only, which is why order is void; the test body
            // carries on after a failure here.
            ASSERT_TRUE(result) << step;
            for (const auto& n : result->nodes) ai.currentPlan->steps.insert(ai.currentPlan->steps.begin() + at++, n);
        }
    }
    template <class Done>
    bool runUntil(Done done, int limit = 900) {
        // The condition is tested before each frame, so one that already holds costs no frames.
        // The test after the loop covers the last frame's result.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    Entity* named(const char* name) {
        // Entities without a name hold a null name pointer, hence the check before comparing. The
        // first match wins, and null means none was found.
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (e->name && *e->name == name) return e;
        return nullptr;
    }
    Entity* bulletInFlight() {
        // A bullet is recognised by what it does, as an entity whose damage is dealt by the guard,
        // so the lookup doesn't depend on its definition's name.
        for (Entity* e = game->engine->entities().head; e; e = e->next)
            if (auto* d = e->get<vesker::rules::DamageComponent>(); d && d->dealer.get() == level().guard)
                return e;
        return nullptr;
    }
};

TEST_F(TestLevelGetawayTest, ThePoliceArriveTheGuardFiresAndTheCrewGetsAwayWithItsLoot) {
    // Opened before the level starts, so that failure messages can show everything traced since
    // then and the last check can find its line.
    runtime::trace::Capture capture;
    game->start("GetawayTestLevel");
    ASSERT_EQ(game->currentScene->name, "GetawayTestLevel") << capture.text();
    frames(2);
    Entity* car = getaway().car;
    Entity* crew = level().crew;
    Entity* guard = level().guard;
    ASSERT_TRUE(car && crew && guard) << capture.text();
    auto& vehicle = *car->get<hc::CarComponent>();
    EXPECT_FALSE(vehicle.powered) << "an empty car is dark";

    // A driver gets in first: the car lights up and shows its buttons.
    Entity* driver = game->spawn("crew", GetawayTestLevelScene::carAt.x + 1, GetawayTestLevelScene::carAt.y);
    ASSERT_TRUE(driver);
    // The car's own team is expected to read "goons" once this driver is inside.
    driver->add(te::Component::create<te::game::TeamComponent>(test_support::record({{"name", Value("goons")}})));
    // A car holds its passengers as items in its inventory, as inv(car).hasItem(crew) shows
    // further down, so a character needs an ItemComponent to ride.
    driver->add(te::Component::create<hc::ItemComponent>(test_support::record({{"type", Value("character")}})));
    order(driver, {{"getInVehicle", Value(test_support::record({{"vehicleEntity", Value(runtime::Ref<Entity>(car))}}))}});
    // Waits on the buttons rather than on a fixed number of frames, because the driver first has
    // to reach the car.
    ASSERT_TRUE(runUntil([&] { return vehicle.unloadButton && vehicle.getawayButton; })) << capture.text();
    EXPECT_EQ(car->get<te::game::TeamComponent>()->name, "goons");

    // The call: the police arrive at the arrival point after the countdown.
    auto* alarm = game->engine->getSystem<hs::AlarmSystem>();
    // Set before the flag is raised, so the countdown runs from one second and ends well within
    // runUntil's limit.
    alarm->copArrivalTime = 1.0;
    game->engine->getSystem<te::ai::AISystem>()->setGlobalFlag("policeCalled");
    ASSERT_TRUE(runUntil([&] { return named("policeOfficer") != nullptr; })) << capture.text();
    EXPECT_TRUE(alarm->sirenEntity);

    // The guard, armed, picks the crew member it sees ahead of it and fires.
    auto pistol = make("policePistol");
    auto ammo = make("policeAmmo");
    // Must come before inv(guard) is called; the empty record leaves the component at its
    // defaults.
    guard->add(te::Component::create<hc::InventoryComponent>(test_support::record({})));
    auto* inventories = game->engine->getSystem<hs::InventorySystem>();
    ASSERT_TRUE(inv(guard).addItem(pistol.get()));
    ASSERT_TRUE(inv(guard).addItem(ammo.get()));
    // Called once the pistol and its ammunition are in the inventory, since equip works on an item
    // together with the inventory holding it.
    inventories->equip(pistol.get(), &inv(guard), guard);
    // The team name has to match the belongsToTeam value in the guard's order below, or the crew
    // member wouldn't count as a target.
    crew->add(te::Component::create<te::game::TeamComponent>(test_support::record({{"name", Value("goons")}})));
    crew->add(te::Component::create<hc::ItemComponent>(test_support::record({{"type", Value("character")}})));
    // The crew member steps into the guard's view: the first of eight places around it that
    // the guard sees.
    auto& guardSight = *guard->get<te::game::FieldOfViewComponent>();
    for (int i = 0; i < 8 && !guardSight.canSeeNotRelayed(crew); ++i) {
        // Steps of 45 degrees: i = 0 gives an offset of (1.5, 0) and i = 2 gives (0, 1.5). The
        // guard's position is read afresh each time, in case it has moved.
        const double a = i * 3.141592653589793 / 4;
        const geom::Vec2 there = at(guard) + geom::Vec2{std::cos(a), std::sin(a)} * 1.5;
        // Moved through the rigid body, so that physics and the visible position don't disagree.
        crew->get<te::physics::RigidBodyComponent>()->set_position(there);
        // Gives physics and sight a few updates before the loop condition asks again.
        frames(4);
    }
    // Also covers the eighth place, which the loop leaves on its count without acting on the
    // answer.
    ASSERT_TRUE(guardSight.canSeeNotRelayed(crew)) << at(guard).x << "," << at(guard).y;
    // The order matters: the first step sets the AI's targetEntity, and the second takes no
    // parameters and fires at that target.
    order(guard, {{"pickTargetFromVisible", Value(test_support::record({{"belongsToTeam", Value("goons")}}))},
                  {"useWeaponOnTarget", Value()}});
    // Describes the guard for a failure message, for example "fov 1 sees, target crew, weapon yes,
    // plan" and the remaining step classes. A streamed operand is evaluated only when the
    // assertion fails, so a passing run never calls it.
    auto state = [&] {
        auto* fov = guard->get<te::game::FieldOfViewComponent>();
        auto* weapons = game->engine->getSystem<hs::WeaponSystem>();
        auto& plan = *guard->get<te::ai::AIComponent>()->currentPlan;
        std::string steps;
        for (const auto& st : plan.steps) steps += std::string(st->getClass()->shortName()) + " ";
        return std::string("fov ") + (fov ? std::to_string(fov->visibleEntities.size()) + (fov->canSeeNotRelayed(crew) ? " sees" : " blind") : "none") +
               ", target " + (guard->get<te::ai::AIComponent>()->targetEntity.get() == crew ? "crew" : "other") +
               ", weapon " + (weapons->getWeaponEntity(&inv(guard)) ? "yes" : "no") + ", plan " + steps;
    };
    ASSERT_TRUE(runUntil([&] { return bulletInFlight() != nullptr; }, 300)) << state() << "\n" << capture.text();
    EXPECT_EQ(guard->get<te::ai::AIComponent>()->targetEntity.get(), crew);
    frames(2);
    // Checked again after the two extra frames, since a bullet that had already hit something
    // would be missing from the picture.
    ASSERT_TRUE(bulletInFlight());
    // Only saves the picture; nothing here compares its pixels.
    rendering_testing::savePixels("testlevel_getaway_shot", rendering_testing::readPixels(320, 240));

    // The crew member takes its loot to the car and gets in, and the car leaves.
    auto cash = make("cash");
    ASSERT_TRUE(inv(crew).addItem(cash.get()));
    order(crew, {{"getInVehicle", Value(test_support::record({{"vehicleEntity", Value(runtime::Ref<Entity>(car))}}))}});
    // Being inside the car means being an item in its inventory.
    ASSERT_TRUE(runUntil([&] { return inv(car).hasItem(crew); })) << capture.text();
    EXPECT_TRUE(inv(crew).hasItem(cash.get())) << "the loot rides with its carrier";
    int gotAway = 0;
    struct Counter {
        int* n;
        void on() { ++*n; }
    } counter{&gotAway};
    auto* vehicles = game->engine->getSystem<hs::VehicleSystem>();
    // The signal is given counter's address, so counter must outlive every raise; declared at
    // function level, it lasts through the click and the frames after it.
    vehicles->gotAway->add<&Counter::on>(&counter);
    const Value args[1] = {Value(vehicle.getawayButton)};
    // Runs the button's callback directly with the button as its argument, so no pointer position
    // or hit test is involved.
    runtime::callSafely(vehicle.getawayButton->get<te::control::ClickableComponent>()->callback, args, "getaway click");
    EXPECT_EQ(gotAway, 1);
    frames(2);
    // The scene adds no HUD system, so the getaway is expected to trace this line and carry on.
    EXPECT_TRUE(capture.contains("no HUD system to call getawayClicked")) << capture.text();
}

}  // namespace
}  // namespace app_testing

QUENDREL_DEFINE_CLASS(app_testing::GetawayTestLevelScene, "app_testing.GetawayTestLevelScene",
                      &app_testing::TestLevelScene::staticClass(), [](runtime::ClassBuilder<app_testing::GetawayTestLevelScene>& b) {
                          // The constructor takes no notice of its arguments, as the scene needs
                          // none.
                          b.constructor([](runtime::Args) { return runtime::make<app_testing::GetawayTestLevelScene>(); });
                      })
