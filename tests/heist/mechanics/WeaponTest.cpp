// The weapon rules: the plan scan, closing in, aiming and the two timers, reach, the weapon
// entity, target picking, and the shot (spread, shells, ammunition, melee, animations).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "HeistFixture.h"
#include "engine/game/SightComponents.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/navigation/NavigationNodes.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/steering/SeekBehavior.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/components/WeaponComponent.h"
#include "heist/mechanics/UseWeaponOnTargetAINode.h"
#include "heist/mechanics/WeaponSystem.h"
#include "heist/scenes/PathSkipping.h"
#include "runtime/Random.h"

namespace heist_test {
namespace {

using tarnwick::engine::game::FieldOfViewComponent;
using tarnwick::engine::physics::ColliderComponent;
using tarnwick::engine::physics::RigidBodyComponent;
using tarnwick::engine::steering::SteeringComponent;
namespace nav = tarnwick::engine::navigation;

// Fixture that runs a WeaponSystem beside the systems of HeistFixture. A test builds characters
// with shooter() and target(), writes the sighting, the target and the plan step by hand with
// sees(), aimAt() and attack(), then calls weapons->update() or fireWeapon() itself. The outcome
// is read from the weapon's timers, from what is left of the plan, and from the entities that
// appeared in the engine.
class Weapons : public HeistFixture {
protected:
    // The component types and the physics layers are put in place before the base SetUp, so that
    // whatever it builds already finds them.
    void SetUp() override {
        for (const runtime::Class* c : {&hc::WeaponComponent::staticClass(), &FieldOfViewComponent::staticClass(),
                                        &TeamComponent::staticClass(), &RigidBodyComponent::staticClass()})
            Component::registerComponentType(*c);
        game.layers = test_support::physicsLayers({{0, "world"}});
        HeistFixture::SetUp();
        // Spread and animation choice draw random numbers; a fixed seed gives the statistical
        // checks the same sample in each run.
        runtime::setRandomSeed(35);
    }
    // The list holds plain pointers; the fixture's own reference keeps the weapon system alive,
    // also after a test has removed it from the engine.
    std::vector<ecs::core::System*> systems() override {
        auto list = HeistFixture::systems();
        list.push_back(weapons.get());
        return list;
    }
    virtual Ref<hs::WeaponSystem> makeWeapons() { return runtime::make<hs::WeaponSystem>(); }

    // A weapon entity of the fields, in the engine, facing as the shooter will.
    Ref<Entity> weaponEntity(Fields fields, Vec2 at) {
        auto w = placed(at);
        w->add(Component::create<hc::WeaponComponent>(record(fields)));
        engine->addEntity(w.get());
        return w;
    }
    // An armed character: transform, AI with a plan, inventory, sight and steering, holding an
    // equipped item of `type` whose equipped entity is a weapon of the fields.
    Ref<Entity> shooter(Vec2 at, Fields weapon = {{"maxRange", Value(5.0)}}, const std::string& type = "weapon") {
        // The character is on the team "cops" while target() defaults to "goons", so the two are
        // on different sides unless a test says otherwise. Passing empty weapon fields equips the
        // item with no entity behind it.
        auto e = carrier(at, {}, "cops");
        e->add(Component::create<FieldOfViewComponent>());
        e->add(SteeringComponent::create(Value(record({}))).get());
        arm(e, type, weapon.size() ? weaponEntity(weapon, at) : nullptr);
        return e;
    }
    // The item has to be in the inventory before it can be equipped, and equippedEntity is written
    // last, so that the entity supplied by the test is the one the item ends up with. A "weapon"
    // goes to the left hand and any other type to the right, which lets one character carry both
    // kinds at once.
    void arm(const Ref<Entity>& e, const std::string& type, const Ref<Entity>& weaponEntity) {
        auto held = item({{"type", Value(type)}, {"equippable", Value(true)}});
        inv(e).addItem(held.get());
        held->get<hc::ItemComponent>()->equipSlot = type == "weapon" ? hc::EquipmentSlot::leftHand : hc::EquipmentSlot::rightHand;
        inv(e).equip(held.get());
        held->get<hc::ItemComponent>()->equippedEntity = weaponEntity;
    }
    // Goes through the system's own lookup, so it may be called only for a character whose
    // equipped weapon that lookup finds; otherwise it dereferences null.
    hc::WeaponComponent& gun(const Ref<Entity>& shooter) {
        return *weapons->getWeaponEntity(&inv(shooter))->get<hc::WeaponComponent>();
    }
    Ref<Entity> target(Vec2 at, const std::string& team = "goons") {
        auto e = character(at, {}, team);
        return e;
    }
    // Writes the sighting record directly, keyed by entity id, without any field of view being
    // computed. The relayed flag marks a sighting that target picking must pass over.
    static void sees(const Ref<Entity>& who, const Ref<Entity>& seen, bool relayed = false) {
        who->get<FieldOfViewComponent>()->visibleEntities.insert(seen->id, {seen, relayed});
    }
    static void aimAt(const Ref<Entity>& who, const Ref<Entity>& at) { who->get<AIComponent>()->targetEntity = at; }
    ai::AINode* attack(const Ref<Entity>& e) { return planStep(e, "useWeaponOnTarget"); }
    // An entity definition: transform, the components given, and a dynamic disc body.
    static Value projectileDefinition(std::initializer_list<const runtime::Class*> extra = {}) {
        std::vector<Value> entries;
        entries.emplace_back(record({{"c", Value(runtime::ClassValue::of(TransformComponent::staticClass()))}}));
        for (const runtime::Class* c : extra) entries.emplace_back(record({{"c", Value(runtime::ClassValue::of(*c))}}));
        return Value(record({{"components", Value(runtime::newArray(std::move(entries)))}}));
    }
    // The entities in the engine that carry a DamageComponent (the projectiles).
    std::vector<Entity*> projectiles() {
        std::vector<Entity*> out;
        // The engine chains its entities through next, so the whole list is walked;
        // DamageComponent is the only mark used, and a projectile definition without it would not
        // be counted.
        for (Entity* e = engine->entities().head; e; e = e->next)
            if (e->has<DamageComponent>()) out.push_back(e);
        return out;
    }
    int count(const char* name) {
        int n = 0;
        // The name may be absent, so it is tested before it is compared; each match adds one and
        // an unnamed entity adds nothing.
        for (Entity* e = engine->entities().head; e; e = e->next) n += e->name && *e->name == name;
        return n;
    }
    // Giving the definition a name is what lets count() find the spawned effects and shells again.
    static Value named(const char* name, std::initializer_list<const runtime::Class*> extra = {}) {
        Value d = projectileDefinition(extra);
        d.as<runtime::Record>()->set("name", Value(name));
        return d;
    }

    // Created with the fixture object, so it already exists when SetUp runs and systems() asks for
    // it.
    Ref<hs::WeaponSystem> weapons = makeWeapons();
};

// --- The plan scan ---------------------------------------------------------------------------

TEST_F(Weapons, ThePlanScanFindsTheWeaponStepFirstOrBehindSkippableStepsOnly) {
    // stepsLeft counts the weapon step itself plus whatever stayed in front of it: 1 means that
    // the steps in front were dropped.
    struct Case {
        const char* what;
        std::function<void(Weapons&, const Ref<Entity>&)> before;  // steps put in front
        bool fires;
        std::size_t stepsLeft;
    };
    // Builds a function that pushes n bare AINodes, a kind of step the default list lets the scan
    // pass.
    auto plain = [](int n) {
        return [n](Weapons& t, const Ref<Entity>& e) {
            for (int i = 0; i < n; ++i) t.plan(e).push(runtime::make<ai::AINode>());
        };
    };
    // The scan looks at the first 50 steps. With 49 in front the weapon step is at index 49, is
    // found, and the 49 are dropped, leaving 1. With 50 in front it is at index 50 and out of
    // sight, and nothing is dropped: 50 + 1 = 51. A blocking step likewise leaves the plan as it
    // was, here the special action and the weapon step, 2 in all.
    const std::vector<Case> cases = {
        {"first", plain(0), true, 1},
        {"behind two skippable steps, which are dropped", plain(2), true, 1},
        {"behind a turn and a follow step", [](Weapons& t, const Ref<Entity>& e) {
             t.plan(e).push(runtime::make<nav::TurnInPlaceAINode>());
             t.plan(e).push(runtime::make<nav::FollowTargetAINode>());
         }, true, 1},
        {"behind a special action", [](Weapons& t, const Ref<Entity>& e) {
             t.plan(e).push(runtime::make<hs::SpecialActionAINode>("steal", 1.0));
         }, false, 2},
        {"behind 49 skippable steps", plain(49), true, 1},
        {"behind 50 skippable steps: not found", plain(50), false, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto cop = shooter({0, 0});
        auto crook = target({0, -2});
        sees(cop, crook);
        aimAt(cop, crook);
        c.before(*this, cop);
        // Added after the case's own steps, so the weapon step is the last of the plan.
        attack(cop);
        weapons->update(1.0 / 60);
        // The cool-down starts at zero and a shot sets it, so a positive value after one update
        // means the weapon was fired.
        EXPECT_EQ(gun(cop).cooldownLeft > 0, c.fires);
        EXPECT_EQ(plan(cop).steps.size(), c.stepsLeft);
        // Both characters leave the engine, so the next case starts with a single pair at the same
        // places.
        engine->removeEntity(cop.get());
        engine->removeEntity(crook.get());
    }
}

TEST_F(Weapons, TheLevelsFilterPassesDoorAndHotspotStepsButNotASpecialAction) {
    EXPECT_TRUE(vesker::scenes::allowAttackSkipping(runtime::make<nav::HotspotAINode>().get()));
    EXPECT_TRUE(vesker::scenes::allowAttackSkipping(runtime::make<nav::FollowTargetAINode>().get()));
    EXPECT_FALSE(vesker::scenes::allowAttackSkipping(runtime::make<hs::SpecialActionAINode>("x", 1.0).get()));
    EXPECT_FALSE(vesker::scenes::allowAttackSkipping(runtime::make<nav::GotoCoordinatesAINode>().get()));
    // Installed in a system, it blocks the attack behind a special action and passes a hotspot.
    auto levels = runtime::make<hs::WeaponSystem>(256, 2065, &vesker::scenes::allowAttackSkipping);
    // The function handed to the constructor takes the place of the default list. The same kind of
    // hotspot step is therefore passed by this system and refused by the fixture's own, which was
    // made without one.
    EXPECT_FALSE(levels->allowSkipping(runtime::make<hs::SpecialActionAINode>("x", 1.0).get()));
    EXPECT_TRUE(levels->allowSkipping(runtime::make<nav::HotspotAINode>().get()));
    EXPECT_FALSE(weapons->allowSkipping(runtime::make<nav::HotspotAINode>().get())) << "not in the default list";
}

// --- Closing in ------------------------------------------------------------------------------

TEST_F(Weapons, OutOfReachTheCharacterSeeksOnAClearLineOrGivesUpWithoutAWay) {
    // The target stands 6 away and the weapon reaches 2, so the character has to close in before
    // anything else can happen.
    auto cop = shooter({0, 0}, {{"maxRange", Value(2.0)}, {"minAimTime", Value(0.5)}});
    auto crook = target({0, -6});
    sees(cop, crook);
    aimAt(cop, crook);
    attack(cop);
    // A value different from minAimTime, so that finding 0.5 after the update proves a restart and
    // not an untouched timer.
    gun(cop).aimTimeLeft = 0.1;
    weapons->update(1.0 / 60);
    auto* seek = cop->get<SteeringComponent>()->getByType<tarnwick::engine::steering::SeekBehavior>();
    ASSERT_TRUE(seek);
    EXPECT_TRUE(seek->enabled) << "nothing blocks the straight line";
    // Seeking does not use up the step: it stays in the plan, and the next update judges the
    // distance again.
    EXPECT_EQ(steps(cop), std::vector<std::string>{"UseWeaponOnTargetAINode"});
    EXPECT_DOUBLE_EQ(gun(cop).aimTimeLeft, 0.5) << "out of reach the aim starts over";

    // A wall across the line and no path follower: no way there, the step goes.
    auto wall = placed({0, -3});
    // A disc of radius 1 at (0, -3) covers y from -4 to -2 on the line from (0, 0) to (0, -6). Its
    // filter fits the numbers given to the system below: 256 is in its collidesWith, and 2065 =
    // 2048 + 16 + 1 contains its group 1.
    wall->add(Component::create<RigidBodyComponent>(record({{"isDynamic", Value(false)}})));
    wall->add(Component::create<ColliderComponent>(record({{"radius", Value(1.0)}, {"collisionGroup", Value(1)},
                                                           {"collidesWith", Value(runtime::newArray({Value(256)}))}})));
    engine->addEntity(wall.get());
    auto levels = runtime::make<hs::WeaponSystem>(256, 2065);
    // The old system goes first, so that only the new one deals with the weapon step and the
    // emptied plan is its doing.
    engine->removeSystem(weapons.get());
    engine->addSystem(levels.get(), 6, &game);
    levels->init();
    levels->update(1.0 / 60);
    EXPECT_TRUE(plan(cop).empty());
}

// --- Aiming and timers -----------------------------------------------------------------------

TEST_F(Weapons, AimingWaitsForTheAngleAndBothTimersAndNothingMovesAtFrameTimeZero) {
    // Facing away (rotation π: the target straight behind); a 10° cone.
    auto cop = shooter({0, 0}, {{"maxRange", Value(5.0)}, {"maxAngle", Value(10.0)}, {"minAimTime", Value(0.1)},
                                {"interval", Value(0.5)}});
    auto crook = target(ahead(cop, 2));
    // The target was placed 2 ahead of the original heading; turning the character by half a
    // circle afterwards puts it straight behind, far outside the 10° limit.
    tf(cop).set_localRotation(std::numbers::pi);
    sees(cop, crook);
    aimAt(cop, crook);
    attack(cop);
    // Set by hand to the full aim time, so that the sums below start from a known value.
    gun(cop).aimTimeLeft = 0.1;
    weapons->update(0);
    EXPECT_DOUBLE_EQ(gun(cop).aimTimeLeft, 0.1) << "paused: nothing changes";
    weapons->update(0.05);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 0) << "not turned far enough";
    // The aim time also runs while the character faces the wrong way: 0.1 - 0.05 in the update
    // before and - 0.05 in the next one reach 0, so the shot falls in the first update in which
    // the angle fits as well.
    tf(cop).set_localRotation(0);
    weapons->update(0.05);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 0.5) << "fired once the aim time ran out";
    // A shot starts both timers again, the cool-down at interval and the aim at minAimTime.
    EXPECT_DOUBLE_EQ(gun(cop).aimTimeLeft, 0.1);
    weapons->update(0.2);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 0.3) << "the cool-down holds the next shot";
    // 0.5 - 0.2 left 0.3, and 0.3 - 0.3 is 0; a timer that has just reached zero no longer holds
    // the shot. The aim time of 0.1 had already run out in the update before.
    weapons->update(0.3);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 0.5) << "both timers ran out in this update: fired again";

    // No angle limit: fires while facing away.
    auto other = shooter({4, 0}, {{"maxRange", Value(5.0)}});
    tf(other).set_localRotation(std::numbers::pi);
    sees(other, crook);
    aimAt(other, crook);
    attack(other);
    // Without maxAngle the limit is stored as -1, which means that the angle is not tested at all.
    EXPECT_DOUBLE_EQ(gun(other).radMaxAngle, -1);
    // No minAimTime was given either, so the first update fires, and the cool-down then shows the
    // default interval of 1.
    weapons->update(0.01);
    EXPECT_DOUBLE_EQ(gun(other).cooldownLeft, 1.0);
}

// The target is set and the step is planned, but no sighting is recorded. The attack step is then
// removed from the plan, so the character does not wait for a target it cannot see.
TEST_F(Weapons, AnUnseenOrDeadTargetOrNoWeaponEndsTheAttack) {
    auto cop = shooter({0, 0});
    auto crook = target({0, -2});
    aimAt(cop, crook);
    attack(cop);
    weapons->update(0.01);
    EXPECT_TRUE(plan(cop).empty()) << "unseen";
    EXPECT_FALSE(weapons->canEngageTarget(Value(), cop.get()));
    // Without the component there is no list of sightings to search; the question must still be
    // answered with false.
    cop->remove<FieldOfViewComponent>();
    EXPECT_FALSE(weapons->canEngageTarget(Value(), cop.get())) << "no sight: false";
}

TEST_F(Weapons, TheRangeEventIsRaisedOnEverySecondUpdate) {
    // No attack step is planned here: the range check depends on the target and the sighting, not
    // on the plan.
    auto cop = shooter({0, 0});
    auto crook = target({0, -2});
    sees(cop, crook);
    aimAt(cop, crook);
    (void)events({}, {});
    std::vector<bool> flags;
    for (int i = 0; i < 4; ++i) {
        weapons->update(0.01);
        flags.push_back(cop->get<FieldOfViewComponent>()->targetWithinWeaponRange);
    }
    // The check runs in the first and third update; in the updates between, the flag is down
    // again. A reader of the flag must therefore not take a single false as the target having left
    // the range.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false}));
    // The event is not limited to the moment of entering the range: it comes again with each check
    // that finds the target in reach, hence two equal entries for four updates.
    EXPECT_EQ(events({cop, crook}, {"cop", "crook"}),
              (std::vector<std::string>{"targetBecameWithinWeaponRange cop crook", "targetBecameWithinWeaponRange cop crook"}));
}

// --- Reach -----------------------------------------------------------------------------------

TEST_F(Weapons, ReachIsStrictAtTheCentreAndReachesIntoALargeBody) {
    // The crate has only a transform and is not in the engine, so nothing but the distance to its
    // centre can decide: 5 < 5 fails and 5 < 5.0001 holds.
    auto crate = placed({0, -5});
    EXPECT_FALSE(weapons->closeEnough({0, 0}, crate.get(), 5.0)) << "exactly maxRange: not in reach";
    EXPECT_TRUE(weapons->closeEnough({0, 0}, crate.get(), 5.0001));
    auto car = placed({0, -5});
    // The car is 4 by 4 around (0, -5) and so covers y from -7 to -3. Its centre is 5 away and
    // fails the distance rule for both reaches below. The point 3.5 along the line, (0, -3.5),
    // lies inside the body, while (0, -2.5) falls short of it.
    car->add(Component::create<RigidBodyComponent>(record({{"isDynamic", Value(false)}})));
    car->add(Component::create<ColliderComponent>(record({{"width", Value(4.0)}, {"height", Value(4.0)},
                                                          {"collisionGroup", Value(16)},
                                                          {"collidesWith", Value(runtime::newArray({Value(4)}))}})));
    // The body has to be in the engine before the point test can find it in the physics space.
    engine->addEntity(car.get());
    EXPECT_TRUE(weapons->closeEnough({0, 0}, car.get(), 3.5)) << "the reach point lies inside the car";
    EXPECT_FALSE(weapons->closeEnough({0, 0}, car.get(), 2.5));
}

TEST_F(Weapons, TheWeaponEntityComesFromTheFirstEquippedTypeOnly) {
    auto cop = shooter({0, 0});
    EXPECT_TRUE(weapons->getWeaponEntity(&inv(cop)));
    auto unarmed = carrier({2, 0});
    // An equipped "weapon" item ends the search even when its entity has no WeaponComponent; the
    // lookup does not go on to the melee item, although that one would do.
    arm(unarmed, "weapon", placed({2, 0}));  // no WeaponComponent
    arm(unarmed, "melee", weaponEntity({{"damage", Value(5.0)}}, {2, 0}));
    EXPECT_EQ(weapons->getWeaponEntity(&inv(unarmed)), nullptr) << "the weapon item hides the melee one";
    auto brawler = carrier({4, 0});
    // The same kind of melee weapon is found once no "weapon" item stands before it.
    arm(brawler, "melee", weaponEntity({{"damage", Value(5.0)}}, {4, 0}));
    EXPECT_TRUE(weapons->getWeaponEntity(&inv(brawler)));
    EXPECT_EQ(weapons->getWeaponEntity(nullptr), nullptr);
}

// --- Target picking --------------------------------------------------------------------------

TEST_F(Weapons, PickingTakesTheNearestVisibleThatPassesTheFiltersLaterOnTies) {
    // Distances from the cop: civilian 0.2, teamless 0.3, relayed and body 0.5, near 1, tieA and
    // tieB 2. For the goons the relayed one and the body would both win on distance, so choosing
    // near shows that they are skipped.
    auto cop = shooter({0, 0});
    auto near = target({0, -1});
    auto tieA = target({0, -2});
    auto tieB = target({2, 0});
    auto relayed = target({0, -0.5});
    auto body = target({0.5, 0});
    body->add(Component::create<BodyComponent>());
    auto civilian = target({0, -0.2}, "civilians");
    auto teamless = target({0, -0.3}, "");
    // The order of insertion matters for the tie further down: tieA is recorded before tieB.
    for (const auto& e : {near, tieA, tieB, body, civilian, teamless}) sees(cop, e);
    sees(cop, relayed, true);
    struct Case {
        const char* what;
        Value params;
        Entity* chosen;
    };
    auto list = [](const char* name) { return Value(runtime::newArray({Value(name)})); };
    const std::vector<Case> cases = {
        {"of the goons, the nearest (relayed and bodies skipped)", Value(record({{"belongsToTeam", Value("goons")}})),
         near.get()},
        {"not a goon: the teamless entity is accepted", Value(record({{"doesNotBelongToTeam", Value("goons")}})),
         civilian.get()},
        {"with a team component only", Value(record({{"hasComponents", list("TeamComponent")}})), civilian.get()},
        {"an unknown required name removes the requirement", Value(record({{"hasComponents", list("NoSuchComponent")}})),
         civilian.get()},
        {"no params: no filters", Value(), civilian.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old target and any steps left over are cleared, so that the pick starts from nothing
        // and runHead runs the step just added.
        aimAt(cop, nullptr);
        plan(cop).steps.clear();
        planStep(cop, "pickTargetFromVisible", c.params);
        EXPECT_TRUE(runHead(cop));
        EXPECT_EQ(cop->get<AIComponent>()->targetEntity.get(), c.chosen);
    }
    // Ties: the later record wins; an unchanged target raises nothing.
    for (const auto& e : {near, civilian, teamless}) cop->get<FieldOfViewComponent>()->visibleEntities.erase(e->id);
    aimAt(cop, nullptr);
    (void)events({}, {});
    // With near, civilian and teamless taken out of the sightings, the two at distance 2 are the
    // closest goons that count; an equal distance replaces the earlier choice, so tieB wins over
    // tieA.
    planStep(cop, "pickTargetFromVisible", Value(record({{"belongsToTeam", Value("goons")}})));
    runHead(cop);
    EXPECT_EQ(cop->get<AIComponent>()->targetEntity.get(), tieB.get());
    // The second pick arrives at the same target, which is why only one gotTarget is expected for
    // the two runs.
    planStep(cop, "pickTargetFromVisible", Value(record({{"belongsToTeam", Value("goons")}})));
    runHead(cop);
    EXPECT_EQ(events({cop, tieB}, {"cop", "tieB"}), std::vector<std::string>{"gotTarget cop tieB"});
}

// --- Firing ----------------------------------------------------------------------------------

TEST_F(Weapons, ProjectilesSpreadWithinTheConeAndShellsFollowTheCount) {
    Value projectile = projectileDefinition({&DamageComponent::staticClass()});
    // randomAngle is the full width of the cone, so 10° means 5° to either side, which is π/36.
    // The interval of 0 keeps the cool-down at zero between the shots of the loop.
    auto cop = shooter({0, 0}, {{"maxRange", Value(5.0)}, {"randomAngle", Value(10.0)}, {"projectilesPerShot", Value(3)},
                                {"projectile", projectile}, {"effect", named("muzzle")}, {"ejectedShell", named("shell")},
                                {"interval", Value(0.0)}});
    Entity* w = weapons->getWeaponEntity(&inv(cop));
    auto& g = gun(cop);
    for (int shot = 0; shot < 20; ++shot) weapons->fireWeapon(w, cop.get(), &g, &inv(cop), cop->get<AIComponent>(), nullptr, nullptr);
    const auto flying = projectiles();
    // 20 shots of 3 projectiles each.
    ASSERT_EQ(flying.size(), 60u);
    for (Entity* p : flying) {
        const double r = p->get<TransformComponent>()->get_rotation();
        // The lower bound may be hit and the upper one may not, as with a random number from 0 up
        // to but not including 1.
        EXPECT_GE(r, -std::numbers::pi / 36);
        EXPECT_LT(r, std::numbers::pi / 36);
        // The dealer is the character and not the weapon entity, so damage is credited to whoever
        // fired.
        EXPECT_EQ(p->get<DamageComponent>()->dealer.get(), cop.get());
    }
    // The effect is spawned once for each projectile and not once for each shot, which would give
    // 20. The shells do the same as long as ejectedShellsPerShot is not set.
    EXPECT_EQ(count("muzzle"), 60);
    EXPECT_EQ(count("shell"), 60);
    EXPECT_DOUBLE_EQ(g.randomAngle, 10.0) << "the weapon keeps its width";

    // With a count of its own the shell no longer follows the projectiles: this shot adds 3
    // projectiles, 63 in all, but one shell, 61.
    g.ejectedShellsPerShot = 1;
    weapons->fireWeapon(w, cop.get(), &g, &inv(cop), nullptr, nullptr, nullptr);
    EXPECT_EQ(count("shell"), 61);
    // Zero is taken literally and not replaced by a default of one, so the total stays at 63.
    g.projectilesPerShot = 0;
    weapons->fireWeapon(w, cop.get(), &g, &inv(cop), nullptr, nullptr, nullptr);
    EXPECT_EQ(projectiles().size(), 63u) << "no projectile";
}

TEST_F(Weapons, AccuracyNarrowsEachShotWithoutNarrowingTheWeapon) {
    auto cop = shooter({0, 0}, {{"randomAngle", Value(40.0)}, {"minRandomAngle", Value(0.0)}, {"interval", Value(0.0)},
                                {"projectile", projectileDefinition({&DamageComponent::staticClass()})}});
    Entity* w = weapons->getWeaponEntity(&inv(cop));
    auto info = Component::create<hc::CharacterInfoComponent>();
    info->accuracy = 0.75;  // a quarter of the width: 10°
    // The accuracy is read from the weapon entity, so the component is added there and not to the
    // cop.
    w->add(info);
    for (int shot = 0; shot < 30; ++shot) weapons->fireWeapon(w, cop.get(), &gun(cop), &inv(cop), nullptr, nullptr, nullptr);
    // 40° × (1 - 0.75) = 10°, or 5° to either side; the tiny margin absorbs rounding. If the
    // narrowed width were written back, the next shots would start from 10° and shrink to 2.5°,
    // and the last check would fail.
    for (Entity* p : projectiles()) EXPECT_LT(std::abs(p->get<TransformComponent>()->get_rotation()), std::numbers::pi / 36 + 1e-12);
    EXPECT_DOUBLE_EQ(gun(cop).randomAngle, 40.0);
}

TEST_F(Weapons, AmmunitionComesFromTheSmallestStackAndAnEmptyGunShowsItsEffect) {
    auto cop = shooter({0, 0}, {{"projectile", projectileDefinition({&DamageComponent::staticClass()})},
                                {"ammoType", Value("bullets")}, {"outOfAmmoEffect", named("click")}});
    // The larger stack is added first, so taking from the stack of two shows that the size decides
    // and not the order.
    auto five = item({{"type", Value("bullets")}, {"amount", Value(5)}});
    auto two = item({{"type", Value("bullets")}, {"amount", Value(2)}});
    inv(cop).addItem(five.get());
    inv(cop).addItem(two.get());
    struct Counter {
        int n = 0;
        void onChanged(hc::InventoryComponent*) { ++n; }
    } counter;
    inv(cop).changed.add<&Counter::onChanged>(&counter);
    // A reference to the counter, so that each later check reads the current number.
    const int& changed = counter.n;
    Entity* w = weapons->getWeaponEntity(&inv(cop));
    auto shoot = [&] {
        // Cleared before each attempt, so the cool-down found at the end was set by that last
        // attempt itself.
        gun(cop).cooldownLeft = 0;
        weapons->fireWeapon(w, cop.get(), &gun(cop), &inv(cop), nullptr, nullptr, nullptr);
    };
    shoot();
    EXPECT_EQ(two->get<hc::ItemComponent>()->amount, 1);
    EXPECT_EQ(changed, 1);
    // The second shot takes the last bullet of the stack, which removes the item. The inventory
    // signals the removal and the shot signals once more, so the count goes from 1 to 3.
    shoot();
    EXPECT_FALSE(inv(cop).hasItem(two.get()));
    EXPECT_EQ(changed, 3) << "removal and the shot's own signal";
    // Five more shots empty the other stack: 2 + 5 = 7 projectiles, and up to here no empty click.
    for (int i = 0; i < 5; ++i) shoot();
    EXPECT_EQ(projectiles().size(), 7u);
    EXPECT_EQ(count("click"), 0);
    // The eighth attempt finds no bullets: it spawns the out-of-ammo effect in place of a
    // projectile and still starts the cool-down, so an empty weapon clicks once per interval and
    // not in each update.
    shoot();
    EXPECT_EQ(projectiles().size(), 7u);
    EXPECT_EQ(count("click"), 1);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 1.0) << "a failed attempt costs the interval";
}

TEST_F(Weapons, AMeleeHitGoesThroughTheDamageRulesAndTellsTheTarget) {
    // An ammoType is set and the cop carries no bullets, yet the blow must land: a weapon without
    // a projectile does not ask for ammunition.
    auto cop = shooter({0, 0}, {{"damage", Value(30.0)}, {"damageType", Value("blunt")}, {"ammoType", Value("bullets")},
                                {"maxRange", Value(1.0)}},
                       "melee");
    auto crook = target({0, -0.5});
    sees(cop, crook);
    aimAt(cop, crook);
    attack(cop);
    (void)events({}, {});
    weapons->update(0.01);
    // The full 30 comes off a health of 100.
    EXPECT_DOUBLE_EQ(hp(crook).currentHealth, 70);
    const auto raised = events({cop, crook}, {"cop", "crook"});
    // The event names the one hit first and the attacker second. Other events may be raised along
    // with it, so the list is searched and not compared whole.
    EXPECT_NE(std::find(raised.begin(), raised.end(), "attack crook cop"), raised.end());
    // Without a target the shot only costs the timers.
    gun(cop).cooldownLeft = 0;
    // With no target passed in there is nothing to damage, but the interval is charged as for a
    // hit.
    weapons->fireWeapon(weapons->getWeaponEntity(&inv(cop)), cop.get(), &gun(cop), &inv(cop), nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(gun(cop).cooldownLeft, 1.0);
}

TEST_F(Weapons, AttackAnimationsArePickedWithHalvesRoundingUp) {
    auto cop = shooter({0, 0}, {{"damage", Value(1.0)}, {"interval", Value(0.0)},
                                {"attackAnimations", Value(runtime::newArray({Value("a"), Value("b"), Value("c")}))}},
                       "melee");
    auto crook = target({0, -0.5});
    aimAt(cop, crook);
    auto priority = Component::create<tarnwick::engine::rendering::AnimationPriorityComponent>();
    cop->add(priority);
    std::map<std::string, int> picks;
    Entity* w = weapons->getWeaponEntity(&inv(cop));
    for (int i = 0; i < 4000; ++i) {
        weapons->fireWeapon(w, cop.get(), &gun(cop), &inv(cop), cop->get<AIComponent>(), nullptr, nullptr);
        ++picks[priority->weaponHandling];
    }
    // The index is a random number times 2, rounded with halves going up. For three names [0, 0.5)
    // gives a, [0.5, 1.5) gives b and [1.5, 2) gives c, so the middle name comes twice as often as
    // either end: 1000, 2000 and 1000 of 4000. The standard deviation is about 30, so the margin
    // of 120 is some four times that.
    EXPECT_NEAR(picks["a"], 1000, 120);
    EXPECT_NEAR(picks["b"], 2000, 120);
    EXPECT_NEAR(picks["c"], 1000, 120);
    gun(cop).attackAnimations = Value(runtime::newArray());
    // A marker value, so that an untouched field can be told from one that was overwritten.
    priority->weaponHandling = "none";
    weapons->fireWeapon(w, cop.get(), &gun(cop), &inv(cop), cop->get<AIComponent>(), nullptr, nullptr);
    EXPECT_EQ(priority->weaponHandling, "none") << "no names: no animation";
}

TEST_F(Weapons, TheSystemLeavesItsEngineCleanly) {
    auto cop = shooter({0, 0});
    engine->removeSystem(weapons.get());
    // Armed and added after the removal, so it would reach the system through any node list still
    // connected to it.
    auto late = shooter({1, 0});  // a node list that still knew the system would call it here
    frame();
    EXPECT_EQ(weapons->weaponList, nullptr);
    // Either the handler is gone or it declines the step; both mean that no plan can start an
    // attack through the removed system.
    EXPECT_FALSE(ai->stepHandler("useWeaponOnTarget") && (*ai->stepHandler("useWeaponOnTarget"))(Value(), cop.get(), nullptr));
}

}  // namespace
}  // namespace heist_test
