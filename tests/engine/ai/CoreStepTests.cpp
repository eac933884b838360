/*
 * Runs steps inside short states of one agent and checks what they leave behind in entities,
 * components, flags and saved plans. The run helper puts the steps in a state that can be chosen
 * once, adds an idle state behind it and advances four frames, which leaves time for the choice,
 * the steps and the removals at the end of a frame. Two small component types give the speech and
 * modification steps something to act on. Tests on planning call solveState directly, where a null
 * plan means that a step refused its input.
 */
#include "TestSteps.h"

#include "engine/ai/Speaker.h"
#include "engine/core/GarbageComponent.h"

namespace aitest {

// The game's speaker, as far as the steps see it: a component that implements the planner's
// speaker interface.
class SpeakerComponent : public Component, public tarnwick::engine::ai::Speaker {
    QUENDREL_CLASS(SpeakerComponent)
public:
    void addNewText(const Value& text, bool allowSpamming) override {
        newText = text;
        spam = allowSpamming;
        ++calls;
    }
    Value newText;
    bool spam = false;
    int calls = 0;
};

// A component with a property, for "modifyComponent".
class GaugeComponent : public Component {
    QUENDREL_CLASS(GaugeComponent)
public:
    // Stores ten times the value, so that a write through the setter can be told from a write to
    // the field: a step with level 2 leaves 20 here, a direct write would leave 2.
    virtual double set_level(double v) {
        level = v * 10;
        return v;
    }
    double level = 0;
    int plain = 0;
};

}  // namespace aitest

QUENDREL_DEFINE_CLASS(aitest::SpeakerComponent, "test.SpeakerComponent", &tarnwick::engine::Component::staticClass(),
                      [](auto&) {})
QUENDREL_DEFINE_CLASS(aitest::GaugeComponent, "test.GaugeComponent", &tarnwick::engine::Component::staticClass(),
                      [](runtime::ClassBuilder<aitest::GaugeComponent>& b) {
                          QUENDREL_FIELD(b, level);
                          QUENDREL_SETTER(b, level);
                          QUENDREL_FIELD(b, plain);
                      })

namespace aitest {
namespace {

using tarnwick::engine::core::GarbageComponent;

class CoreStepTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        registerWait(*ai, log);
        waypoint("home", 0, 0);
        // The expected positions below build on this place: the marker's local (1, 0) lands at (3,
        // 1).
        me = agent("me", 2, 1);
        // Definitions: "marker" has a transform at local (1, 0); "bare" has no components.
        auto t = record({{"c", Value(runtime::ClassValue::of(TransformComponent::staticClass()))},
                         {"d", record({{"localPosition", record({{"x", 1}, {"y", 0}})}})}});
        game.definitions->set("marker", record({{"name", "marker"}, {"components", array({t})}}));
        game.definitions->set("bare", record({{"name", "bare"}, {"components", array({})}}));
    }
    // Runs the steps as a state of `me` once; `me` then idles.
    void run(std::initializer_list<Value> steps, Entity* triggering = nullptr) {
        (void)triggering;
        // Each call forces a fresh choice: checkState is set and there is no current plan. The
        // long cooldown then keeps s from running twice, so that idle takes over after it.
        AIComponent& c = aiOf(me);
        c.states = {state("s", steps, {{"cooldown", 1000}}), state("idle", {wait("idle", 1000)})};
        c.checkState = true;
        c.currentPlan = nullptr;
        // A second run in one test would otherwise find s still cooling from the first and go
        // straight to idle.
        c.cooldowns.clear();
        frames(4);
    }
    Entity* named(const char* n) { return engine->getEntityByName(n); }
    Entity* extra(const char* name, const char* tag = nullptr, Entity* parent = nullptr, bool transform = true) {
        // The engine holds the entity once it is added, so the returned raw pointer stays valid
        // there after the local reference is gone.
        auto e = Entity::construct({}, parent, false, name, tag ? std::optional<std::string>(tag) : std::nullopt);
        if (transform) e->add(Component::create<TransformComponent>().get());
        engine->addEntity(e.get());
        return e.get();
    }
    std::vector<std::string> log;
    Entity* me = nullptr;
};

TEST_F(CoreStepTest, InstantStepsRunTogetherAndMaybeContinueCanStopThem) {
    auto maybe = [](Value p) { return entry("maybeContinue", record({{"probability", p}})); };
    // Probability 1 lets the plan go on and 0 ends it: a and b are set, c is never reached. The
    // state is then over and idle is chosen.
    run({entry("setFlag", record({{"name", "a"}})), maybe(1), entry("setFlag", record({{"name", "b"}})), maybe(0),
         entry("setFlag", record({{"name", "c"}}))});
    EXPECT_TRUE(aiOf(me).isFlagSet("a"));
    EXPECT_TRUE(aiOf(me).isFlagSet("b"));
    EXPECT_FALSE(aiOf(me).isFlagSet("c"));
    EXPECT_EQ(aiOf(me).currentStateName, "idle");
    run({entry("maybeContinue"), entry("setFlag", record({{"name", "d"}}))});  // absent: 0
    EXPECT_FALSE(aiOf(me).isFlagSet("d"));
}

TEST_F(CoreStepTest, TargetsComeFromTheParamsOrTheTriggeringEntity) {
    Entity* victim = extra("victim");
    Entity* other = extra("other");
    auto target = [](Entity* e) { return entry("setAsTarget", record({{"targetEntity", Value(e)}})); };
    auto goal = [](std::initializer_list<Value> steps) { return record({{"steps", array(steps)}}); };
    AINode* start = node("home");
    // Without params the step takes the triggering entity. If that is null too, the refusal comes
    // while planning and not while the step runs, so there is no plan at all.
    EXPECT_EQ(ai->solveState(goal({entry("setAsTarget")}).get(), start, me, nullptr), nullptr);
    EXPECT_NE(ai->solveState(goal({entry("setAsTarget")}).get(), start, me, other), nullptr);
    EXPECT_NE(ai->solveState(goal({target(victim)}).get(), start, me, nullptr), nullptr);

    std::vector<std::string> got;
    // The handler writes the acting entity first and the triggering one second, and returns false
    // so that the reaction is asked about but never starts.
    ai->registerTriggerHandler("gotTarget", [&](const Value&, Entity* e, Entity* t, const Value&) {
        got.push_back(*e->name + "<" + *t->name);
        return false;
    });
    aiOf(me).reactions = {record({{"name", "r"}, {"triggers", array({entry("gotTarget")})}, {"steps", array({})}})};
    run({target(victim)});
    EXPECT_EQ(aiOf(me).targetEntity.get(), victim);
    frame();
    EXPECT_EQ(got, std::vector<std::string>{"me<victim"});
    engine->removeEntity(victim);
    Ref<Plan> plan = ai->solveState(goal({target(victim)}).get(), start, me, nullptr);
    EXPECT_EQ(plan, nullptr);  // a dead target cannot be planned
}

TEST_F(CoreStepTest, RemovalsHappenAtTheEndOfTheFrame) {
    extra("a", "loot");
    extra("b", "loot");
    Entity* byName = extra("named", "loot");
    Entity* parent = extra("parent");
    extra("c1", "part", parent);
    extra("c2", "other", parent);
    Entity* byId = extra("byId");
    // One plan with four forms. The last gives 3, which is no entity, as the parent, so it removes
    // nothing; c2 also outlives the step before, since its tag isn't "part".
    run({entry("removeEntity", record({{"name", "named"}, {"tag", "loot"}})),
         entry("removeEntity", record({{"id", byId->id}})),
         entry("removeChildEntitiesByTag", record({{"entity", Value(parent)}, {"tag", "part"}})),
         entry("removeChildEntitiesByTag", record({{"entity", 3}, {"tag", "other"}}))});
    EXPECT_EQ(named("named"), nullptr);
    EXPECT_NE(named("a"), nullptr);  // name wins over tag
    EXPECT_EQ(named("byId"), nullptr);
    EXPECT_EQ(named("c1"), nullptr);
    EXPECT_NE(named("c2"), nullptr);
    (void)byName;
    run({entry("removeEntity", record({{"tag", "loot"}}))});
    EXPECT_EQ(named("a"), nullptr);
    EXPECT_EQ(named("b"), nullptr);

    // Marked now, gone at the end of the frame: the acting entity itself without params.
    const Ref<Entity> keep(me);  // readable after it left the engine
    aiOf(me).states = {state("bye", {entry("removeEntity")})};
    aiOf(me).checkState = true;
    aiOf(me).currentPlan = nullptr;
    // Stops as soon as the removal has happened, and after six frames at the latest, so a step
    // that doesn't work ends in a failed check and not in an endless loop.
    for (int i = 0; i < 6 && me->alive; ++i) frame();
    EXPECT_FALSE(me->alive);
}

TEST_F(CoreStepTest, AttachingEntities) {
    Entity* pending = extra("pending");
    pending->add(GarbageComponent::reusableInstance());
    // Not yet in the engine and without a transform. Attaching has to bring it in, which alive
    // shows below, and give it a transform as well.
    auto loose = Entity::construct({}, nullptr, false, "loose");
    run({entry("attachEntity", record({{"entityToAttach", Value(pending)}})),
         entry("attachEntity", record({{"entityToAttach", Value(loose)}})),
         entry("attachEntityDefinition", record({{"definition", "marker"}}))});
    EXPECT_TRUE(pending->alive);  // the removal was cancelled
    EXPECT_EQ(pending->parent(), me);
    EXPECT_TRUE(loose->alive);
    EXPECT_EQ(loose->parent(), me);
    EXPECT_NE(loose->get<TransformComponent>(), nullptr);
    ASSERT_EQ(me->children().size(), 3u);
    // Children are kept in the order of attaching: pending, loose, then the entity made from the
    // definition. Its place is the parent's (2, 1) plus the local (1, 0), so (3, 1).
    Entity* made = me->children()[2].get();
    EXPECT_TRUE(made->alive);
    EXPECT_EQ(made->get<TransformComponent>()->get_position(), geom::Vec2(3, 1));

    runtime::trace::Capture trace;
    // A step with unusable params is skipped with a trace and doesn't end the plan, which the flag
    // set after both of them proves.
    run({entry("attachEntity", record({{"entityToAttach", 5}})),
         entry("attachEntityDefinition", record({{"definition", "nothing"}})),
         entry("setFlag", record({{"name", "after"}}))});
    EXPECT_TRUE(trace.contains("attachEntity without an entity skipped (entity me)")) << trace.text();
    EXPECT_TRUE(trace.contains("attachEntityDefinition without a definition skipped"));
    EXPECT_TRUE(aiOf(me).isFlagSet("after"));
    EXPECT_EQ(me->children().size(), 3u);
}

TEST_F(CoreStepTest, SpawningInPlaceOfAnotherEntity) {
    Entity* old = extra("old");
    auto* ot = old->get<TransformComponent>();
    ot->localPositionFromValues(10, 20);
    ot->set_localRotation(0.5);
    ot->localScaleFromValues(2, 3);
    auto spawn = [](std::initializer_list<std::pair<const char*, Value>> p) {
        auto r = record({{"definitions", array({"marker"})}});
        for (const auto& [k, v] : p) r->set(k, v);
        return entry("spawnEntityDefinition", r);
    };
    const std::size_t before = engine->entityCount();
    // The replaced entity wins over spawnPosition. The marker's own offset is added to the old
    // place as it is, neither turned by 0.5 nor scaled by 2: (10, 20) + (1, 0) = (11, 20).
    run({spawn({{"replaceEntity", Value(old)}, {"spawnPosition", record({{"x", 99}, {"y", 99}})}})});
    EXPECT_FALSE(old->alive);
    EXPECT_EQ(engine->entityCount(), before);
    // New entities go to the end of the engine's list, so the tail is the one just spawned.
    Entity* made = engine->entities().tail;
    auto* t = made->get<TransformComponent>();
    EXPECT_EQ(t->get_position(), geom::Vec2(11, 20));
    EXPECT_DOUBLE_EQ(t->get_rotation(), 0.5);
    EXPECT_EQ(t->get_localScale(), geom::Vec2(2, 3));
    EXPECT_EQ(made->parent(), nullptr);

    Entity* noTransform = extra("plain", nullptr, nullptr, false);
    // With no transform to copy from, the given position counts: (5, 6) + (1, 0) = (6, 6). The run
    // after this gives neither, so the acting entity's own place is used.
    run({spawn({{"replaceEntity", Value(noTransform)}, {"spawnPosition", record({{"x", 5}, {"y", 6}})}})});
    EXPECT_FALSE(noTransform->alive);
    EXPECT_EQ(engine->entities().tail->get<TransformComponent>()->get_position(), geom::Vec2(6, 6));
    run({spawn({})});
    EXPECT_EQ(engine->entities().tail->get<TransformComponent>()->get_position(), geom::Vec2(3, 1));
    run({entry("spawnEntityDefinition", record({{"definitions", array({"bare"})}}))});
    EXPECT_NE(engine->entities().tail->get<TransformComponent>(), nullptr);  // given one

    runtime::trace::Capture trace;
    const std::size_t count = engine->entityCount();
    run({entry("spawnEntityDefinition", record({{"definitions", array({"missing"})}}))});
    // The acting entity was the last source of a position, so the next spawn has none and is
    // skipped.
    me->remove<TransformComponent>();
    run({spawn({})});
    EXPECT_EQ(engine->entityCount(), count);
    EXPECT_TRUE(trace.contains("spawnEntityDefinition without a definition skipped"));
    EXPECT_TRUE(trace.contains("spawnEntityDefinition at an entity without a transform skipped"));
}

TEST_F(CoreStepTest, SpeechModificationsAndTraces) {
    Component::registerComponentType(GaugeComponent::staticClass());
    me->add(runtime::make<GaugeComponent>().get());  // before the speaker: it is found among the others
    me->add(runtime::make<SpeakerComponent>().get());
    game.definitions->set("hello", record({{"text", "hi"}}));
    run({entry("spawnSpeak", record({{"definitions", array({"hello"})}}))});
    auto* speaker = me->get<SpeakerComponent>();
    EXPECT_EQ(runtime::toString(runtime::getField(speaker->newText, "text")), "hi");
    EXPECT_FALSE(speaker->spam);
    run({entry("spawnSpeak", record({{"definitions", array({"hello"})}, {"allowSpamming", true}}))});
    EXPECT_TRUE(speaker->spam);
    EXPECT_EQ(speaker->calls, 2);

    // The second step names an unknown component and must change nothing; had it reached the
    // gauge, level would be 90 and not 20.
    run({entry("modifyComponent", record({{"component", "GaugeComponent"}, {"values", record({{"level", 2}, {"plain", 7}})}})),
         entry("modifyComponent", record({{"component", "NotAComponent"}, {"values", record({{"level", 9}})}}))});
    auto* gauge = me->get<GaugeComponent>();
    EXPECT_EQ(gauge->level, 20);  // through its setter
    EXPECT_EQ(gauge->plain, 7);

    auto traceNode = runtime::make<tarnwick::engine::ai::TraceAINode>(record({{"text", "x"}}));
    AIComponentNode* n = aiNode(me);
    EXPECT_TRUE(ai->nodeCallbacks.at(&tarnwick::engine::ai::TraceAINode::staticClass())(*traceNode, *n, 0));
    EXPECT_FALSE(traceNode->killme);
    EXPECT_EQ(runtime::toString(traceNode->toStep()), "{ name : trace, params : { text : x } }");
}

TEST_F(CoreStepTest, ClearingTheSavedPlanOfTheRunningStateEndsIt) {
    AIComponent& c = aiOf(me);
    // retainPlan keeps the plan in the state's entry while it runs. Saved and running plan are one
    // object, so clearing the saved one from inside takes away the steps still to come, here the
    // wait named two.
    c.states = {state("job", {wait("one"), entry("clearSavedPlan", record({{"name", "job"}})), wait("two")},
                      {{"retainPlan", true}, {"cooldown", 1000}}),
                state("idle", {wait("idle", 1000)})};
    frames(2);  // chosen
    frames(2);  // one; the plan is saved in the entry
    Ref<Plan> saved(c.getStatePlan("job"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved.get(), c.currentPlan.get());
    frames(2);  // clearSavedPlan empties the running plan: it ends and the AI chooses again
    EXPECT_EQ(c.getStatePlan("job"), saved.get());
    EXPECT_TRUE(saved->empty());
    EXPECT_EQ(c.currentStateName, "idle");
    std::string all;
    for (const auto& s : log) all += s + " ";
    EXPECT_EQ(all.find("two"), std::string::npos);

    // Of another state, it leaves the plan object in place, empty.
    auto other = runtime::make<Plan>();
    other->push(runtime::make<AINode>());
    // The flag "no" is never set, so later can't be chosen and its plan is touched by the step
    // alone.
    c.states = {state("s", {entry("clearSavedPlan", record({{"name", "later"}})),
                            entry("clearSavedPlan", record({{"name", "none"}}))},
                      {{"cooldown", 1000}}),
                state("later", {wait("l")}, {{"conditions", array({entry("flagSet", record({{"name", "no"}}))})}}),
                state("idle", {wait("idle", 1000)})};
    c.replaceStatePlan(other, "later");
    c.checkState = true;
    c.currentPlan = nullptr;
    frames(4);
    EXPECT_EQ(c.getStatePlan("later"), other.get());
    EXPECT_TRUE(other->empty());
}

}  // namespace
}  // namespace aitest
