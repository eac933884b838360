// The levels' skipping rule, by the classes of the two steps, and the path follower a level adds.
#include "WalkFixture.h"
#include "engine/navigation/HotspotComponent.h"
#include "heist/scenes/PathSkipping.h"
#include "heist/navigation/DoorSteps.h"
#include "heist/navigation/EntranceComponent.h"

namespace navtest {
namespace {

using tarnwick::engine::navigation::GotoCoordinatesAINode;
using tarnwick::engine::navigation::HotspotAINode;
using tarnwick::engine::navigation::WanderAINode;
using vesker::navigation::EntranceAINode;

class SkippingRule : public WalkFixture {
protected:
    // A node of the class standing at (x, y) on an entity of its own.
    template <class N>
    Ref<AINode> placed(double x, double y) {
        // The entity never enters the engine; the reference in `entities` keeps it for the rest of
        // the test while the node points to it.
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t.get());
        entities.push_back(e);
        auto n = runtime::make<N>();
        n->setEntity(e.get());
        return n;
    }
};

// The cases hold raw pointers, so the nodes are kept in local references that outlive the loop.
TEST_F(SkippingRule, ByTheClassesOfTheTwoSteps) {
    const Ref<AINode> waypoint = placed<AINode>(1, 1);
    const Ref<AINode> coords = runtime::make<GotoCoordinatesAINode>(2, 2);
    const Ref<AINode> hotspot = placed<HotspotAINode>(3, 3);
    const Ref<AINode> door = placed<EntranceAINode>(4, 4);
    const Ref<AINode> action = runtime::make<WanderAINode>();
    // A second door on its own entity, so that the lock affects a single row. The first door has
    // no EntranceComponent at all and still counts as unlocked.
    const Ref<AINode> lockedDoor = placed<EntranceAINode>(5, 5);
    auto lockedEntrance = Component::create<vesker::navigation::EntranceComponent>();
    lockedEntrance->locked = true;
    lockedDoor->entity->add(lockedEntrance.get());
    const Ref<AINode> close = runtime::make<vesker::navigation::CloseAINode>();
    const Ref<AINode> unlock = runtime::make<vesker::navigation::UnlockAINode>();
    const Ref<AINode> pick = runtime::make<vesker::navigation::PickLockAINode>();
    struct Case {
        const char* what;
        AINode* current;
        AINode* next;
        bool allowed;
    };
    // The answer depends on both steps and on their order. A missing step on either side refuses
    // the skip, so a plan's last step is never passed over. A close step may follow a skipped
    // waypoint but not skipped coordinates, and a door may be skipped before a waypoint or a
    // hotspot but not before coordinates.
    const Case cases[] = {
        {"no current step", nullptr, waypoint.get(), false},
        {"waypoint to waypoint", waypoint.get(), waypoint.get(), true},
        {"waypoint to an unlocked door", waypoint.get(), door.get(), true},
        {"waypoint to an action", waypoint.get(), action.get(), false},
        {"waypoint at the end", waypoint.get(), nullptr, false},
        {"coordinates to waypoint", coords.get(), waypoint.get(), true},
        {"hotspot to coordinates", hotspot.get(), coords.get(), true},
        {"door to waypoint", door.get(), waypoint.get(), true},
        {"door to hotspot", door.get(), hotspot.get(), true},
        {"door to coordinates", door.get(), coords.get(), false},
        {"action to waypoint", action.get(), waypoint.get(), false},
        {"waypoint to a locked door", waypoint.get(), lockedDoor.get(), false},
        {"waypoint to a close step", waypoint.get(), close.get(), true},
        {"coordinates to a close step", coords.get(), close.get(), false},
        {"waypoint to an unlock step", waypoint.get(), unlock.get(), false},
        {"hotspot to a pick-lock step", hotspot.get(), pick.get(), false},
    };
    // The rule is a plain function of the two nodes, so no plan, walker or follower takes part;
    // the row's text tells which pair failed.
    for (const Case& c : cases) EXPECT_EQ(vesker::scenes::allowSkipping(c.current, c.next), c.allowed) << c.what;
}

TEST_F(SkippingRule, TheLevelsPathFollower) {
    auto p = vesker::scenes::createPathFollower();
    // The ray group and targets equal those the fixture gives its own follower, so line tests
    // behave alike in both; the class list differs, with four entries here against the fixture's
    // two.
    EXPECT_EQ(p->rayCollisionGroup, cc::CC_AI_PATH_GENERATION_RAY);
    EXPECT_EQ(p->rayCollisionTargets, cc::CC_STATIC_OBSTACLE | cc::CC_WALLS);
    EXPECT_EQ(p->countAsPathNodes.size(), 4u);
    const Ref<AINode> door = placed<EntranceAINode>(4, 4);
    // Door to coordinates is a pair the table above refuses, so a refusal here ties the follower's
    // callback to that rule. The temporary coordinates node lives until the end of the statement,
    // long enough for the call.
    EXPECT_FALSE(p->allowSkipping(door.get(), runtime::make<GotoCoordinatesAINode>(1, 1).get()))
        << "the level's rule, not the class list";
}

}  // namespace
}  // namespace navtest
