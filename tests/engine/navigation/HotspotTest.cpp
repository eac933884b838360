// Hotspot components, the hotspot registry with matching, enabling and the conditions, and
// the per-goer presence events and plan watch, with contacts from the physics world.
#include <numbers>

#include "HotspotFixture.h"

namespace navigation_test {
namespace {

using tarnwick::engine::navigation::SetHotspotStateAINode;

// --- Components ----------------------------------------------------------------------------

class HotspotComponents : public HotspotFixture {};

// Angles are brought into the range above -180 up to and including 180, so both ends of the circle
// read as 180. For example 270 - 360 = -90, 540 - 360 = 180, and -180 moves up one turn to 180.
TEST_F(HotspotComponents, FacingIsNormalisedIntoTheHalfOpenCircle) {
    const struct {
        double written, read;
    } cases[] = {{270, -90}, {180, 180}, {-180, 180}, {540, 180}, {360, 0}, {190, -170}, {0, 0}, {-90, -90}};
    for (const auto& c : cases) {
        // Subtracting the address of the first case gives the index, which names the failing row
        // in the output.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto h = Component::create<HotspotComponent>();
        // A new component per case lets each row check that the flag is off before the first write
        // and on after it, even when the facing written is 0.
        EXPECT_FALSE(h->hasFacing);
        EXPECT_EQ(h->set_facing(c.written), c.read) << c.written;
        EXPECT_EQ(h->get_facing(), c.read) << c.written;
        EXPECT_TRUE(h->hasFacing) << c.written;
        EXPECT_DOUBLE_EQ(h->radFacing, c.read * std::numbers::pi / 180) << c.written;
    }
}

TEST_F(HotspotComponents, DesirabilityAndActionsFollowTheirRules) {
    auto h = Component::create<HotspotComponent>();
    EXPECT_TRUE(h->aiNode->getClass() == &HotspotAINode::staticClass());
    EXPECT_EQ(h->get_actions(), "");
    ASSERT_TRUE(h->actionsArray);
    EXPECT_TRUE(h->actionsArray->empty());
    // Desirability is stored as a negated cost, so 5 becomes -5, and this setter also passes the
    // cost on to the graph node.
    h->set_desirability(5);
    EXPECT_EQ(h->get_cost(), -5);
    EXPECT_EQ(h->aiNode->cost, -5);
    // Each action is trimmed and lowered, and the list is joined again with bare commas.
    EXPECT_EQ(h->set_actions(" Open , USE"), "open,use");
    EXPECT_EQ(h->set_actions(""), "");
    // Writing an empty string still leaves one entry in the array, unlike a fresh component, whose
    // array is empty.
    EXPECT_EQ(h->actionsArray->size(), 1u);

    // From a definition: the component keeps what it was given, the graph node starts at 0.
    auto d = Component::create<HotspotComponent>(
        parse(R"({"name": "post", "desirability": 2, "facing": 450, "actions": "Sit,Look"})"));
    EXPECT_EQ(d->get_cost(), -2);
    EXPECT_EQ(d->aiNode->cost, 0);
    // 450 is one full turn too many: 450 - 360 = 90, so a definition goes through the same range
    // rule as the setter.
    EXPECT_EQ(d->get_facing(), 90);
    EXPECT_EQ(d->toString(), "Hotspot \"post\" (g: , c: , f: 90, d: 2, p: -1, a: sit,look, aiNode: " +
                                 d->aiNode->toString() + ", enabled: true");
}

TEST_F(HotspotComponents, AFreshGoerHasItsDefaults) {
    // The depth alone is given, so the values checked below, apart from that 5, are the
    // component's own defaults.
    auto g = Component::create<HotspotGoerComponent>(parse(R"({"occupancyCheckDepth": 5})"));
    EXPECT_EQ(g->occupancyCheckDistance, 3.0);
    EXPECT_EQ(g->occupancyCheckDepth, 5);
    EXPECT_FALSE(g->checkForOccupancy);
    EXPECT_TRUE(g->currentHotspots.empty());
    EXPECT_FALSE(g->previousHotspot);
    EXPECT_FALSE(g->patrolling);
    EXPECT_EQ(g->patrolTime, -1);
    EXPECT_FALSE(g->patrolReturning);
}

// --- Registry, matching, enabling ------------------------------------------------------------

class HotspotRegistry : public HotspotFixture {};

TEST_F(HotspotRegistry, GroupsAreSortedByNameIgnoringCaseAndFollowRemoval) {
    // The three names come out of order and in mixed case; a comparison of raw characters would
    // put "B" and "C" ahead of "a".
    auto b = hotspot("B", {1, 1}, "g");
    auto a = hotspot("a", {2, 1}, "g");
    auto c = hotspot("C", {3, 1}, "g");
    auto loose = hotspot("loose", {4, 1});
    const auto names = [&](const std::string& group) {
        std::string out;
        // A space follows each name, which is why the expected strings end with one.
        for (HotspotNode* h : hotspots->hsGroups[group]) out += h->waypoint->name + " ";
        return out;
    };
    EXPECT_EQ(names("g"), "a B C ");
    // A hotspot placed without a group is filed under the literal name "undefined", and its
    // component reads that name back.
    EXPECT_EQ(hs(loose).group, "undefined");
    EXPECT_EQ(names("undefined"), "loose ");
    ASSERT_TRUE(hs(a).aiNode->dynamicCost);
    // The local reference keeps the entity alive after removal, so its component can still be
    // examined. Leaving the engine takes the hotspot out of its group and clears the cost callback
    // on both the node and the component.
    engine->removeEntity(a.get());
    EXPECT_EQ(names("g"), "B C ");
    EXPECT_FALSE(hs(a).aiNode->dynamicCost);
    EXPECT_FALSE(hs(a).get_dynamicCost());
}

// A group keeps the order a stable sort by lowered name gives: names equal but for case stay
// in the order they came, and a name changed after its hotspot came sorts the whole group again
// when the next one comes.
TEST_F(HotspotRegistry, GroupsKeepEqualNamesInTheirOrderOfComing) {
    const auto names = [&] {
        std::string out;
        for (HotspotNode* h : hotspots->hsGroups["g"]) out += h->waypoint->name + " ";
        return out;
    };
    // Holding the entities in order of coming lets the test rename a chosen one later by its
    // index.
    std::vector<Ref<Entity>> held;
    for (const char* name : {"b", "B", "a", "c", "A", "b2", "B"}) held.push_back(hotspot(name, {1, 1}, "g"));
    // Lowered, the names are b, b, a, c, a, b2, b. The two a's keep their order (a, A), then the
    // three b's (b, B, B), then b2 and c.
    EXPECT_EQ(names(), "a A b B B b2 c ");
    hs(held[3]).name = "0";  // "c", last, now sorts first
    held.push_back(hotspot("a", {1, 1}, "g"));
    EXPECT_EQ(names(), "0 a A a b B B b2 ");
    hs(held[0]).name = "z";  // the first "b", now out of order in the middle
    held.push_back(hotspot("Zz", {1, 1}, "g"));
    // Lowered, "Zz" is "zz" and follows "z". Placing just the newcomer would have left "z" stuck
    // between the a's and the b's, so the result shows that the whole group was sorted again.
    EXPECT_EQ(names(), "0 a A a B B b2 z Zz ");
}

TEST_F(HotspotRegistry, DisabledHotspotsCannotBeEntered) {
    auto h = hotspot("h", {1, 1});
    AINode* node = nodeOf(h);
    // The cost callback is handed no more than the node here, so it has to find the hotspot
    // through the node's entity; without that link the checks below would mean nothing.
    ASSERT_EQ(node->getEntity(), h.get()) << "the hotspot is a waypoint";
    EXPECT_EQ(*node->dynamicCost(nullptr, nullptr, node), 1);
    hs(h).set_enabled(false);
    // The callback reads the enabled state at each call, so the same node goes from 1 to -1
    // without being registered again.
    EXPECT_EQ(*node->dynamicCost(nullptr, nullptr, node), -1);
    // A node that belongs to no entity gets the same -1 as a disabled hotspot.
    EXPECT_EQ(*HotspotSystem::hotSpotDynamicCost(nullptr, nullptr, runtime::make<AINode>().get()), -1);
}

// Each parameter given narrows the result, and an empty name counts as not given. Comparison minds
// case, so "Post" does not find "post", and an id that is no number finds nothing.
TEST_F(HotspotRegistry, SelectingParamsMustAllMatch) {
    auto a1 = hotspot("one", {1, 1}, "A", "post");
    auto a2 = hotspot("two", {2, 1}, "A", "chair");
    auto b1 = hotspot("one", {3, 1}, "B", "post");
    // With this one disabled, the first two rows differ just in the flag: three hotspots are found
    // without it and two with it.
    hs(b1).set_enabled(false);
    const std::string id = std::to_string(a2->id);
    const struct {
        const char* params;
        bool onlyEnabled;
        const char* found;
    } cases[] = {
        {"{}", false, "one/A two/A one/B"},
        {"{}", true, "one/A two/A"},
        {R"({"group": "A"})", false, "one/A two/A"},
        {R"({"group": "A", "name": "one"})", false, "one/A"},
        {R"({"name": "one"})", false, "one/A one/B"},
        {R"({"name": ""})", false, "one/A two/A one/B"},
        {R"({"category": "post"})", true, "one/A"},
        {R"({"category": "Post"})", false, ""},
        {R"({"group": "C"})", false, ""},
        {R"({"id": "abc"})", false, ""},
    };
    for (const auto& c : cases) {
        std::string found;
        for (HotspotNode* h : hotspots->getMatchingHotspots(parse(c.params), c.onlyEnabled))
            found += (found.empty() ? "" : " ") + h->waypoint->name + "/" + h->waypoint->group;
        EXPECT_EQ(found, c.found) << c.params << " " << c.onlyEnabled;
    }
    // The id is that of the entity and is assigned at run time, so this case cannot stand in the
    // table above.
    auto byId = hotspots->getMatchingHotspots(parse(R"({"id": )" + id + "}"), true);
    ASSERT_EQ(byId.size(), 1u);
    EXPECT_EQ(byId[0]->entity, a2.get());
}

TEST_F(HotspotRegistry, EnableAndDisableStepsReachDisabledHotspots) {
    auto a = hotspot("a", {1, 1}, "A");
    auto b = hotspot("b", {2, 1}, "B");
    // An empty entry is enough for the handler, since the step finds its hotspots by parameters
    // and not through the acting entity.
    tarnwick::engine::ai::AIComponentNode none;
    // An ASSERT in this lambda returns from the lambda alone; the test body goes on with its next
    // check after such a failure.
    const auto runStep = [&](const char* step, const char* params) {
        auto result = ai->stepHandler(step);
        ASSERT_TRUE(result);
        auto r = (*result)(parse(params), nullptr, nullptr);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->needsPhysicalNode);
        ASSERT_EQ(r->nodes.size(), 1u);
        // The node must write itself back as a step under the name it was made from, which tells
        // enabling from disabling.
        EXPECT_EQ(runtime::toString(runtime::getField(r->nodes[0]->toStep(), "name")), step);
        // The handler does its work in a single call: it returns true for finished and marks the
        // node to be removed.
        EXPECT_TRUE(hotspots->setHotspotStateAINodeHandler(*r->nodes[0], none, 0.1));
        EXPECT_TRUE(r->nodes[0]->killme);
    };
    runStep("disableHotspot", "{}");
    EXPECT_FALSE(hs(a).enabled());
    EXPECT_FALSE(hs(b).enabled());
    // Both hotspots are disabled at this point, so the step has to search disabled ones too, or
    // nothing could be enabled again. The group parameter leaves "a" as it was.
    runStep("enableHotspot", R"({"group": "B"})");
    EXPECT_FALSE(hs(a).enabled());
    EXPECT_TRUE(hs(b).enabled());
}

// One hit in one list is enough, even when another list misses: groups X fails but names B
// matches. No lists means no match, case counts, and a bare string in place of a list does not
// match.
TEST_F(HotspotRegistry, MatchingParamsNeedOneListedValue) {
    auto h = hotspot("B", {1, 1}, "A", "post");
    const struct {
        const char* params;
        bool matches;
    } cases[] = {
        {"{}", false},
        {R"({"groups": ["A"]})", true},
        {R"({"groups": ["X"], "names": ["B"]})", true},
        {R"({"groups": ["X"], "names": ["b"]})", false},
        {R"({"categories": ["chair", "post"]})", true},
        {R"({"names": "B"})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hotspots->hotspotMatches(hs(h), parse(c.params)), c.matches) << c.params;
    // The triggers look at the payload only.
    EXPECT_TRUE(hotspots->leftHotspotTriggerHandler(parse(R"({"names": ["B"]})"), nullptr, nullptr, Value(&hs(h))));
    EXPECT_FALSE(hotspots->leftHotspotTriggerHandler(parse(R"({"names": ["C"]})"), nullptr, nullptr, Value(&hs(h))));
    // Without a hotspot as payload the trigger is false, whatever the parameters list.
    EXPECT_FALSE(hotspots->enteredHotspotTriggerHandler(parse(R"({"names": ["B"]})"), nullptr, nullptr, Value()));
}

// The planner keeps the hotspot vocabulary after the system has left the engine; none of it
// reaches the system any more: steps have no solution, conditions, trigger conditions and
// triggers are false, and its nodes finish at once.
TEST_F(HotspotRegistry, TheVocabularyOutlivesTheSystem) {
    auto h = hotspot("a", {1, 1});
    auto b = hotspot("b", {4, 4});
    auto g = goer("guard", {1, 1});
    // The goer shares the place of "a", and this run lets the contact put it into that hotspot,
    // which the conditions below rely on. "b" lies apart and serves as the place to walk to.
    run();
    const Value payload(&hs(h));
    tarnwick::engine::ai::AIComponentNode entry;
    entry.entity = g.get();
    entry.ai = g->get<AIComponent>();
    Ref<tarnwick::engine::ai::AINode> node = b->get<HotspotComponent>()->aiNode;
    // Each entry is arranged to be true while the system works, the last by negation, so that a
    // later false means the link to the system is cut.
    auto answers = [&] {
        return std::vector<bool>{
            (*ai->stepHandler("gotoHotspot"))(parse(R"({"name": "b"})"), g.get(), nullptr).has_value(),
            ai->conditionCallbacks.at("atHotspot")(parse(R"({"names": ["a"]})"), g.get()),
            ai->conditionCallbacks.at("notAtHotspot")(parse(R"({"names": ["b"]})"), g.get()),
            ai->triggerConditionCallbacks.at("otherAtHotspot")(parse(R"({"names": ["a"]})"), nullptr, g.get()),
            ai->triggerCallbacks.at("enteredHotspot")(parse(R"({"names": ["a"]})"), g.get(), nullptr, payload),
            !(*ai->nodeHandler(*node))(*node, entry, 0.1),  // walking on: not finished
        };
    };
    EXPECT_EQ(answers(), std::vector<bool>(6, true));
    // Removal and release are checked apart: here the system object still exists through the
    // fixture's reference, and below that reference is dropped, so handlers that kept a bare
    // pointer would fail there.
    engine->removeSystem(hotspots.get());
    EXPECT_EQ(answers(), std::vector<bool>(6, false)) << "the system has left";
    hotspots = nullptr;  // freed: only the planner's handlers are left
    EXPECT_EQ(answers(), std::vector<bool>(6, false)) << "the system is gone";
    hotspots = runtime::make<HotspotSystem>();  // for the fixture's tear-down
}

// --- Presence ------------------------------------------------------------------------------

class HotspotPresence : public HotspotFixture {};

TEST_F(HotspotPresence, EnteringAndLeavingRaiseEventsInContactOrder) {
    auto a = hotspot("a", {5, 5});
    // The centres are 0.3 apart and the goer is later put midway at 5.15, so a single move brings
    // it into contact with both.
    auto b = hotspot("b", {5.3, 5});  // overlapping a
    auto g = goer("guard", {20, 20});
    auto other = goer("other", {30, 30});
    EXPECT_TRUE(run().empty());
    moveTo(g, {5.15, 5});
    const auto entered = run();
    // Two hotspots with two events each make four.
    ASSERT_EQ(entered.size(), 4u);
    // Both enter events (the goer's own and everyone's) per hotspot, in contact order.
    const std::string first = entered[0].substr(entered[0].size() - 1);
    // The physics world decides which contact comes first, so the test reads the first name from
    // the last letter of the log line and derives the other.
    const std::string second = first == "a" ? "b" : "a";
    EXPECT_EQ(entered[0], "enteredHotspot guard " + first);
    EXPECT_EQ(entered[1], "otherEnteredHotspot */guard " + first);
    EXPECT_EQ(entered[2], "enteredHotspot guard " + second);
    EXPECT_EQ(entered[3], "otherEnteredHotspot */guard " + second);
    EXPECT_EQ(goerOf(g).currentHotspots.size(), 2u);
    EXPECT_TRUE(hotspots->atHotspot(parse(R"({"names": ["a"]})"), g.get()));
    // The goer stands in two hotspots, yet empty parameters still give false, by the same rule as
    // matching.
    EXPECT_FALSE(hotspots->atHotspot(parse("{}"), g.get()));
    EXPECT_TRUE(hotspots->atHotspotTriggerConditionHandler(parse(R"({"names": ["b"]})"), g.get(), nullptr));
    // The third argument is the one whose presence is tested: the guard stands in "b" while the
    // other goer is far away.
    EXPECT_TRUE(hotspots->otherAtHotspotTriggerConditionHandler(parse(R"({"names": ["b"]})"), other.get(), g.get()));
    // A hotspot entity passed as the other one is no goer, so it is at no hotspot; the negated
    // condition below is therefore true for it.
    EXPECT_FALSE(hotspots->otherAtHotspotTriggerConditionHandler(parse(R"({"names": ["b"]})"), g.get(), a.get()));
    EXPECT_TRUE(hotspots->otherNotAtHotspotTriggerConditionHandler(parse(R"({"names": ["b"]})"), g.get(), a.get()));
    EXPECT_TRUE(run(4).empty()) << "staying raises nothing";

    // The goer has not moved and the bodies still overlap, so the leave events come from the
    // enabled flag and not from a lost contact.
    hs(a).set_enabled(false);
    EXPECT_EQ(run(), (std::vector<std::string>{"leftHotspot guard a", "otherLeftHotspot */guard a"}))
        << "a disabled hotspot counts as left";
    EXPECT_FALSE(hotspots->atHotspot(parse(R"({"names": ["a"]})"), g.get()));
    moveTo(g, {20, 20});
    EXPECT_EQ(run(), (std::vector<std::string>{"leftHotspot guard b", "otherLeftHotspot */guard b"}));
    EXPECT_TRUE(goerOf(g).currentHotspots.empty());
}

TEST_F(HotspotPresence, NothingHappensInAFrameWithoutTime) {
    auto h = hotspot("a", {5, 5});
    auto g = goer("guard", {5, 5});
    EXPECT_EQ(run().size(), 2u);
    hs(h).set_enabled(false);
    // With a zero time step the update leaves the list of current hotspots alone, although the
    // hotspot is already disabled. The change is not lost: the next update with time reports it.
    hotspots->updateNode(goerNode(g), 0);
    EXPECT_TRUE(ai->triggerQueue.empty());
    EXPECT_EQ(goerOf(g).currentHotspots.size(), 1u);
    hotspots->updateNode(goerNode(g), 0.1);
    // One leave event is for the goer itself and one for everyone else.
    EXPECT_EQ(ai->triggerQueue.size(), 2u);
    EXPECT_TRUE(goerOf(g).currentHotspots.empty());
}

TEST_F(HotspotPresence, TheCrewCompletesObjectives) {
    const struct {
        const char* team;
        bool completes;
    } cases[] = {{"goons", true}, {"guards", false}, {"", false}};
    double x = 0;
    for (const auto& c : cases) {
        // The places are 10 apart, so a goer left over from an earlier row does not touch the next
        // target.
        x += 10;
        auto h = hotspot(std::string("target ") + c.team, {x, 5});
        h->add(Component::create<ObjectiveComponent>().get());
        goer(std::string("goer ") + c.team, {x, 5}, c.team);
        run();
        // Entering completes the objective for the team "goons"; another team, or none, leaves it
        // open.
        EXPECT_EQ(h->get<ObjectiveComponent>()->wasCompleted, c.completes) << c.team;
    }
}

// --- The watch over the plan ---------------------------------------------------------------

class HotspotPlanWatch : public HotspotFixture {
protected:
    // A plan of `plain` plain waypoints, the hotspot node and, optionally, an approach entry.
    void plan(const Ref<Entity>& g, const Ref<Entity>& h, int plain, Value approach = {}) {
        auto p = runtime::make<Plan>();
        for (int i = 0; i < plain; ++i) p->push(runtime::make<AINode>(nullptr, Vec2(i, 0)));
        // The node is the hotspot's own, not a copy, so the tests can find it again in the plan by
        // address.
        p->push(Ref<AINode>(nodeOf(h)));
        if (!approach.isNull()) p->push(runtime::make<AlmostAtHotspotAINode>(approach));
        g->get<AIComponent>()->currentPlan = p;
        // Cleared so that a true value after an update shows that the update itself asked for a
        // new state.
        g->get<AIComponent>()->checkState = false;
    }
    // The current plan is dereferenced unchecked, so plan() has to run first.
    static Plan& planOf(const Ref<Entity>& g) { return *g->get<AIComponent>()->currentPlan; }
    // This updates the one goer without a physics step, so the contacts are still those of the
    // last run().
    void update(const Ref<Entity>& g) { hotspots->updateNode(goerNode(g), 0.1); }
};

TEST_F(HotspotPlanWatch, AnApproachStartsItsStateOnlyWhenCloserThanItsDistance) {
    // The step looks its state up by name in this table, so the table must be filled before the
    // step handler is called.
    ai->allAIStates = std::make_unique<runtime::StringTable<Ref<runtime::Record>>>();
    const Value sit = parse(R"({"name": "sit", "steps": [{"name": "enableHotspot", "params": {}}]})");
    (*ai->allAIStates)["sit"] = Ref<runtime::Record>(sit.as<runtime::Record>());
    auto h = hotspot("chair", {5, 5});
    auto g = goer("guard", {8, 5});
    auto step = ai->stepHandler("almostAtHotspot");
    auto approach = (*step)(parse(R"({"distance": 2, "state": "sit"})"), g.get(), nullptr);
    ASSERT_TRUE(approach);
    const Value params = static_cast<AlmostAtHotspotAINode&>(*approach->nodes[0]).params;
    // The step replaces the name "sit" in its parameters by the loaded record, which the watch
    // later takes the steps from.
    ASSERT_TRUE(runtime::getField(params, "state").as<runtime::Record>()) << "the loaded state";
    plan(g, h, 1, params);
    update(g);
    ASSERT_EQ(planOf(g).length(), 3);
    // The approach entry already carries the removal mark while it waits, so the mark by itself
    // does not take it out of the plan.
    EXPECT_TRUE(planOf(g).steps[2]->killme);
    moveTo(g, {7, 5});  // exactly 2 away
    update(g);
    EXPECT_EQ(planOf(g).length(), 3);
    // Now 1.9 away, which is less than 2; at exactly 2 nothing happened, so the comparison is
    // strict.
    moveTo(g, {6.9, 5});
    update(g);
    // The length stays 3 because one entry goes and one comes: the state's step is put at the
    // front, followed by the plain waypoint and the hotspot node.
    ASSERT_EQ(planOf(g).length(), 3) << "the approach entry gives way to the state's step";
    EXPECT_TRUE(planOf(g).steps[0]->getClass() == &SetHotspotStateAINode::staticClass());
    EXPECT_EQ(planOf(g).steps[2].get(), nodeOf(h));
}

TEST_F(HotspotPlanWatch, AnApproachToAStateThatIsNotLoadedIsDroppedWithATrace) {
    auto h = hotspot("chair", {5, 5});
    // Half a unit away is already within the distance of 2, so the first update acts on the
    // approach.
    auto g = goer("guard", {5.5, 5});
    auto approach = (*ai->stepHandler("almostAtHotspot"))(parse(R"({"distance": 2, "state": "nap"})"), g.get(), nullptr);
    plan(g, h, 1, static_cast<AlmostAtHotspotAINode&>(*approach->nodes[0]).params);
    // The capture has to exist before the update, which writes the trace.
    runtime::trace::Capture capture;
    update(g);
    EXPECT_TRUE(capture.contains("almostAtHotspot: no loaded AI state nap")) << capture.text();
    ASSERT_EQ(planOf(g).length(), 2) << "the goer walks on to the hotspot";
    EXPECT_EQ(planOf(g).steps[1].get(), nodeOf(h));
}

TEST_F(HotspotPlanWatch, TheHotspotIsWatchedOnlyWithinTheCheckDepth) {
    auto h = hotspot("post", {5, 5});
    auto g = goer("guard", {5, 5});
    run();  // the goer stands in the hotspot
    plan(g, h, 4);
    update(g);
    EXPECT_EQ(planOf(g).length(), 5) << "four plain waypoints ahead: not watched yet";
    // Dropping two waypoints stands for walking them. Two plain ones remain before the hotspot,
    // which is now near enough in the plan to be watched.
    planOf(g).removeFirst();
    planOf(g).removeFirst();
    update(g);
    // Both remaining waypoints are dropped together and the hotspot node is kept, so the plan can
    // still finish there.
    ASSERT_EQ(planOf(g).length(), 1) << "standing in it, the goer skips the way there";
    EXPECT_EQ(planOf(g).first(), nodeOf(h));
}

// The distance is inclusive, unlike that of an approach: with a limit of 3 a goer at 5 keeps its
// plan and one at exactly 3 gives up. A limit of -1 lifts the restriction, so even 10 away is near
// enough.
TEST_F(HotspotPlanWatch, AGoerGivesUpAHotspotSomeoneElseHolds) {
    const struct {
        double distance;   // occupancyCheckDistance
        double at;         // the goer's distance from the hotspot
        bool givesUp;
    } cases[] = {{3, 5, false}, {3, 3, true}, {-1, 10, true}};
    double x = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        x += 30;
        auto h = hotspot("post", {x, 5});
        goer("sitter", {x, 5});
        auto g = goer("guard", {x + c.at, 5});
        // The check is off by default and has to be requested per goer.
        goerOf(g).checkForOccupancy = true;
        goerOf(g).occupancyCheckDistance = c.distance;
        // The run registers the sitter's contact; until then the hotspot does not count as held.
        run();
        plan(g, h, 1);
        update(g);
        EXPECT_EQ(planOf(g).empty(), c.givesUp) << c.distance << " " << c.at;
        // Giving up empties the plan, asks for a new state check and switches the occupancy check
        // off again; otherwise all three stay as they were.
        EXPECT_EQ(g->get<AIComponent>()->checkState, c.givesUp);
        EXPECT_EQ(goerOf(g).checkForOccupancy, !c.givesUp);
    }
}

TEST_F(HotspotPlanWatch, AHotspotHeldByTheTargetOrDisabled) {
    auto h = hotspot("post", {5, 5});
    auto target = goer("target", {5, 5});
    auto g = goer("guard", {6, 5});
    goerOf(g).checkForOccupancy = true;
    // The guard is 1 away, inside the default check distance of 3, so being the target is what
    // keeps the holder from driving it off.
    g->get<AIComponent>()->targetEntity = target;
    run();
    plan(g, h, 1);
    update(g);
    EXPECT_EQ(planOf(g).length(), 2) << "the target may stand there";
    // Disabling overrides the exception for the target: the plan is dropped although the same
    // entity still stands there.
    hs(h).set_enabled(false);
    update(g);
    EXPECT_TRUE(planOf(g).empty());
    EXPECT_TRUE(g->get<AIComponent>()->checkState);
}

}  // namespace
}  // namespace navigation_test
