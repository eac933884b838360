/*
 * Checks how an entity stores components by class, signals their changes, sits in a parent and
 * child tree, hands out ids and stops being poolable. The tests share one pattern: build a small
 * entity or tree, make a change, then compare pointers, order or logged strings. Component signals
 * go into a ComponentLog that a test attaches itself, while parent changes are read from the
 * shared hookLog. The fixture registers the test classes and empties hookLog before each test body
 * runs.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using ecs::core::Entity;
using runtime::Ref;
using namespace ecstest;

namespace {

// Logs an entity's component signals.
struct ComponentLog {
    // Tests compare the whole vector, so an extra, missing or swapped signal fails them.
    std::vector<std::string> events;
    void added(Entity*, const runtime::Class* c) { events.push_back("added " + c->name()); }
    void removed(Entity*, const runtime::Class* c) { events.push_back("removed " + c->name()); }
    // Changes made before this call are not recorded, so a test interested in later changes adds
    // its starting components first.
    void watch(Entity& e) {
        e.componentAdded.add<&ComponentLog::added>(this);
        e.componentRemoved.add<&ComponentLog::removed>(this);
    }
};

// Keeps the order getAllComponentTypes() gives, so tests can check a class's place as well as its
// presence.
std::vector<std::string> typeNames(const Entity& e) {
    std::vector<std::string> out;
    for (auto* c : e.getAllComponentTypes()) out.push_back(c->name());
    return out;
}

// A null tag becomes std::nullopt, which leaves the entity untagged instead of tagged with some
// text. The search for untagged children depends on this.
Ref<Entity> named(const char* name, Entity* parent = nullptr, const char* tag = nullptr) {
    return Entity::construct({}, parent, false, name, tag ? Entity::Name(tag) : std::nullopt);
}

class EntityTest : public testing::Test {
protected:
    // hookLog outlives a single test, and entries left in it would break the comparisons of the
    // whole log.
    void SetUp() override {
        registerTestClasses();
        hookLog.clear();
    }
};

TEST_F(EntityTest, AddingUnderAnOccupiedClassReplacesWithBothSignalsAndMovesTheClassLast) {
    for (bool sameComponent : {false, true}) {
        SCOPED_TRACE(sameComponent ? "the stored component again" : "a second component");
        auto e = Entity::construct();
        auto position = Component::create<Position>();
        e->add(position.get()).add(Component::create<Health>().get());
        ComponentLog log;
        // Attached after the first two adds, so the log holds just the signals of the replacement.
        log.watch(*e);
        auto replacement = sameComponent ? position : Component::create<Position>();
        e->add(replacement.get());
        EXPECT_EQ(log.events, (std::vector<std::string>{"removed test.Position", "added test.Position"}));
        EXPECT_EQ(e->get<Position>(), replacement.get());
        // The order was Position, Health. The replaced class leaves its place and goes in again at
        // the end, even when the component is the same object.
        EXPECT_EQ(typeNames(*e), (std::vector<std::string>{"test.Health", "test.Position"}));
        EXPECT_EQ(e->getAll().back(), replacement.get());
    }
}

TEST_F(EntityTest, AComponentIsStoredUnderItsOwnRunTimeClass) {
    auto e = Entity::construct();
    auto sub = Component::create<SubPosition>();
    e->add(sub.get());
    // Lookup goes by the exact class: a stored subclass is not found through its base.
    EXPECT_EQ(e->get<Position>(), nullptr);
    EXPECT_EQ(e->get<SubPosition>(), sub.get());
    e->add(Component::create<SubPosition>().get(), &Position::staticClass());  // an explicit class wins
    EXPECT_NE(e->get<Position>(), nullptr);
}

TEST_F(EntityTest, RemovingAnAbsentClassDoesNothing) {
    auto e = Entity::construct();
    ComponentLog log;
    log.watch(*e);
    EXPECT_EQ(e->remove<Position>(), nullptr);
    EXPECT_TRUE(log.events.empty());
    auto h = Component::create<Health>();
    e->add(h.get());
    EXPECT_EQ(e->remove<Health>().get(), h.get());
    EXPECT_FALSE(e->has<Health>());
    EXPECT_EQ(log.events.back(), "removed test.Health");
}

TEST_F(EntityTest, UnsafeAddTakesAnOccupiedPlaceSilently) {
    auto e = Entity::construct();
    e->add(Component::create<Position>().get()).add(Component::create<Health>().get());
    ComponentLog log;
    log.watch(*e);
    auto other = Component::create<Position>();
    // Unlike add(), this sends no removed signal and keeps the place: Position stays ahead of
    // Health, where add() would have moved it behind.
    e->unsafeAdd(other.get(), Position::staticClass());
    EXPECT_EQ(log.events, std::vector<std::string>{"added test.Position"});
    EXPECT_EQ(typeNames(*e), (std::vector<std::string>{"test.Position", "test.Health"}));
    EXPECT_EQ(e->get<Position>(), other.get());
}

TEST_F(EntityTest, EveryConstructionTakesTheNextId) {
    // Ids are compared relative to this value because other tests construct entities too.
    int before = Entity::idCount;
    auto child = record({});
    // One record listed twice still gives two entities. The parent takes its id before its
    // children: with before at 10, the parent gets 11 and the children 12 and 13.
    auto parent = Entity::construct(record({{"children", array({child, child})}}));
    EXPECT_EQ(parent->id, before + 1);
    ASSERT_EQ(parent->children().size(), 2u);
    EXPECT_EQ(parent->children()[0]->id, before + 2);
    EXPECT_EQ(parent->children()[1]->id, before + 3);
    EXPECT_EQ(parent->children()[1]->parent(), parent.get());
}

TEST_F(EntityTest, ParentChangesReachEveryComponent) {
    auto root = named("root");
    auto other = named("other");
    auto e = named("e");
    e->add(Component::create<Position>().get());
    e->set_parent(root.get());
    e->set_parent(root.get());  // the current parent: nothing happens
    // An entry reads new parent, then old parent. The add above logged nothing, as the entity had
    // no parent yet.
    EXPECT_EQ(hookLog, std::vector<std::string>{"parentChanged root null"});

    hookLog.clear();
    root->addChild(e.get());  // already a child: moves to the end, told (root, root)
    EXPECT_EQ(hookLog, std::vector<std::string>{"parentChanged root root"});

    hookLog.clear();
    other->addChild(e.get());
    e->add(Component::create<Position>().get());  // added under a parent: (parent, null)
    // The second Position replaces the first, yet just the incoming component reports.
    EXPECT_EQ(hookLog, (std::vector<std::string>{"parentChanged other root", "parentChanged other null"}));
    EXPECT_FALSE(root->hasChildren());

    hookLog.clear();
    EXPECT_FALSE(root->removeChild(e.get()));
    EXPECT_TRUE(other->removeChild(e.get()));
    EXPECT_EQ(e->parent(), nullptr);
    // The failed removal from root logs nothing; this entry comes from the removal from other.
    EXPECT_EQ(hookLog, std::vector<std::string>{"parentChanged null other"});
}

TEST_F(EntityTest, AddChildOfAChildMovesItToTheEnd) {
    auto root = named("root");
    auto a = named("a", root.get());
    auto b = named("b", root.get());
    // Turns the order a, b into b, a without listing a twice.
    root->addChild(a.get());
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0].get(), b.get());
    EXPECT_EQ(root->children()[1].get(), a.get());
    EXPECT_EQ(a->getRootEntity(), root.get());
}

TEST_F(EntityTest, AnEntityWithoutChildrenReportsNone) {
    auto e = Entity::construct();
    EXPECT_FALSE(e->hasChildren());
    EXPECT_TRUE(e->children().empty());
    // Asked again because reading children() must not make an empty entity look like a parent.
    EXPECT_FALSE(e->hasChildren());
}

TEST_F(EntityTest, EnablingReachesTheWholeSubtree) {
    auto root = named("root");
    auto middle = named("middle", root.get());  // has no Velocity
    auto leaf = named("leaf", middle.get());
    auto v1 = Component::create<Velocity>();
    auto v2 = Component::create<Velocity>();
    root->add(v1.get());
    leaf->add(v2.get());
    // The walk has to pass through middle, which lacks the class, to reach leaf.
    root->disableComponent(Velocity::staticClass());
    EXPECT_FALSE(v1->enabled());
    EXPECT_FALSE(v2->enabled());
    EXPECT_EQ(v2->enabledWrites, 1);  // through the setter
    root->enableAllComponents();
    EXPECT_TRUE(v1->enabled());
    EXPECT_TRUE(v2->enabled());
}

TEST_F(EntityTest, ChildrenByTagAreFoundDepthFirst) {
    auto root = named("root");
    auto a = named("A", root.get(), "t");
    auto a1 = named("A1", a.get(), "t");
    auto b = named("B", root.get(), "u");
    auto b1 = named("B1", b.get(), "t");
    auto b2 = named("B2", b.get());
    // A comes first, then its child A1. B is left out for its tag "u", but the search still goes
    // below it and finds B1.
    EXPECT_EQ(names(root->getChildEntitiesByTag("t")), "A A1 B1");
    // std::nullopt selects untagged descendants. The root is untagged as well but is not part of
    // its own result.
    EXPECT_EQ(names(root->getChildEntitiesByTag(std::nullopt)), "B2");
}

TEST_F(EntityTest, TextFormNamesTheDefinitionWhenItHasAName) {
    auto e = Entity::construct();
    EXPECT_EQ(e->toString(), "Entity: {}");
    e->add(Component::create<Position>().get());
    EXPECT_EQ(e->toString(), "Entity: {test.Position => Position}");
    auto fromDefinition = Entity::construct(record({{"definitionVarName", Value("crate")}}));
    EXPECT_EQ(fromDefinition->toString(), "Entity ( crate ): {}");
}

TEST_F(EntityTest, ChangesOfComponentsOrChildrenEndPoolability) {
    auto definition = record({});
    struct Case {
        const char* name;
        std::function<void(Entity&)> change;
    };
    // The last case ends poolability although the stranger was no child and nothing is taken out.
    const Case cases[] = {
        {"add", [](Entity& e) { e.add(Component::create<Health>().get()); }},
        {"remove of an absent class", [](Entity& e) { e.remove<Health>(); }},
        {"child", [](Entity& e) { named("child", &e); }},
        {"removing a non-child", [](Entity& e) { e._removeChild(named("stranger").get()); }},
    };
    for (const Case& c : cases) {
        // The subtraction gives the case's index, which works because c is a reference into the
        // array and not a copy.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]) << ": " << c.name);
        auto e = Entity::create(definition, nullptr, true);
        // Checked before the change, so a false value afterwards can be put down to the change.
        ASSERT_TRUE(e->poolable);
        c.change(*e);
        // Removing an absent class changes nothing, so the entity stays poolable.
        EXPECT_EQ(e->poolable, std::string(c.name) == "remove of an absent class") << c.name;
    }
}

TEST_F(EntityTest, ByNameAccessReachesEntities) {
    auto e = named("crate");
    Value v(e.get());
    EXPECT_EQ(runtime::toString(runtime::getField(v, "name")), "crate");
    // The receiver passed here is an empty Value, so the function read from the field must already
    // be bound to the entity.
    runtime::callFunction(Value(), runtime::getField(v, "add"),
                          std::vector<Value>{Value(Component::create<Health>())});
    EXPECT_TRUE(e->has<Health>());
    Value got = runtime::callFunction(Value(), runtime::getField(v, "get"),
                                      std::vector<Value>{classValue(Health::staticClass())});
    EXPECT_EQ(got.as<Health>(), e->get<Health>());
}

}  // namespace
