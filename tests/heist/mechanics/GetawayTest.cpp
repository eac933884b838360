// The end of a heist: the police alarm's timeline and the getaway car's states.
#include <gtest/gtest.h>

#include "HeistFixture.h"
#include "engine/HudControl.h"
#include "engine/control/ClickableComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "heist/components/CarComponent.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/mechanics/GoonNode.h"
#include "heist/mechanics/VehicleSystem.h"
#include "heist/scenes/LevelScenes.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace heist_test {
namespace {

namespace nav = tarnwick::engine::navigation;
using tarnwick::engine::control::ClickableComponent;
using tarnwick::engine::game::FieldOfViewComponent;

// --- The alarm -------------------------------------------------------------------------------

class Alarm : public HeistFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, which supplies layers of its own only when there are none
        // yet.
        game.layers = test_support::physicsLayers({{0, "world"}});
        HeistFixture::SetUp();
        // A fixed seed makes whatever the systems draw at random come out the same on each run.
        runtime::setRandomSeed(35);
    }
    std::vector<ecs::core::System*> systems() override {
        auto list = HeistFixture::systems();
        for (ecs::core::System* s : std::initializer_list<ecs::core::System*>{alarm.get(), hotspots.get()})
            list.push_back(s);
        return list;
    }
    // Makes a police arrival point. The group is the name of the definition requested there, and
    // the name "spawnWhenCopDies" sets a point aside for replacements. The enabled state is set
    // before the entity joins the engine.
    Ref<Entity> hotspot(const std::string& name, const std::string& group, Vec2 at, bool enabled = true) {
        // The second argument is the rotation, which the first wave's test expects to find again
        // in the spawn request.
        auto e = placed(at, 0.5);
        e->add(Component::create<tarnwick::engine::physics::RigidBodyComponent>(
            record({{"isDynamic", Value(false)}, {"isSensor", Value(true)}})));
        e->add(Component::create<tarnwick::engine::physics::ColliderComponent>(record({{"radius", Value(0.4)}})));
        auto h = Component::create<nav::HotspotComponent>();
        h->name = name;
        h->group = group;
        h->category = "policeArrival";
        h->set_enabled(enabled);
        e->add(h.get());
        engine->addEntity(e.get());
        return e;
    }
    std::vector<std::string> spawned() {
        std::vector<std::string> out;
        // The coordinates are cut to whole numbers, so a request at (1, 2) reads "cop 1,2" and
        // points need whole positions to be told apart.
        for (const auto& s : game.spawns) out.push_back(s.name + " " + std::to_string(int(s.x)) + "," + std::to_string(int(s.y)));
        return out;
    }
    // Seconds of frames of `dt`.
    void run(double seconds, double dt = 0.5) {
        // The small tolerance stops rounding from adding a frame: ten steps of 0.1 sum to slightly
        // less than 1 and would otherwise let an eleventh through. Only the alarm is updated, not
        // the whole engine.
        for (double t = 0; t < seconds - 1e-9; t += dt) alarm->update(dt);
    }

    Ref<hs::AlarmSystem> alarm = runtime::make<hs::AlarmSystem>();
    Ref<nav::HotspotSystem> hotspots = runtime::make<nav::HotspotSystem>();
};

// The countdown is 30 seconds, and this test follows it from the call to the wave. Of the five
// points, the closed one and the one kept for replacements must stay out of the first wave.
TEST_F(Alarm, TheSirenThenTheFirstWaveAtEveryArrivalPointWithAGroup) {
    hotspot("door", "cop", {1, 2});
    hotspot("empty", "", {3, 3});
    hotspot("spawnWhenCopDies", "cop", {5, 5});
    hotspot("closed", "cop", {7, 7}, false);
    hotspot("back", "swat", {9, 1});
    // Four frames pass before the call and must not use up any of the countdown, which is why 29
    // seconds are left after the first second that follows it.
    run(2);
    EXPECT_FALSE(alarm->policeCalled) << "nobody called";
    ai->setGlobalFlag("policeCalled");
    alarm->update(1);
    EXPECT_DOUBLE_EQ(alarm->timeRemaining, 29);
    EXPECT_FALSE(alarm->sirenEntity);
    run(2);
    ASSERT_TRUE(alarm->sirenEntity) << "27 s remain";
    Entity* siren = alarm->sirenEntity.get();
    // The flag goes down again on purpose: once started, the countdown runs on without it and the
    // wave still comes.
    ai->setGlobalFlag("policeCalled", false);
    // This leaves half a second on the countdown: 30 - 1 - 2 - 26.5 = 0.5. The next frame brings
    // the wave.
    run(26.5);
    EXPECT_TRUE(game.spawns.empty());
    run(0.5);
    // The hotspot registry files a hotspot without a group under "undefined", which names no
    // definition: the request makes nothing.
    EXPECT_EQ(spawned(), (std::vector<std::string>{"cop 1,2", "undefined 3,3", "swat 9,1"}));
    EXPECT_DOUBLE_EQ(game.spawns[0].rotation, 0.5);
    run(10);
    EXPECT_EQ(alarm->sirenEntity.get(), siren) << "made once";
}

// Replacements are owed one for each cop removed from the engine and are paid off singly, each
// after a further five seconds, at the point named "spawnWhenCopDies".
TEST_F(Alarm, EachOfficerWhoLeavesIsReplacedFiveSecondsApart) {
    hotspot("door", "cop", {1, 2});
    hotspot("spawnWhenCopDies", "cop", {5, 5});
    std::vector<Ref<Entity>> officers;
    for (int i = 0; i < 3; ++i) officers.push_back(character({0, double(i)}, {}, "cops"));
    auto crook = character({4, 4}, {}, "goons");
    ai->setGlobalFlag("policeCalled");
    // Sixty half-second frames use up the 30 seconds exactly, so the run ends with the first wave:
    // one request at the door, none at the replacement point.
    run(30);
    ASSERT_EQ(game.spawns.size(), 1u);
    engine->removeEntity(crook.get());
    EXPECT_EQ(alarm->copsWaitingToBeSpawned, 0) << "not a cop";
    // All three leave within the same moment, so the debt has to be a count; a mere flag would
    // bring back one officer.
    for (const auto& o : officers) engine->removeEntity(o.get());
    EXPECT_EQ(alarm->copsWaitingToBeSpawned, 3);
    run(4.5);
    EXPECT_EQ(game.spawns.size(), 1u);
    run(0.5);
    EXPECT_EQ(game.spawns.size(), 2u);
    // Ten more seconds bring the other two, at five seconds each, for four requests in total.
    run(10);
    EXPECT_EQ(spawned(), (std::vector<std::string>{"cop 1,2", "cop 5,5", "cop 5,5", "cop 5,5"}));
    run(20);
    EXPECT_EQ(game.spawns.size(), 4u) << "nothing more owed";
}

TEST_F(Alarm, TheJailCountsFiveSecondsAndNoArrivalPointsAreWarned) {
    auto jail = runtime::make<vesker::scenes::TutorialJailScene>();
    game.currentScene = jail;
    // The alarm from SetUp was started without the jail as the scene, so a new one takes its place
    // and is initialised after currentScene has been set.
    engine->removeSystem(alarm.get());
    alarm = runtime::make<hs::AlarmSystem>();
    engine->addSystem(alarm.get(), 5, &game);
    alarm->init();
    EXPECT_DOUBLE_EQ(alarm->copArrivalTime, 5);
    runtime::trace::Capture trace;
    ai->setGlobalFlag("policeCalled");
    alarm->update(0.5);
    // After this frame 4.5 seconds remain, already fewer than the 27 at which the siren is heard
    // in an ordinary level, so there is no quiet stretch first.
    EXPECT_TRUE(alarm->sirenEntity) << "the siren starts in the first counted frame";
    // Together with the first half second this makes the full five, and the wave falls due with no
    // hotspot in the level.
    run(4.5);
    EXPECT_TRUE(trace.contains("WARNING: Cops should arrive now, but didn't find any 'policeArrival' hotspots"));
    auto officer = character({0, 0}, {}, "cops");
    engine->removeEntity(officer.get());
    // The replacement falls due after its own five seconds. It is taken off the count even though
    // there is nowhere to put it.
    run(5);
    EXPECT_TRUE(trace.contains(
        "WARNING: Should spawn more cops now, but didn't find any 'policeArrival' 'spawnWhenCopDies' hotspots"));
    EXPECT_EQ(alarm->copsWaitingToBeSpawned, 0) << "a consumed replacement is not owed again";
    // The scene is cleared again so that the teardown does not run with the jail as the current
    // one.
    game.currentScene = nullptr;
}

// --- The car ---------------------------------------------------------------------------------

// A HUD that counts the getaway calls.
class CountingHud : public ecs::core::System, public tarnwick::engine::HudControl {
public:
    // Showing and hiding layers plays no part in these tests, so both do nothing.
    void hideLayers() override {}
    void showLayers() override {}
    void getawayClicked() override { ++getaways; }
    int getaways = 0;
};

// Tests the getaway car through the vehicle system: crew members get in by a plan step, the car's
// next update brings its lights, team and buttons into line, and clicks are made by calling a
// button's callback directly. A button exists only after an update has made it, so an update has
// to come between getting in and clicking.
class Car : public HeistFixture {
protected:
    void SetUp() override {
        for (const runtime::Class* c : {&ClickableComponent::staticClass(), &hc::CarComponent::staticClass()})
            Component::registerComponentType(*c);
        HeistFixture::SetUp();
        define("UICarFull", definitionOf({&TransformComponent::staticClass()}));
        // The buttons need a clickable component because click() takes the callback from it; the
        // message for a full car only needs a place.
        define("unloadButton", definitionOf({&TransformComponent::staticClass(), &ClickableComponent::staticClass()}));
        define("getawayButton", definitionOf({&TransformComponent::staticClass(), &ClickableComponent::staticClass()}));
    }
    std::vector<ecs::core::System*> systems() override {
        auto list = HeistFixture::systems();
        list.push_back(vehicles.get());
        return list;
    }
    // Builds a car with everything the vehicle system switches. It belongs to the civilians at
    // first, so that its change to the goons' team shows.
    Ref<Entity> car(Fields fields = {}, int maxSize = 8) {
        auto e = placed({10, 10});
        e->add(Component::create<TeamComponent>(record({{"name", Value("civilians")}})));
        e->add(Component::create<FieldOfViewComponent>());
        auto c = Component::create<hc::CarComponent>(record(fields));
        c->unloadButtonDefinition = Value("unloadButton");
        c->getawayButtonDefinition = Value("getawayButton");
        e->add(c);
        // The seats are inventory places: a maxSize of 1 makes a car that one crew member fills.
        e->add(Component::create<hc::InventoryComponent>(record({{"maxSize", Value(maxSize)}})));
        auto light = placed({10, 11});
        // This child is the one expected to leave the world when the car goes dark and to come
        // back when it is powered.
        light->tag = "powered";
        light->name = "headlights";
        e->addChild(light.get());
        engine->addEntity(e.get());
        return e;
    }
    Ref<Entity> goon(Vec2 at) {
        auto e = carrier(at);
        // A crew member is an item as well, because riding in a car means lying in its inventory.
        // The type "character" sets him apart from loot.
        e->add(Component::create<hc::ItemComponent>(record({{"type", Value("character")}, {"name", Value("goon")}})));
        e->add(Component::create<hc::CharacterInfoComponent>());
        return e;
    }
    static hc::CarComponent& carOf(const Ref<Entity>& e) { return *e->get<hc::CarComponent>(); }
    // Runs the step once and returns whether it finished. False is the usual result for someone
    // who did get in, and true the result at a full car, so tests look at the inventory or at
    // whether the member is alive.
    bool getIn(const Ref<Entity>& member, const Ref<Entity>& vehicle) {
        planStep(member, "getInVehicle", Value(record({{"vehicleEntity", Value(vehicle)}})));
        return runHead(member);
    }
    static void click(const Ref<Entity>& button) {
        Value args[] = {Value(button)};
        // The callback receives the button itself as its only argument. No input system takes
        // part, so the button must already exist.
        runtime::callSafely(button->get<ClickableComponent>()->callback, args, "click");
    }

    Ref<hs::VehicleSystem> vehicles = runtime::make<hs::VehicleSystem>();
};

TEST_F(Car, AnEmptyCarGoesDarkAndTheFirstCrewMemberInLightsItUp) {
    // With requiresAllGoons the getaway button waits until no crew member is left outside.
    auto getaway = car({{"requiresAllGoons", Value(true)}});
    // Taken before the first update, while the light is still among the car's children. The same
    // entity must return later, not a new one.
    Entity* light = getaway->children().front().get();
    vehicles->update(0.1);
    EXPECT_FALSE(carOf(getaway).powered);
    EXPECT_FALSE(light->alive);
    EXPECT_FALSE(carOf(getaway).unloadButton);
    EXPECT_FALSE(getaway->get<FieldOfViewComponent>()->enabled());
    auto first = goon({9, 10});
    auto second = goon({12, 10});
    int entered = 0;
    // The signal binds a member function to an object, so a small struct carries the pointer to
    // the count.
    struct Counter {
        int* n;
        void on(Entity*) { ++*n; }
    } counter{&entered};
    vehicles->enteredCar->add<&Counter::on>(&counter);
    EXPECT_FALSE(getIn(first, getaway)) << "the step reports not done";
    EXPECT_FALSE(first->alive);
    EXPECT_TRUE(inv(getaway).hasItem(first.get()));
    EXPECT_EQ(entered, 1);
    // The member is already in the car's inventory; the lights, the team and the unload button are
    // checked after this update.
    vehicles->update(0.1);
    EXPECT_EQ(getaway->get<TeamComponent>()->name, "goons");
    EXPECT_TRUE(light->alive);
    EXPECT_EQ(light->parent(), getaway.get());
    EXPECT_TRUE(carOf(getaway).unloadButton);
    EXPECT_FALSE(carOf(getaway).getawayButton) << "a crew member is still outside";
    EXPECT_TRUE(getaway->get<FieldOfViewComponent>()->enabled());
    getIn(second, getaway);
    vehicles->update(0.1);
    EXPECT_TRUE(carOf(getaway).getawayButton);
}

TEST_F(Car, AFullCarShowsItsMessageAndTheStepEnds) {
    auto getaway = car({}, 1);
    auto first = goon({9, 10});
    auto second = goon({11, 10});
    // The first member takes the only place, so the second finds the car full.
    getIn(first, getaway);
    EXPECT_TRUE(getIn(second, getaway)) << "a full car's step ends as done";
    EXPECT_TRUE(second->alive);
    ASSERT_TRUE(vehicles->carFull);
    Entity* message = vehicles->carFull.get();
    EXPECT_TRUE(message->alive);
    // Taking the message out of the world lets the next refusal show whether it is brought back or
    // made anew.
    engine->removeEntity(message);
    getIn(second, getaway);
    EXPECT_EQ(vehicles->carFull.get(), message) << "reused";
    EXPECT_TRUE(message->alive);
}

TEST_F(Car, UnloadPutsTheCrewBackWhereItStoodAndTheGetawayCallsTheHud) {
    auto hudRef = Ref<CountingHud>(runtime::make<CountingHud>());
    engine->addSystem(hudRef.get(), 15, &game);
    // requiresAllGoons is not set here, so later one member inside is enough for the getaway
    // button while the other stands outside.
    auto getaway = car();
    auto first = goon({9, 10});
    auto second = goon({10, 13});
    auto cash = item({{"type", Value("loot")}, {"name", Value("cash")}, {"amount", Value(100)}});
    getIn(first, getaway);
    getIn(second, getaway);
    // The cash goes straight into the inventory, past the getting-in step, to put something in the
    // car that is not a character.
    inv(getaway).addItem(cash.get());
    // This update makes the unload button; without it there would be nothing to click below.
    vehicles->update(0.1);
    int unloaded = 0;
    struct Counter {
        int* n;
        void on() { ++*n; }
    } counter{&unloaded};
    // This signal passes no argument, unlike enteredCar, which names the entity that got in.
    vehicles->carUnloaded->add<&Counter::on>(&counter);
    runtime::trace::Capture trace;
    click(carOf(getaway).unloadButton);
    // The signal fires within the click itself, before any further update.
    EXPECT_EQ(unloaded, 1);
    vehicles->update(0.1);
    EXPECT_TRUE(first->alive);
    EXPECT_TRUE(second->alive);
    // The members started at (9, 10) and (10, 13), neither of them the car's own position, so
    // these coordinates show that the places were remembered.
    EXPECT_NEAR(tf(first).get_position().x, 9, 1e-9);
    EXPECT_NEAR(tf(second).get_position().y, 13, 1e-9);
    EXPECT_TRUE(inv(getaway).hasItem(cash.get()));
    EXPECT_TRUE(trace.contains("not a character: cash, will not unload.")) << trace.text();
    EXPECT_TRUE(carOf(getaway).powered) << "only an empty car switches off";

    getIn(first, getaway);
    vehicles->update(0.1);
    ASSERT_TRUE(carOf(getaway).getawayButton);
    click(carOf(getaway).getawayButton);
    EXPECT_EQ(hudRef->getaways, 0) << "called in the car's next update";
    vehicles->update(0.1);
    EXPECT_EQ(hudRef->getaways, 1);
    // The HUD belongs to this test alone, so it leaves the engine before the fixture is torn down.
    engine->removeSystem(hudRef.get());
}

// Every level has a planner and inventories: a car system without either is a scene left
// incomplete, and it stops as it starts, naming both.
TEST_F(Car, WithoutAPlannerOrInventoriesTheCarsStopNamingBoth) {
    // A separate engine, since the fixture's own already holds the planner and the inventories.
    auto bare = runtime::make<ecs::core::Engine>();
    auto system = runtime::make<hs::VehicleSystem>();
    bare->addSystem(system.get(), 6, &game);
    // A death test runs its statement in a child process, so the system here is still not started
    // and can be tried again below with a planner present.
    EXPECT_DEATH(system->init(), "a required system is not in the engine: .*AISystem, which .*VehicleSystem cannot work without");
    auto planner = runtime::make<ai::AISystem>();
    bare->addSystem(planner.get(), 5, &game);
    EXPECT_DEATH(system->init(), "a required system is not in the engine: .*InventorySystem, which .*VehicleSystem cannot work without");
    bare->removeAllSystems();
}

// A character without a team must not hold up the getaway. He stands outside in an engine of his
// own making, with one proper crew member in the car, so the button appears only if he is not
// counted.
TEST_F(Car, TeamlessEntitiesAreNoCrew) {
    auto bare = runtime::make<ecs::core::Engine>();
    auto system = runtime::make<hs::VehicleSystem>();
    auto planner = runtime::make<ai::AISystem>();
    auto carried = runtime::make<hs::InventorySystem>();
    auto world = runtime::make<tarnwick::engine::physics::PhysicsSystem>(128.0);
    bare->addSystem(planner.get(), 5, &game);
    bare->addSystem(world.get(), 10, &game);
    bare->addSystem(carried.get(), 6, &game);
    bare->addSystem(system.get(), 6, &game);
    planner->init();
    world->init();
    carried->init();
    // Last in line, because the vehicle system stops at its start unless a planner and an
    // inventory system are in the engine.
    system->init();
    EXPECT_TRUE(system->charNodeList);
    auto getaway = placed({0, 0});
    getaway->add(Component::create<hc::CarComponent>(record({{"requiresAllGoons", Value(true)}})));
    getaway->add(Component::create<hc::InventoryComponent>());
    getaway->get<hc::CarComponent>()->getawayButtonDefinition = Value("getawayButton");
    bare->addEntity(getaway.get());
    auto teamless = goon({1, 0});
    // goon() has already put him into the fixture's engine. He loses his team there and is taken
    // out before he joins the other one.
    teamless->remove<TeamComponent>();
    engine->removeEntity(teamless.get());
    bare->addEntity(teamless.get());
    auto inside = goon({2, 0});
    engine->removeEntity(inside.get());
    // Placed in the inventory directly, so the car is occupied without a plan step having been
    // run.
    inv(getaway).addItem(inside.get());
    system->update(0.1);
    EXPECT_TRUE(getaway->get<hc::CarComponent>()->getawayButton) << "the teamless character is not crew outside";
    // The entities go first, while the systems are still there to see them leave.
    bare->removeAllEntities();
    bare->removeAllSystems();
}

}  // namespace
}  // namespace heist_test
