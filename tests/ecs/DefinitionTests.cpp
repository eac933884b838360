/*
 * Checks how entities are built from definitions: records with a list of component entries,
 * optional children, a name, and an "extend" link to an ancestor. Parameters of the same class are
 * merged along that chain, then each entity gets its own copies and its components are constructed
 * from them. Further tests cover pools of reusable entities, which are kept per definition in
 * static state and must be cleared by the test that fills them. The rest exercise the merge and
 * copy helpers directly, including on data that contains itself, which has to end in a trace and
 * not in endless recursion.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "runtime/Json.h"
#include "runtime/Trace.h"

using ecs::ClassMap;
using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using namespace ecstest;

namespace {

std::string json(const Value& v) { return runtime::json::stringify(v); }

// Needs valid JSON, because the parse result is dereferenced straight away.
Value parse(const char* text) { return *runtime::json::parse(text); }

// A definition { components: [entries...], ...extra }.
Value definition(std::initializer_list<Value> components,
                 std::initializer_list<std::pair<const char*, Value>> extra = {}) {
    auto d = runtime::newRecord();
    d->set("components", array(components));
    for (const auto& [k, v] : extra) d->set(k, v);
    return Value(d);
}

// Lists classes in the order the entity reports them, so the tests can check inherited order as
// well as content.
std::vector<std::string> definedTypeNames(const Entity& e) {
    std::vector<std::string> out;
    for (auto* c : e.getAllComponentTypes()) out.push_back(c->name());
    return out;
}

// Stops after the merge and builds no entity, so the result shows the parameters themselves and
// not what a component made of them.
std::string merged(const Value& d, const runtime::Class& cls) {
    ClassMap<Value> map;
    Entity::extendComponentDefinition(d, map);
    return json(map.get(&cls));
}

class DefinitionTest : public testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        // The log is shared between tests; clearing it here keeps one test's hook calls out of the
        // next.
        hookLog.clear();
    }
    const runtime::Class& T = Position::staticClass();
    const runtime::Class& S = Health::staticClass();
    const runtime::Class& U = Velocity::staticClass();
};

TEST_F(DefinitionTest, ExtendingMergesParametersAndKeepsTheInheritedOrder) {
    Value a = definition({entry(T, parse(R"({"x":1,"y":2})")), entry(S, record({}))});
    // The derived definition repeats Position: x comes from the ancestor, y changes from 2 to 5
    // and z is new. Position and Health keep their inherited places, and Velocity, which the
    // ancestor lacks, is appended.
    Value b = definition({entry(T, parse(R"({"y":5,"z":3})")), entry(U, record({}))}, {{"extend", a}});
    auto e = Entity::construct(b);
    EXPECT_EQ(definedTypeNames(*e), (std::vector<std::string>{"test.Position", "test.Health", "test.Velocity"}));
    EXPECT_EQ(merged(b, T), R"({"x":1,"y":5,"z":3})");
    EXPECT_DOUBLE_EQ(e->get<Position>()->x, 1);
    EXPECT_DOUBLE_EQ(e->get<Position>()->y, 5);
}

TEST_F(DefinitionTest, ParameterValuesMergeByKind) {
    struct Case {
        const char* inherited;
        const char* derived;
        const char* merged;
    };
    // Records merge key by key at each depth shown, and plain values are replaced. A number does
    // not displace a record, though: {"anim":7} over {"idle":"i"} leaves the inherited record as
    // it was.
    const Case cases[] = {
        {R"({"anim":{"idle":"i","run":"r"}})", R"({"anim":{"run":"q"}})",
         R"({"anim":{"idle":"i","run":"q"}})"},
        {R"({"anim":{"a":{"b":1,"c":2}}})", R"({"anim":{"a":{"c":3}}})", R"({"anim":{"a":{"b":1,"c":3}}})"},
        {R"({"items":[1,2,3]})", R"({"items":[4]})", R"({"items":[4]})"},  // arrays are replaced whole
        {R"({"x":1})", R"({"x":null})", R"({"x":1})"},                     // null does not clear
        {R"({"x":1})", R"({"x":"text"})", R"({"x":"text"})"},
        {R"({"anim":{"idle":"i"}})", R"({"anim":7})", R"({"anim":{"idle":"i"}})"},
        {R"({"x":1})", R"({"y":2})", R"({"x":1,"y":2})"},
    };
    for (const Case& c : cases) {
        Value a = definition({entry(T, parse(c.inherited))});
        Value b = definition({entry(T, parse(c.derived))}, {{"extend", a}});
        EXPECT_EQ(merged(b, T), c.merged) << c.inherited << " + " << c.derived;
    }
}

TEST_F(DefinitionTest, AnAncestorWithoutComponentsEndsComponentInheritance) {
    Value a = definition({entry(S, record({}))}, {{"name", Value("a-name")},
                                                  {"children", array({record({{"tag", Value("fromA")}})})}});
    // This middle definition has no "components" at all, so Health from the ancestor above it is
    // not inherited. Its own children and those of the ancestor still are.
    Value b = record({{"extend", a}, {"children", array({record({{"tag", Value("fromB")}})})}});
    Value c = definition({entry(T, record({}))},
                         {{"extend", b}, {"children", array({record({{"tag", Value("fromC")}})})}});
    auto e = Entity::construct(c);
    EXPECT_EQ(definedTypeNames(*e), std::vector<std::string>{"test.Position"});
    std::vector<std::string> tags;
    for (const auto& child : e->children()) tags.push_back(child->tag.value_or(""));
    // Children add up along the chain, starting from the most distant ancestor.
    EXPECT_EQ(tags, (std::vector<std::string>{"fromA", "fromB", "fromC"}));
    EXPECT_EQ(e->name, "a-name");  // names do come through the chain
    EXPECT_EQ(Entity::construct(c, nullptr, false, "given")->name, "given");
    // An empty string counts as a name that was given and beats the inherited "a-name"; leaving
    // the argument out does not.
    EXPECT_EQ(Entity::construct(c, nullptr, false, "")->name, "");
}

// Definitions that extend or contain themselves are built as far as they go, with a trace,
// instead of hanging or overflowing the stack.
TEST_F(DefinitionTest, DefinitionsThatExtendOrContainThemselvesAreCut) {
    Value av = definition({entry(T, parse(R"({"x":1})"))}, {{"name", Value("A")}});
    // Kept so that the record can be changed after the definition that extends it exists, which is
    // how the loop is closed.
    auto* a = av.as<runtime::Record>();
    Value b = definition({entry(U, record({}))}, {{"extend", av}});
    a->set("extend", b);
    {
        runtime::trace::Capture trace;
        Ref<Entity> e = Entity::create(b);
        // The walk goes round the loop many times before it is cut, yet each class turns up once,
        // with the ancestor's first.
        EXPECT_EQ(definedTypeNames(*e), (std::vector<std::string>{T.name(), U.name()}));
        EXPECT_EQ(e->name, "A");
        EXPECT_TRUE(trace.contains("\"extend\" chain too long")) << trace.text();
    }
    Value nestv = definition({entry(T, record({}))});
    auto* nest = nestv.as<runtime::Record>();
    nest->set("children", array({nestv}));
    {
        runtime::trace::Capture trace;
        Ref<Entity> e = Entity::create(nestv);
        int depth = 0;
        // Follows first children down to the entity that has none. The test asks for more than 10
        // levels and leaves the exact limit open.
        for (Entity* c = e.get(); !c->children().empty(); c = c->children().front().get()) ++depth;
        EXPECT_GT(depth, 10);
        EXPECT_TRUE(trace.contains("children nested too deep")) << trace.text();
    }
    a->set("extend", Value());  // let the cycles go
    nest->set("children", Value());
}

TEST_F(DefinitionTest, EveryEntityGetsItsOwnParameterRecords) {
    Value d = definition({entry(T, parse(R"({"anim":{"run":"r"}})"))});
    auto e1 = Entity::construct(d);
    auto e2 = Entity::construct(d);
    Value anim1 = e1->get<Position>()->anim;
    ASSERT_TRUE(anim1.is(runtime::Kind::Record));
    // Compares object identity, not content: two entities from one definition must not share the
    // nested record.
    EXPECT_NE(anim1.asObject(), e2->get<Position>()->anim.asObject());
    runtime::setField(anim1, "run", Value("changed"));
    // Reads the parameters back out of the definition's first component entry, where they are
    // stored under "d", to show that changing the entity's copy did not reach them.
    Value stored = runtime::getField(runtime::getField(d, "components").as<runtime::Array>()->get(0), "d");
    EXPECT_EQ(json(stored), R"({"anim":{"run":"r"}})");  // the definition is unchanged
}

TEST_F(DefinitionTest, AParameterNamingAnotherDefinitionStaysThatDefinition) {
    Value effect = definition({entry(S, record({}))});
    Value d = definition({entry(T, record({{"effect", effect}}))});
    auto e = Entity::construct(d);
    // Unlike the plain nested record in the test above, a definition used as a parameter is passed
    // on by identity and not copied.
    EXPECT_EQ(e->get<Position>()->effect.asObject(), effect.asObject());
}

TEST_F(DefinitionTest, AClassThatCannotBuildAComponentIsTracedAndSkipped) {
    runtime::trace::Capture capture;
    // Engine is a class but no component. It stands first so that the Position after it proves
    // that building goes on past the failure.
    Value d = definition({entry(ecs::core::Engine::staticClass(), record({})), entry(T, record({}))});
    auto e = Entity::construct(d);
    EXPECT_EQ(definedTypeNames(*e), std::vector<std::string>{"test.Position"});
    EXPECT_TRUE(capture.contains("Could not construct component: ecs.core.Engine"));
}

TEST_F(DefinitionTest, PooledEntitiesComeBackLastInFirstOut) {
    Value d = definition({entry(T, record({{"label", Value("p")}}))});
    Engine engine;
    auto e1 = Entity::create(d, nullptr, true, "first", "t");
    auto e2 = Entity::create(d, nullptr, true, "second", "t");
    ASSERT_TRUE(e1->poolable && e2->poolable);
    // The pool exists as soon as a poolable entity has been created, before anything has been
    // returned to it.
    ASSERT_NE(Entity::entityPool(d), nullptr);
    engine.addEntity(e1.get());
    engine.addEntity(e2.get());
    // The order matters: the first entity goes in below the second, so the second must come out
    // first.
    engine.removeEntity(e1.get());
    engine.removeEntity(e2.get());
    EXPECT_EQ(Entity::entityPool(d)->size(), 2u);

    hookLog.clear();
    const int id = e2->id;
    auto wouldBeParent = Entity::construct();
    auto again = Entity::create(d, wouldBeParent.get(), true, "ignored", "ignored");
    EXPECT_EQ(again.get(), e2.get());
    // It comes back as it entered the pool; the arguments are not applied.
    EXPECT_EQ(again->id, id);
    EXPECT_EQ(again->name, "second");
    EXPECT_EQ(again->tag, "t");
    EXPECT_EQ(again->parent(), nullptr);
    EXPECT_FALSE(wouldBeParent->hasChildren());
    // Taking an entity from the pool ran the reuse hook of its component, once; "p" is the label
    // from the definition.
    EXPECT_EQ(hookLog, std::vector<std::string>{"reuse p"});
    EXPECT_EQ(Entity::create(d, nullptr, true).get(), e1.get());
    // Both pooled entities are out again by now, so this call has to build a new one.
    auto fresh = Entity::create(d, nullptr, true);
    EXPECT_NE(fresh.get(), e1.get());
    EXPECT_NE(fresh.get(), e2.get());
    EXPECT_TRUE(fresh->poolable);
    // Pools are static and would otherwise carry these entities into later tests.
    Entity::clearEntityPools();
}

TEST_F(DefinitionTest, APoolableEntityThatChangedIsNotPooled) {
    Value d = definition({entry(T, record({}))});
    Engine engine;
    auto e = Entity::create(d, nullptr, true);
    engine.addEntity(e.get());
    // The entity now has a component its definition does not mention, so it no longer matches what
    // the pool promises. On removal the pool stays empty.
    e->add(Component::create<Health>().get());
    engine.removeEntity(e.get());
    EXPECT_TRUE(Entity::entityPool(d)->empty());
    Entity::clearEntityPools();
}

TEST_F(DefinitionTest, ComponentsFromAMapAreCopiedOrStoredDirectly) {
    auto e = Entity::construct();
    Value shared = record({{"anim", record({})}});
    ClassMap<Value> map;
    map.set(&T, shared);
    map.set(&S, Value());
    // With false the parameter values are handed on uncopied, so the component ends up with the
    // same "anim" object as the map. The null parameters stored for Health still give a component.
    e->addComponentsFromMap(&map, false);
    EXPECT_EQ(e->get<Position>()->anim.asObject(), runtime::getField(shared, "anim").asObject());
    EXPECT_TRUE(e->has<Health>());

    auto direct = Entity::construct();
    int added = 0;
    // Counts componentAdded signals, to tell a real addition from a call that was skipped.
    struct Counter {
        int* n;
        void on(Entity*, const runtime::Class*) { ++*n; }
    } counter{&added};
    direct->componentAdded.add<&Counter::on>(&counter);
    direct->addComponentFromDefinition(&U, Value(), true, true);
    EXPECT_TRUE(direct->has<Velocity>());
    EXPECT_EQ(added, 1);
    direct->addComponentFromDefinition(&U, Value());  // already there: skipped
    EXPECT_EQ(added, 1);
}

TEST(EntityMerge, ValuesOtherThanRecordsAreReplacedWhole) {
    // A null on either side gives way to the other value, so a derived null cannot erase anything.
    EXPECT_EQ(json(Entity::merge(Value(), Value(2))), "2");
    EXPECT_EQ(json(Entity::merge(Value(1), Value())), "1");
    EXPECT_EQ(json(Entity::merge(Value("a"), Value("b"))), R"("b")");
    EXPECT_EQ(json(Entity::merge(parse("[1,2]"), parse("[3]"))), "[3]");
    EXPECT_EQ(json(Entity::merge(parse(R"({"a":1})"), Value(5))), R"({"a":1})");
}

TEST(EntityDeepCopy, CopiesContainersAndSharesInstances) {
    Value list = parse(R"({"a":[{"b":1}],"s":"text","n":2})");
    Value copy = Entity::deepCopy(list);
    EXPECT_EQ(json(copy), json(list));
    Value innerCopy = runtime::getField(copy, "a");
    // The text is equal but the inner array is a different object, so the copy goes below the top
    // level.
    EXPECT_NE(innerCopy.asObject(), runtime::getField(list, "a").asObject());
    auto map = runtime::make<runtime::StringMap>();
    map->map.set("k", list);
    Value mapCopy = Entity::deepCopy(Value(map));
    ASSERT_TRUE(mapCopy.is(runtime::Kind::StringMap));
    // Values inside a string map are copied too, not just the map around them.
    EXPECT_NE(mapCopy.as<runtime::StringMap>()->map.find("k")->asObject(), list.asObject());
    auto engine = runtime::make<Engine>();
    // An instance of a class is not data to copy: the result is the same engine object.
    EXPECT_EQ(Entity::deepCopy(Value(engine)).asObject(), engine.get());
}

// Data that contains itself, or nests past any definition's depth, fails to copy or merge
// with a trace line instead of overflowing the stack.
TEST(EntityDeepCopy, CyclicOrTooDeepDataFailsWithATrace) {
    auto cyclic = runtime::newRecord();
    cyclic->set("self", Value(cyclic));
    auto deep = runtime::newArray();
    Value deepest(deep);
    // Wraps the array 100000 times. There is no loop in this data, so it is depth alone that must
    // make the copy fail.
    for (int i = 0; i < 100000; ++i) {
        auto outer = runtime::newArray();
        outer->push(deepest);
        deepest = Value(outer);
    }
    auto looped = runtime::newArray();
    looped->push(Value(looped));
    for (const auto& [label, bad] :
         std::initializer_list<std::pair<const char*, Value>>{{"a cyclic record", Value(cyclic)},
                                                              {"the deepest nesting", deepest},
                                                              {"a looped array", Value(looped)}}) {
        SCOPED_TRACE(label);
        runtime::trace::Capture trace;
        EXPECT_TRUE(Entity::deepCopy(bad).isNull());
        EXPECT_TRUE(trace.contains("nested too deep to copy")) << trace.text();
    }
    {
        runtime::trace::Capture trace;
        // Both sides hold themselves under the same key, so merging that key leads back to the
        // same pair of records.
        EXPECT_TRUE(Entity::merge(Value(cyclic), Value(cyclic)).isNull());
        EXPECT_TRUE(trace.contains("nested too deep to merge")) << trace.text();
    }
    // Moderate nesting still copies.
    EXPECT_EQ(json(Entity::deepCopy(parse(R"({"a":{"b":{"c":[[[1]]]}}})"))), R"({"a":{"b":{"c":[[[1]]]}}})");
    // Each container holds a reference to itself and would keep itself alive, so the links are cut
    // by hand.
    cyclic->remove("self");
    looped->items.clear();
}

}  // namespace
