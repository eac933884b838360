/*
 * Checks planner nodes and the AI component directly, without running a frame. The node tests
 * cover ids, the order used by the search, distances and step entries; the component tests set
 * flags, states and plans by hand and follow how they affect each other. The long component test
 * is one sequence, in which each step builds on what the ones before left behind.
 */
#include "AIFixture.h"

namespace aitest {
namespace {

using tarnwick::engine::ai::CheckStateAINode;

TEST_F(AITest, NodesCountIdsAndStartWithoutSearchValues) {
    auto a = runtime::make<AINode>();
    auto b = runtime::make<AINode>();
    // The counter is static and shared by all nodes, so only the difference between two nodes made
    // in a row can be tested.
    EXPECT_EQ(b->id, a->id + 1);
    EXPECT_EQ(AINode::nodeIdCounter, b->id);
    EXPECT_TRUE(std::isnan(a->distance));
    EXPECT_TRUE(std::isnan(a->heuristic));
    // A comparison with NaN is false both ways, so nodes without search values count as equal
    // until reset gives them 0.
    EXPECT_EQ(a->compare(*b), 0);  // NaN
    a->reset();
    b->reset();
    EXPECT_EQ(a->distance, 0);
    EXPECT_EQ(a->compare(*b), 0);
    b->heuristic = 2;
    // The sign is the reverse of the usual one: 1 means that this node is the better one. Here a
    // stands at 0 and b at 2.
    EXPECT_EQ(a->compare(*b), 1);  // a is smaller: it comes first
    EXPECT_EQ(b->compare(*a), -1);
}

TEST_F(AITest, DistancesAreCachedPerPairAndPositionsFollowTheEntity) {
    Entity* e = waypoint("A", 0, 0);
    Entity* f = waypoint("B", 3, 4);
    AINode* a = nodeOf(e);
    AINode* b = nodeOf(f);
    // A node with a position but without an entity. Distances to and from it are 0, although it
    // lies at (9, 9).
    auto loose = runtime::make<AINode>(nullptr, geom::Vec2(9, 9));
    EXPECT_EQ(a->distanceTo(*b), 5);
    EXPECT_EQ(a->distanceTo(*loose), 0);
    EXPECT_EQ(loose->distanceTo(*a), 0);
    // The position is read from the entity each time, but a distance is kept once computed. a to b
    // was asked before the move and stays 5; b to a is asked here for the first time and gives the
    // new 10.
    f->get<TransformComponent>()->localPositionFromValues(6, 8);
    EXPECT_EQ(b->getPosition(), geom::Vec2(6, 8));
    EXPECT_EQ(a->distanceTo(*b), 5);   // kept from the first computation
    EXPECT_EQ(b->distanceTo(*a), 10);  // the other direction is its own entry
    EXPECT_EQ(loose->getPosition(), geom::Vec2(9, 9));
    // An entity without a transform has no position, and its distance reads as 0.
    auto bare = Entity::construct();
    auto ofBare = runtime::make<AINode>(bare.get());
    EXPECT_EQ(ofBare->calculateDistanceTo(*a), 0);
    EXPECT_EQ(ofBare->getPosition(), std::nullopt);
    EXPECT_EQ(loose->toString(), "AINode, { x : 9, y : 9 }");
}

TEST_F(AITest, StepEntries) {
    auto n = runtime::make<AINode>();
    Value step = n->toStep();
    EXPECT_EQ(runtime::toString(runtime::getField(step, "name")), "gotoWaypoint");
    // The entry carries the node object itself, so the waypoint is compared by identity.
    EXPECT_EQ(runtime::getField(runtime::getField(step, "params"), "waypoint").asObject(), n.get());
    Value check = runtime::make<CheckStateAINode>()->toStep();
    EXPECT_EQ(runtime::fieldNames(check), std::vector<std::string>{"name"});
    EXPECT_EQ(runtime::toString(runtime::getField(check, "name")), "checkState");
}

TEST_F(AITest, FlagsTimedFlagsAndStatePlans) {
    Entity* e = agent("npc", 0, 0);
    AIComponent& c = aiOf(e);
    c.set_flagStates(record({{"calm", true}, {"off", false}, {"n", 2}}));
    // A timed flag counts as set from 0 upwards. Null counts as set too; -0.5 has run out.
    c.set_timedFlags(record({{"off", 0.0}, {"gone", -0.5}, {"nul", Value()}}));
    EXPECT_TRUE(c.isFlagSet("calm"));
    EXPECT_TRUE(c.isFlagSet("n"));
    EXPECT_TRUE(c.isFlagSet("off"));  // false in the flag map falls through to the timed 0
    EXPECT_TRUE(c.isFlagSet("nul"));
    EXPECT_FALSE(c.isFlagSet("gone"));
    EXPECT_FALSE(c.isFlagSet("missing"));

    auto state = record({{"name", "work"}});
    c.states = {record({{"name", "idle"}}), state, record({{"name", "work"}})};
    // Two states share the name; the first in the list is the one found, compared by address.
    EXPECT_EQ(c.getState("work"), state.get());
    EXPECT_EQ(c.getStatePlan("work"), nullptr);
    auto plan = runtime::make<Plan>();
    plan->push(runtime::make<AINode>());
    // Stores the plan with the named state; currentPlan follows only if that state is the current
    // one, as the last replacement in this block shows.
    c.replaceStatePlan(plan, "work");
    EXPECT_EQ(c.getStatePlan("work"), plan.get());
    EXPECT_EQ(c.currentPlan, nullptr);  // another state is current
    c.replaceStatePlan(plan, "nothing");
    c.checkState = false;
    // A name that no state has changes no plan; it only asks for a new choice through checkState.
    c.forceNamedState("nothing");
    EXPECT_TRUE(c.checkState);
    c.currentStateDuration = 4;
    c.forceNamedState("work");
    EXPECT_EQ(c.currentStateName, "work");
    // The plan stored for "work" becomes the current one, while currentState stays null although
    // the name is set.
    EXPECT_EQ(c.currentPlan, plan);
    EXPECT_EQ(c.currentState, nullptr);
    c.forceNewState(plan);
    EXPECT_EQ(c.currentStateName, "Forced state");
    // Neither way of forcing a state starts the duration again: the 4 set above is still there.
    EXPECT_EQ(c.currentStateDuration, 4);
    auto other = runtime::make<Plan>();
    c.currentStateName = "work";
    c.replaceStatePlan(other, "work");
    EXPECT_EQ(c.currentPlan, other);

    c.currentPlan = plan;
    Ref<Plan> held = plan;
    c.cooldowns.set("work", 3);
    c.reset();
    // reset empties the plan in place and leaves it current, so whoever else holds that plan finds
    // it empty as well. Flags, stored plans and the state name go; cooldowns and the list of
    // states stay.
    EXPECT_TRUE(held->empty());
    EXPECT_EQ(c.currentPlan, held);
    EXPECT_EQ(c.getStatePlan("work"), nullptr);
    EXPECT_EQ(c.currentStateName, "");
    EXPECT_FALSE(c.isFlagSet("calm"));
    EXPECT_TRUE(c.cooldowns.contains("work"));
    EXPECT_EQ(c.states.size(), 3u);
}

TEST_F(AITest, ComponentFromADefinition) {
    auto c = Component::create<AIComponent>(
        record({{"brain", "guard"}, {"flagStates", record({{"a", 1}})}, {"timedFlags", record({{"t", 2}})}}));
    EXPECT_EQ(c->brain, "guard");
    EXPECT_TRUE(c->isFlagSet("a"));
    EXPECT_EQ(*c->_timedFlags.find("t"), 2);
    EXPECT_TRUE(c->checkState);
    c->set_flagStates(record({{"a", 1}, {"b", false}}));
    // The 1 given for a prints as true: flags are kept as booleans, whatever the record held.
    EXPECT_EQ(c->toString(), "AIComponent s: \"null\" (null),\n f: { a : true,\n b : false },\n p: null,\n n: null");
}

}  // namespace
}  // namespace aitest
