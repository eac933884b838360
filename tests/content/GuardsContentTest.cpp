// The level's watchers played against as the player plays: Kiosk Snag's guard walks his round
// behind the locked back door and never through it, and unlocks it with his key when he runs
// out to call the police; the Jewelry Store's guards push the closed back door open on their
// round; in the Central BB Bank a camera that sees a crew member with a drawn pistol calls the
// police through the alarm circuit and the people run for the way out; with the circuit cut at
// the fuse box first, the same walk calls nobody. Then the crew's blows and the guards' ears:
// Kiosk Snag's guard hears the back door's lock picked out of his sight and comes to look; a
// strike from behind knocks him out until he comes to where he fell, or, carried off into the
// shop, to where he was put down; in the Jewelry Store the other guard who sees a knocked-out
// guard's body grows suspicious for good and goes to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ContentGame.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/PauseSystem.h"
#include "engine/game/SightComponents.h"
#include "engine/game/TeamComponent.h"
#include "engine/navigation/HotspotComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/spriter/SpriterComponent.h"
#include "engine/steering/SteeringComponent.h"
#include "heist/components/InventoryComponent.h"
#include "heist/components/SpecialActionComponent.h"
#include "heist/game/SuspicionComponents.h"
#include "heist/mechanics/AlarmSystem.h"
#include "heist/navigation/EntranceComponent.h"
#include "heist/rules/DamageComponents.h"
#include "heist/rules/HealthComponent.h"
#include "heist/ui/VeskerHUDSystem.h"
#include "runtime/Random.h"
#include "runtime/Trace.h"

namespace content_testing::guards {
namespace {

namespace te = tarnwick::engine;
using ecs::core::Entity;
using geom::Vec2;

Vec2 at(Entity* e) { return e->get<te::core::TransformComponent>()->get_position(); }
std::string teamOf(Entity* e) {
    auto* team = e->get<te::game::TeamComponent>();
    return team ? team->name : "";
}

class Guards : public ContentGame {
protected:
    // Every case starts the game's random source afresh, so what the level's people do does not
    // hang on the cases run before it in the same program.
    void SetUp() override {
        ContentGame::SetUp();
        runtime::setRandomSeed(58);
        drawPictures(false);  // no picture is looked at
    }
    ecs::core::Engine& engine() { return *quendrel->engine; }
    vesker::systems::AlarmSystem* alarm() { return engine().getSystem<vesker::systems::AlarmSystem>(); }
    // The characters (they walk) of the team.
    std::vector<Entity*> people(const std::string& team) {
        std::vector<Entity*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (teamOf(e) == team && e->has<te::ai::AIComponent>() && e->has<te::steering::SteeringComponent>())
                out.push_back(e);
        return out;
    }
    std::vector<Entity*> cameras() {
        std::vector<Entity*> out;
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (e->has<te::game::FieldOfViewComponent>() && e->has<vesker::game::EyewitnessComponent>() &&
                !e->has<te::steering::SteeringComponent>())
                out.push_back(e);
        return out;
    }
    Entity* crewWith(const char* type) {
        for (Entity* member : engine().getEntitiesByTag("goon"))
            if (auto* inventory = member->get<vesker::components::InventoryComponent>(); inventory && inventory->hasItemOfType(type))
                return member;
        return nullptr;
    }
    // Kiosk Snag started, its guard and the locked back door between his room and the front.
    struct BackRoom {
        Entity* guard = nullptr;
        Entity* door = nullptr;
        vesker::navigation::EntranceComponent* entrance = nullptr;
    };
    BackRoom startKioskSnag() {
        BackRoom room;
        if (!playLevel("Kiosk Snag")) return room;
        room.guard = engine().getEntityByName("guard");
        room.door = engine().getEntityByName("backDoor");
        room.entrance = room.door ? room.door->get<vesker::navigation::EntranceComponent>() : nullptr;
        return room;
    }
    // The gunner selected, the pistol drawn by its hot key, and sent into the shop's middle,
    // where the shop's camera looks.
    Entity* walkInArmed() {
        Entity* gunner = crewWith("weapon");
        Entity* middle = engine().getEntityByName("frontLight");
        if (!gunner || !middle) return nullptr;
        clickOn(*gunner, false);
        pressKey(SDLK_e);
        clickOn(*middle, false, SDL_BUTTON_RIGHT);
        return gunner;
    }
};

// Kiosk Snag's guard walks the staff-only back room behind the locked back door, and in a
// minute of his round never stands on the front room's side of it.
TEST_F(Guards, KioskSnagsGuardWalksHisRoundBehindTheLockedBackDoorAndNeverThroughIt) {
    runtime::trace::Capture capture;
    const BackRoom room = startKioskSnag();
    Entity* const guard = room.guard;
    Entity* const door = room.door;
    auto* const entrance = room.entrance;
    ASSERT_TRUE(guard && door && entrance) << capture.text();
    ASSERT_TRUE(entrance->locked) << "the back door starts locked";
    const double doorX = at(door).x;
    const Vec2 start = at(guard);
    double walked = 0;
    Vec2 last = start;
    for (int i = 0; i < 60 * 60; ++i) {
        frameAfter(16);
        walked += (at(guard) - last).length();
        last = at(guard);
        ASSERT_GT(at(guard).x, doorX + 0.3) << "the guard through the locked door at frame " << i << ", at "
                                            << at(guard).toString();
    }
    EXPECT_TRUE(entrance->locked);
    EXPECT_GT(walked, 20) << "the guard walks his round";
}

// Turned on the crew (his flag set as a witness's is), Kiosk Snag's guard runs for the alarm
// button in the front room: his way leads through the locked back door, which he unlocks with
// his key before he passes it, and he calls the police.
TEST_F(Guards, KioskSnagsGuardUnlocksTheBackDoorWithHisKeyOnHisWayToTheAlarmButton) {
    runtime::trace::Capture capture;
    const BackRoom room = startKioskSnag();
    Entity* const guard = room.guard;
    Entity* const door = room.door;
    auto* const entrance = room.entrance;
    ASSERT_TRUE(guard && door && entrance) << capture.text();
    ASSERT_TRUE(entrance->locked);
    auto* ais = engine().getSystem<te::ai::AISystem>();
    auto* ai = guard->get<te::ai::AIComponent>();
    ais->setFlag(guard, *ai, "aggressive");
    ai->checkState = true;
    const double doorX = at(door).x;
    bool throughLocked = false;
    EXPECT_TRUE(runUntil([&] {
        if (entrance->locked && at(guard).x < doorX - 0.3) throughLocked = true;
        return alarm()->policeCalled;
    }, 60 * 40)) << "the guard calls the police, at " << at(guard).toString() << "\n" << capture.text();
    EXPECT_FALSE(entrance->locked) << "unlocked by the guard's key";
    EXPECT_FALSE(throughLocked) << "the guard passed the door while it was locked";
    EXPECT_FALSE(capture.contains("cannot perform the special action")) << capture.text();
}

// In the Jewelry Store the guards' round leads through the closed back door: a guard pushes it
// open and walks on into the other room.
TEST_F(Guards, TheJewelryStoresGuardsOpenTheClosedBackDoorOnTheirRound) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(playLevel("Jewelry Store")) << capture.text();
    Entity* door = engine().getEntityByName("backDoor");
    ASSERT_TRUE(door);
    auto* entrance = door->get<vesker::navigation::EntranceComponent>();
    ASSERT_FALSE(entrance->locked);
    const double doorX = at(door).x;
    const std::vector<Entity*> guards = people("cops");
    ASSERT_FALSE(guards.empty());
    std::vector<bool> side;
    for (Entity* g : guards) side.push_back(at(g).x > doorX);
    bool opened = false, crossed = false;
    for (int i = 0; i < 60 * 60 && !(opened && crossed); ++i) {
        frameAfter(16);
        opened = opened || entrance->open;
        for (std::size_t k = 0; k < guards.size(); ++k)
            if ((at(guards[k]).x > doorX + 1) != side[k] && std::abs(at(guards[k]).x - doorX) > 1) crossed = true;
    }
    EXPECT_TRUE(opened) << "the back door swung open";
    EXPECT_TRUE(crossed) << "a guard walked through it";
}

TEST_F(Guards, TheBankCameraThatSeesADrawnPistolCallsThePoliceAndThePeopleFlee) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(playLevel("Central BB Bank")) << capture.text();
    ASSERT_FALSE(cameras().empty());
    // Only the cameras watch the crew: the guards are off duty.
    for (Entity* guard : people("cops")) engine().removeEntity(guard);
    frameAfter(16);
    const std::vector<Entity*> civilians = people("civilians");
    ASSERT_FALSE(civilians.empty());
    ASSERT_TRUE(walkInArmed());
    EXPECT_TRUE(runUntil([&] { return alarm()->policeCalled; }, 60 * 30)) << "a camera calls the police\n" << capture.text();
    // The people run for the street: each has the panic flag and ends nearer to a way out.
    std::vector<Entity*> exits;  // the civilians' ways out: the hotspots they flee to
    for (Entity* e = engine().entities().head; e; e = e->next)
        if (auto* h = e->get<te::navigation::HotspotComponent>(); h && h->group == "exits") exits.push_back(e);
    ASSERT_GE(exits.size(), 2u);
    auto toExit = [&](Entity* e) {
        double nearest = 1e9;
        for (Entity* exit : exits) nearest = std::min(nearest, (at(e) - at(exit)).length());
        return nearest;
    };
    std::vector<double> before;
    for (Entity* c : civilians) before.push_back(toExit(c));
    for (int i = 0; i < 60 * 4; ++i) frameAfter(16);
    for (std::size_t i = 0; i < civilians.size(); ++i) {
        const std::string name = civilians[i]->name.value_or("a civilian");
        if (!civilians[i]->alive) continue;  // out of the level already
        EXPECT_TRUE(civilians[i]->get<te::ai::AIComponent>()->isFlagSet("panic")) << name;
        EXPECT_LT(toExit(civilians[i]), before[i] - 2) << name << " runs for the way out, at " << at(civilians[i]).toString();
    }
}

TEST_F(Guards, WithTheFuseBoxCutTheBankCamerasCallNobody) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(playLevel("Central BB Bank")) << capture.text();
    for (Entity* guard : people("cops")) engine().removeEntity(guard);
    for (Entity* civilian : people("civilians")) engine().removeEntity(civilian);
    frameAfter(16);
    Entity* fuses = engine().getEntityByName("fuseBox");
    Entity* cutter = crewWith("weapon");
    ASSERT_TRUE(fuses && cutter);
    clickOn(*cutter, false);
    clickOn(*fuses, false, SDL_BUTTON_RIGHT);
    const std::vector<Entity*> watching = cameras();
    ASSERT_FALSE(watching.empty());
    EXPECT_TRUE(runUntil([&] {
        return std::none_of(watching.begin(), watching.end(),
                            [](Entity* c) { return c->get<te::game::FieldOfViewComponent>()->enabled(); });
    }, 60 * 30)) << "the cameras go dark";
    ASSERT_TRUE(walkInArmed());
    for (int i = 0; i < 60 * 20; ++i) frameAfter(16);
    EXPECT_FALSE(alarm()->policeCalled) << "a blind camera calls nobody";
    for (Entity* camera : watching)
        EXPECT_EQ(camera->get<vesker::game::EyewitnessComponent>()->get_currentLevel(), 0) << camera->name.value_or("?");
}

}  // namespace
}  // namespace content_testing::guards


namespace content_testing::guards {
namespace {

// --- Knock-outs, bodies and hearing ---------------------------------------------------------

class Knockouts : public Guards {
protected:
    void SetUp() override {
        Guards::SetUp();
        room = startKioskSnag();
        ASSERT_TRUE(room.guard && room.entrance) << "Kiosk Snag's guard and back door";
        guardAi = room.guard->get<te::ai::AIComponent>();
        guardEye = room.guard->get<vesker::game::EyewitnessComponent>();
        picker = crewWith("lockpick");
        ASSERT_TRUE(picker) << "the crew member with the lockpick";
    }
    std::string state() { return guardAi->currentStateName.value_or(""); }
    // The body lying in the character's place while he is knocked out, or null.
    Entity* bodyOf(Entity* character) {
        for (Entity* e = engine().entities().head; e; e = e->next)
            if (auto* body = e->get<vesker::rules::BodyComponent>();
                body && body->aliveCharacter.get() == character)
                return e;
        return nullptr;
    }
    // The picker picks the back door by the player's orders (selected by a click, the order by a
    // right-click on the door's leaf); true once the lock is open.
    bool pickTheBackDoor() {
        clickOn(*picker, false);
        clickOn(*room.entrance->gateEntity, false, SDL_BUTTON_RIGHT);
        return runUntil([&] { return !room.entrance->locked; }, 60 * 30);
    }
    // Whether the guard stands or walks with his back to the point (more than a right angle
    // between his facing and it).
    bool backTurnedTo(Vec2 point) {
        return std::abs(room.guard->get<te::core::TransformComponent>()->angleTo(point)) > std::numbers::pi / 2;
    }
    bool seenByTheCrew(Entity* e) {
        auto* fog = e->get<te::game::FogOfWarTargetComponent>();
        return fog && fog->seen;
    }
    // The lock picked, the picker slips into the back room while the guard walks away from the
    // door, and is sent at him (a right-click on the guard offers the strike to a crew member
    // without a gun); true once the guard lies as a body. `levelAtTheBlow` is the guard's
    // suspicion in the last frame before it. A failure says where it stopped.
    ::testing::AssertionResult strikeTheGuardFromBehind(double& levelAtTheBlow) {
        if (!pickTheBackDoor()) return ::testing::AssertionFailure() << "the back door not picked";
        const Vec2 inside = at(room.door) + Vec2(1.8, -0.8);
        // On the round's lower side, past its first point, walking on away from the door.
        if (!runUntil([&] {
                const Vec2 g = at(room.guard);
                return state() == "guardRound" && g.y < -8 && g.x > 15 && g.x < 16.5 && backTurnedTo(inside);
            }, 60 * 60))
            return ::testing::AssertionFailure() << "the guard back on his round, walking away from the door, in "
                                                 << state() << " at " << at(room.guard).toString();
        clickOn(*picker, false);
        clickFloor(inside, *picker, SDL_BUTTON_RIGHT);
        if (!runUntil([&] { return seenByTheCrew(room.guard) && at(picker).x > at(room.door).x + 0.5; }, 60 * 10))
            return ::testing::AssertionFailure() << "the picker inside, the guard in sight; picker at "
                                                 << at(picker).toString();
        if (guardEye->get_currentLevel() != 0)
            return ::testing::AssertionFailure() << "the guard saw the picker come in; the guard at "
                                                 << at(room.guard).toString() << " facing "
                                                 << room.guard->get<te::core::TransformComponent>()->get_rotation();
        clickOn(*room.guard, false, SDL_BUTTON_RIGHT);
        Entity* const guard = room.guard;
        if (!runUntil([&] {
                if (guard->alive) levelAtTheBlow = guardEye->get_currentLevel();
                return bodyOf(guard) != nullptr;
            }, 60 * 15))
            return ::testing::AssertionFailure() << "the guard knocked out; he is in " << state() << " at "
                                                 << at(guard).toString() << ", the picker at " << at(picker).toString();
        return ::testing::AssertionSuccess();
    }

    BackRoom room;
    te::ai::AIComponent* guardAi = nullptr;
    vesker::game::EyewitnessComponent* guardEye = nullptr;
    Entity* picker = nullptr;
};

// The back door's lock picked while the guard walks the far side of his room, out of sight of
// the picker: the click sounds from the door's leaf, the guard hears it, says so and walks over
// to look at the door, and, finding nobody suspicious, goes back to his round.
TEST_F(Knockouts, TheGuardHearsTheBackDoorPickedOutOfSightAndGoesToLook) {
    runtime::trace::Capture capture;
    const Vec2 door = at(room.door);
    ASSERT_TRUE(pickTheBackDoor()) << capture.text();
    auto* leafSound = room.entrance->gateEntity->get<te::audio::AudioSourceComponent>();
    ASSERT_TRUE(leafSound) << "the door's leaf sounds";
    EXPECT_EQ(runtime::toString(leafSound->clip), "doorUnlock");
    const double heardFrom = (at(room.guard) - door).length();
    EXPECT_GT(heardFrom, 3) << "the guard far from the door when the lock opened";
    EXPECT_EQ(guardEye->get_currentLevel(), 0) << "the guard saw nothing of the picking";
    EXPECT_TRUE(runUntil([&] { return state() == "checkNoise"; }, 60)) << "the guard goes to look, in " << state();
    EXPECT_TRUE(guardAi->isFlagSet("suspicious"));
    double nearest = heardFrom;
    EXPECT_TRUE(runUntil([&] {
        nearest = std::min(nearest, (at(room.guard) - door).length());
        return nearest < 1.5;
    }, 60 * 10)) << "the guard walks up to the door, nearest " << nearest;
    EXPECT_TRUE(runUntil([&] { return state() == "guardRound"; }, 60 * 30)) << "back to the round, in " << state();
    EXPECT_EQ(guardEye->get_currentLevel(), 0) << "a picker who only stands in the shop is nothing to him";
    EXPECT_FALSE(alarm()->policeCalled);
}

// As a player does it: the lock picked, the picker slips into the back room while the guard
// walks away from the door, and is sent at him (a right-click on the guard offers the strike to a
// crew member without a gun). The blow lands from behind on a calm guard: he drops at once,
// lies as a body with the ring of the time left, out of the level meanwhile (he neither sees
// nor acts), and comes to where he fell 40 seconds later, with half his health, dazed and
// suspicious; nobody called the police.
TEST_F(Knockouts, AStrikeFromBehindKnocksTheGuardOutAndHeComesToWhereHeFell) {
    runtime::trace::Capture capture;
    double levelAtTheBlow = -1;
    ASSERT_TRUE(strikeTheGuardFromBehind(levelAtTheBlow)) << capture.text();
    Entity* const guard = room.guard;
    EXPECT_EQ(levelAtTheBlow, 0) << "calm to the last";
    Entity* body = bodyOf(guard);
    const Vec2 fell = at(body);
    auto* sprite = body->get<te::rendering::SpriteComponent>();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sheet, "bodies");
    EXPECT_EQ(sprite->get_name(), "guard");
    EXPECT_NEAR(body->get<vesker::rules::BodyComponent>()->unconsciousDuration, 40, 0.5)
        << "the fist's knock-out";
    EXPECT_EQ(quendrel->get_unconsciousAmount(), 1);
    EXPECT_EQ(quendrel->get_killedAmount(), 0);
    frameAfter(16);
    EXPECT_FALSE(guard->alive) << "the knocked-out guard is out of the level while he lies";
    EXPECT_TRUE(body->get<vesker::game::SuspicionIncreaserComponent>()) << "a body is suspicious to whoever sees it";
    // Ten seconds on: still down, the picker unharmed, nobody called.
    for (int i = 0; i < 60 * 10; ++i) frameAfter(16);
    EXPECT_FALSE(guard->alive);
    EXPECT_LT(body->get<vesker::rules::BodyComponent>()->unconsciousDuration, 31);
    EXPECT_TRUE(picker->alive);
    EXPECT_FALSE(alarm()->policeCalled);
    // He comes to where he fell.
    ASSERT_TRUE(runUntil([&] { return guard->alive; }, 60 * 35)) << "the guard wakes up";
    EXPECT_FALSE(body->alive) << "the body goes when he gets up";
    EXPECT_LT((at(guard) - fell).length(), 0.5) << "up where he fell";
    EXPECT_EQ(guard->get<vesker::rules::HealthComponent>()->currentHealth, 50) << "half his health";
    EXPECT_TRUE(runUntil([&] { return guardAi->isFlagSet("suspicious"); }, 30)) << "dazed and suspicious";
}

// The knocked-out guard carried off as a player does it: a right-click on his body sends the
// picker to lift it; the picker carries it across his shoulders (the guard's carried look on
// his skeleton), out of the back room into the shop, and puts it down with a right-click beside
// himself. Off the floor the body is seen by nobody; put down in the shop, it lifts the
// shopkeeper's suspicion as any body does once he looks at it; and the guard comes to where he
// was put down.
TEST_F(Knockouts, TheKnockedOutGuardIsCarriedOffAndComesToWhereHeWasPutDown) {
    runtime::trace::Capture capture;
    double levelAtTheBlow = -1;
    ASSERT_TRUE(strikeTheGuardFromBehind(levelAtTheBlow)) << capture.text();
    Entity* const guard = room.guard;
    Entity* const body = bodyOf(guard);
    auto* carried = picker->get<vesker::components::InventoryComponent>();
    auto* look = picker->get<te::spriter::SpriterComponent>();
    const auto wears = [&](const char* map) {
        return std::find(look->addedCharMaps.begin(), look->addedCharMaps.end(), map) != look->addedCharMaps.end();
    };
    Entity* keeper = engine().getEntityByName("shopkeeper");
    ASSERT_TRUE(keeper);
    auto* keeperEye = keeper->get<vesker::game::EyewitnessComponent>();
    clickOn(*body, false, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(runUntil([&] { return carried->hasItem(body) && carried->hasItemEquipped(body); }, 60 * 10))
        << "the picker lifts the body; he is at " << at(picker).toString() << ", the body at " << at(body).toString();
    frameAfter(16);
    EXPECT_FALSE(body->alive) << "the body is off the floor while it is carried";
    EXPECT_TRUE(wears("guard_carried")) << "the guard across the picker's shoulders";
    const Vec2 shop = at(room.door) + Vec2(-3, -1);
    clickFloor(shop, *picker, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(runUntil([&] { return (at(picker) - shop).length() < 0.5; }, 60 * 20))
        << "the picker carries the body into the shop; he is at " << at(picker).toString();
    for (int i = 0; i < 30; ++i) frameAfter(16);  // he comes to a stop
    EXPECT_LT(keeperEye->get_currentLevel(), 0.5) << "the shopkeeper has seen no body yet";
    EXPECT_TRUE(carried->hasItem(body));
    // Half a unit beside him the pointer offers to put it down.
    clickFloor(at(picker) + Vec2(0.5, 0), *picker, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(runUntil([&] { return body->alive; }, 60 * 5)) << "the body put down";
    EXPECT_FALSE(carried->hasItem(body));
    EXPECT_FALSE(wears("guard_carried"));
    const Vec2 putDown = at(body);
    EXPECT_LT((putDown - shop).length(), 0.8) << "the body lies where the picker stood, at " << putDown.toString();
    // The shopkeeper looks about at random: the test turns him to the body, as his look about
    // would sooner or later.
    keeper->get<te::core::TransformComponent>()->lookAt(putDown);
    EXPECT_TRUE(runUntil([&] { return keeperEye->get_currentLevel() >= 0.5; }, 60 * 5))
        << "the shopkeeper sees the body put down in his shop";
    ASSERT_TRUE(runUntil([&] { return guard->alive; }, 60 * 45)) << "the guard wakes up";
    EXPECT_LT((at(guard) - putDown).length(), 0.5) << "up where he was put down, at " << at(guard).toString();
    EXPECT_FALSE(capture.contains("WARNING")) << capture.text();
}

// In the Jewelry Store, where the shop is open to all, a crew member walks in and strikes a
// guard who stands looking about with his back to him; the other guard, coming by on the same round, sees
// the body: his suspicion jumps to the half a body lends and stays there, he says so and walks
// over to it.
TEST_F(Guards, TheOtherGuardWhoSeesABodyGrowsSuspiciousForGoodAndGoesToIt) {
    runtime::trace::Capture capture;
    ASSERT_TRUE(playLevel("Jewelry Store")) << capture.text();
    Entity* first = engine().getEntityByName("guard");
    Entity* second = engine().getEntityByName("guard2");
    Entity* frontDoor = engine().getEntityByName("frontDoor");
    ASSERT_TRUE(first && second && frontDoor);
    const std::vector<Entity*> crew = engine().getEntitiesByTag("goon");
    ASSERT_FALSE(crew.empty());
    Entity* striker = nullptr;
    for (Entity* member : crew)
        if (auto* inventory = member->get<vesker::components::InventoryComponent>(); !inventory->hasItemOfType("weapon"))
            striker = member;
    ASSERT_TRUE(striker) << "a crew member without a gun, who strikes";
    clickOn(*striker, false);
    // In through the front door and a few steps west, looking along the shop's lower side.
    const Vec2 post = at(frontDoor) + Vec2(-2, 1.2);
    clickFloor(post, *striker, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(runUntil([&] { return (at(striker) - post).length() < 0.5; }, 60 * 20))
        << "the striker in the shop, at " << at(striker).toString();
    auto stateOf = [](Entity* e) { return e->get<te::ai::AIComponent>()->currentStateName.value_or(""); };
    // A guard standing at a point of his round near the striker to look about, his back to him
    // (a standing man is where the player clicks him); the other is the witness.
    auto standsWithHisBackTurned = [&](Entity* g) {
        auto* fog = g->get<te::game::FogOfWarTargetComponent>();
        auto* actions = g->get<vesker::components::SpecialActionComponent>();
        (void)actions;
        return fog->seen && stateOf(g) == "guardRound" && (at(g) - at(striker)).length() < 4 &&
               std::abs(g->get<te::core::TransformComponent>()->angleTo(at(striker))) > 2;
    };
    ASSERT_TRUE(runUntil([&] {
        if (standsWithHisBackTurned(second)) std::swap(first, second);
        return standsWithHisBackTurned(first);
    }, 60 * 120)) << "a guard looking about with his back to the striker; they are at " << at(first).toString()
                  << " and " << at(second).toString() << ", the striker at " << at(striker).toString();
    clickOn(*striker, false);
    clickOn(*first, false, SDL_BUTTON_RIGHT);
    Entity* body = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            for (Entity* e = engine().entities().head; e && !body; e = e->next)
                if (auto* b = e->get<vesker::rules::BodyComponent>(); b && b->aliveCharacter.get() == first)
                    body = e;
            return body != nullptr;
        },
        60 * 15))
        << "the first guard knocked out; he is in " << stateOf(first) << " at " << at(first).toString()
        << " with " << first->get<vesker::rules::HealthComponent>()->currentHealth << " health, alive "
        << first->alive << ", the striker at " << at(striker).toString() << " alive " << striker->alive
        << ", the guard's flags aggressive " << first->get<te::ai::AIComponent>()->isFlagSet("aggressive")
        << "\n"
        << capture.text();
    auto* eye = second->get<vesker::game::EyewitnessComponent>();
    std::printf("[ body     ] at %s; the second guard at %s in %s\n", at(body).toString().c_str(),
                at(second).toString().c_str(), stateOf(second).c_str());
    ASSERT_TRUE(runUntil([&] { return eye->hardSuspicionAmount > 0; }, 60 * 38))
        << "the second guard sees the body; he is at " << at(second).toString() << " in " << stateOf(second);
    EXPECT_GE(eye->get_currentLevel(), 0.5) << "the body lends him half the suspicion at once";
    EXPECT_EQ(eye->hardSuspicionAmount, 0.5);
    EXPECT_TRUE(runUntil([&] { return stateOf(second) == "checkNoise"; }, 60)) << "he goes to look, in " << stateOf(second);
    double nearest = 1e9;
    EXPECT_TRUE(runUntil([&] {
        if (!body->alive) return false;
        nearest = std::min(nearest, (at(second) - at(body)).length());
        return nearest < 2;
    }, 60 * 20)) << "he walks over to the body, nearest " << nearest;
    for (int i = 0; i < 60 * 5; ++i) frameAfter(16);
    EXPECT_GE(eye->get_currentLevel(), 0.5) << "and never calms down below it";
}

}  // namespace
}  // namespace content_testing::guards

namespace content_testing::guards {
namespace {

// An unlocked door starts a little ajar, pushed one way or the other, and its closing spring
// holds the leaf about a tenth of a radian off its wall line: left alone it settles there and
// stays shut, in no one's way and not swinging open.
TEST_F(Guards, KioskSnagsFrontDoorSettlesAjarAndStaysShutWhileNobodyTouchesIt) {
    BackRoom room = startKioskSnag();
    Entity* door = engine().getEntityByName("frontDoor");
    ASSERT_TRUE(room.guard && door);
    auto* entrance = door->get<vesker::navigation::EntranceComponent>();
    double widest = 0;
    for (int i = 0; i < 300; ++i) {
        frameAfter(16);
        for (Entity* e = engine().entities().head; e; e = e->next)
            ASSERT_FALSE(e->has<te::steering::SteeringComponent>() && (at(e) - at(door)).length() < 2)
                << (e->name ? *e->name : std::string("someone")) << " came to the door at frame " << i;
        widest = std::max(widest, std::abs(std::remainder(entrance->getCurrentDoorAngle() - std::numbers::pi,
                                                          2 * std::numbers::pi)));
    }
    EXPECT_FALSE(entrance->open);
    EXPECT_LT(widest, 0.2) << "the leaf swung off its wall line by " << widest << " rad";
}

}  // namespace
}  // namespace content_testing::guards
