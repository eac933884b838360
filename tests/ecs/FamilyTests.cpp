#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TestComponents.h"

using ecs::core::ComponentMatchingFamily;
using ecs::core::Engine;
using ecs::core::Entity;
using ecs::core::Node;
using runtime::Ref;
using namespace ecstest;

namespace {

struct HealthNode : Node {
    Health* health = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};
struct VelocityNode : Node {
    Velocity* velocity = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};
// A node class without components: its list holds every entity.
struct AnyNode : Node {
    static const ecs::core::NodeClass& nodeClass() {
        static const auto cls = ecs::core::NodeClass::make<AnyNode>("test.AnyNode", {});
        return cls;
    }
};

}  // namespace

QUENDREL_DEFINE_NODE(HealthNode, health)
QUENDREL_DEFINE_NODE(VelocityNode, velocity)

namespace {

// Writes "+name" and "-name" into one shared log as the watched list gains and loses nodes.
struct NamedWatch {
    NamedWatch(std::string n, std::vector<std::string>* log) : name(std::move(n)), events(log) {}
    std::string name;
    std::vector<std::string>* events;
    std::function<void(Node*)> onAdd, onRemove;  // run after the entry is written
    void added(Node* n) {
        events->push_back("+" + name);
        if (onAdd) onAdd(n);
    }
    void removed(Node* n) {
        events->push_back("-" + name);
        if (onRemove) onRemove(n);
    }
    void watch(ecs::core::NodeList& list) {
        list.nodeAdded.add<&NamedWatch::added>(this);
        list.nodeRemoved.add<&NamedWatch::removed>(this);
    }
};

std::string joined(const std::vector<std::string>& events) {
    std::string out;
    for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
}

struct NodeLog {
    std::vector<Node*> added, removed;
    void onAdded(Node* n) { added.push_back(n); }
    void onRemoved(Node* n) { removed.push_back(n); }
    void watch(ecs::core::NodeList& list) {
        list.nodeAdded.add<&NodeLog::onAdded>(this);
        list.nodeRemoved.add<&NodeLog::onRemoved>(this);
    }
};

class FamilyTest : public testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
    Ref<Entity> mover(const char* name = "m") {
        auto e = Entity::construct({}, nullptr, false, name);
        e->add(Component::create<Position>().get()).add(Component::create<Velocity>().get());
        return e;
    }
    NodeLog log;  // outlives the engine, which reports its nodes as it goes
    Ref<Engine> engine = runtime::make<Engine>();
};

TEST_F(FamilyTest, AnEntityGetsItsNodeWhenTheLastComponentArrives) {
    ecs::core::NodeList& list = engine->getNodeList<MoveNode>();
    log.watch(list);
    auto e = Entity::construct();
    engine->addEntity(e.get());
    e->add(Component::create<Position>().get());
    EXPECT_TRUE(log.added.empty());
    auto velocity = Component::create<Velocity>();
    e->add(velocity.get());
    ASSERT_EQ(log.added.size(), 1u);
    auto* node = static_cast<MoveNode*>(log.added[0]);
    EXPECT_EQ(node->entity, e.get());
    EXPECT_EQ(node->position, e->get<Position>());
    EXPECT_EQ(node->velocity, velocity.get());
    e->add(Component::create<Health>().get());  // unrelated
    e->get<Velocity>()->set_enabled(false);     // disabled still counts
    EXPECT_EQ(log.added.size(), 1u);
    EXPECT_TRUE(log.removed.empty());
    EXPECT_EQ(list.head, node);
}

TEST_F(FamilyTest, OnlyRemovingAListedComponentRemovesTheNode) {
    auto e = mover();
    e->add(Component::create<Health>().get());
    engine->addEntity(e.get());
    log.watch(engine->getNodeList<MoveNode>());
    e->remove<Health>();
    EXPECT_TRUE(log.removed.empty());
    e->remove<Velocity>();
    EXPECT_EQ(log.removed.size(), 1u);
    EXPECT_TRUE(engine->getNodeList<MoveNode>().empty());
}

// The engine tells each family only of its own classes, from lists it makes per class as
// they first change: a family made afterwards joins them, a released one leaves them.
TEST_F(FamilyTest, AFamilyMadeOrReleasedLaterFollowsTheComponentChanges) {
    engine->getNodeList<PositionNode>();
    auto e = mover();
    engine->addEntity(e.get());
    e->remove<Velocity>();  // the lists of both classes are made, without the move family
    e->add(Component::create<Velocity>().get());
    ecs::core::NodeList& moves = engine->getNodeList<MoveNode>();
    log.watch(moves);
    e->remove<Velocity>();
    EXPECT_EQ(log.removed.size(), 1u);
    e->add(Component::create<Velocity>().get());
    ASSERT_EQ(log.added.size(), 1u);
    EXPECT_EQ(moves.head->entity, e.get());
    engine->releaseNodeList(MoveNode::nodeClass());
    EXPECT_EQ(log.removed.size(), 2u);
    e->remove<Velocity>();  // reaches no released family (freed: ASan would tell)
    e->remove<Position>();
    EXPECT_TRUE(engine->getNodeList<PositionNode>().empty());
}

TEST_F(FamilyTest, ASubclassComponentDoesNotSatisfyItsBase) {
    auto e = Entity::construct();
    e->add(Component::create<SubPosition>().get()).add(Component::create<Velocity>().get());
    engine->addEntity(e.get());
    EXPECT_TRUE(engine->getNodeList<MoveNode>().empty());
}

TEST_F(FamilyTest, OutsideAnUpdateARemovedNodeIsClearedAndReusedAtOnce) {
    ComponentMatchingFamily family(MoveNode::nodeClass(), *engine);
    auto e = mover();
    family.newEntity(e.get());
    Node* node = family.nodeList()->head;
    family.removeEntity(e.get());
    EXPECT_EQ(node->entity, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(static_cast<MoveNode*>(node)->position, nullptr);
    auto other = mover();
    family.newEntity(other.get());
    EXPECT_EQ(family.nodeList()->head, node);
    EXPECT_EQ(family.nodePool().created(), 1);
}

TEST_F(FamilyTest, DuringAnUpdateRemovedNodesAreHeldUntilTheUpdateCompletes) {
    ComponentMatchingFamily family(MoveNode::nodeClass(), *engine);
    auto a = mover("a"), b = mover("b"), c = mover("c");
    for (auto* e : {a.get(), b.get(), c.get()}) family.newEntity(e);
    Node* nodeA = family.nodeList()->head;
    Node* nodeB = nodeA->next;
    Position* positionA = a->get<Position>();
    engine->updating = true;
    family.removeEntity(a.get());
    family.removeEntity(b.get());
    EXPECT_EQ(engine->updateComplete.numListeners, 1);  // one release for every removal
    a = nullptr;  // the cache keeps the entity (and so its components) alive
    EXPECT_EQ(nodeA->next, nodeB);
    EXPECT_EQ(static_cast<MoveNode*>(nodeA)->position, positionA);
    EXPECT_EQ(nodeA->entity->name, "a");
    engine->updating = false;
    engine->updateComplete.dispatch();
    EXPECT_EQ(engine->updateComplete.numListeners, 0);
    EXPECT_EQ(nodeB->next, nullptr);
    EXPECT_EQ(family.nodeList()->head->entity, c.get());
    // Both nodes are free again: two more entities make no new node.
    auto d = mover("d"), e = mover("e");
    family.newEntity(d.get());
    family.newEntity(e.get());
    EXPECT_EQ(family.nodePool().created(), 3);
}

// The node a walk stands on may lose one of its components during the update: its fields
// must stay usable until the update completes, even when nothing else holds the component.
TEST_F(FamilyTest, ARemovedComponentOfACachedNodeLivesUntilTheUpdateCompletes) {
    auto a = mover("a");
    engine->addEntity(a.get());
    auto* node = static_cast<MoveNode*>(engine->getNodeList<MoveNode>().head);
    const int before = Velocity::live;
    engine->updating = true;
    a->remove<Velocity>();  // the returned component is dropped at once
    EXPECT_EQ(Velocity::live, before);
    EXPECT_EQ(node->velocity->dx, 0);
    engine->updating = false;
    engine->updateComplete.dispatch();
    EXPECT_EQ(Velocity::live, before - 1);
}

TEST_F(FamilyTest, CleanUpReportsEveryNodeAndForgetsTheEntities) {
    ComponentMatchingFamily family(MoveNode::nodeClass(), *engine);
    auto a = mover("a"), b = mover("b");
    family.newEntity(a.get());
    family.newEntity(b.get());
    log.watch(*family.nodeList());
    family.cleanUp();
    ASSERT_EQ(log.removed.size(), 2u);
    EXPECT_EQ(family.matched(), 0u);
    EXPECT_TRUE(family.nodeList()->empty());
}

TEST_F(FamilyTest, AnEntityIsMatchedOnce) {
    ComponentMatchingFamily family(MoveNode::nodeClass(), *engine);
    auto a = mover();
    family.newEntity(a.get());
    family.componentAddedToEntity(a.get(), &Health::staticClass());
    EXPECT_EQ(family.matched(), 1u);
    EXPECT_EQ(family.nodeList()->head, family.nodeList()->tail);
}

// Engines with a few families and with more than the engine asks one by one (it then looks
// up the entity's own): the padding families come first and hold only entities with a health.
constexpr int kPaddings[] = {0, 20};
Ref<Engine> paddedEngine(int padding) {
    static std::deque<ecs::core::NodeClass> classes;
    while (static_cast<int>(classes.size()) < padding)
        classes.push_back(ecs::core::NodeClass::make<HealthNode>(
            "test.PaddingNode" + std::to_string(classes.size()),
            {ecs::core::NodeClass::field<&HealthNode::health>("health")}));
    auto engine = runtime::make<Engine>();
    for (int i = 0; i < padding; ++i) engine->getNodeList(classes[static_cast<std::size_t>(i)]);
    return engine;
}

// The families hear of an entity coming and going in the order they were made, whatever the
// order of the entity's components, and only those it matches do anything.
TEST_F(FamilyTest, FamiliesHearOfAnEntityInTheOrderTheyWereMade) {
    for (int padding : kPaddings) {
        SCOPED_TRACE(padding);
        Ref<Engine> engine = paddedEngine(padding);
        std::vector<std::string> events;
        NamedWatch health{"health", &events}, move{"move", &events}, velocity{"velocity", &events},
            position{"position", &events}, any{"any", &events};
        health.watch(engine->getNodeList<HealthNode>());
        move.watch(engine->getNodeList<MoveNode>());
        velocity.watch(engine->getNodeList<VelocityNode>());
        position.watch(engine->getNodeList<PositionNode>());
        any.watch(*engine->getNodeList(AnyNode::nodeClass()));

        auto all = Entity::construct();
        all->add(Component::create<Velocity>().get())
            .add(Component::create<Position>().get())
            .add(Component::create<Health>().get());
        auto placed = Entity::construct();
        placed->add(Component::create<Position>().get());
        auto bare = Entity::construct();
        engine->addEntity(all.get());
        EXPECT_EQ(joined(events), "+health +move +velocity +position +any");
        events.clear();
        engine->addEntity(placed.get());
        engine->addEntity(bare.get());
        EXPECT_EQ(joined(events), "+position +any +any");
        events.clear();
        engine->removeEntity(all.get());
        EXPECT_EQ(joined(events), "-health -move -velocity -position -any");
        events.clear();
        engine->removeAllEntities();
        EXPECT_EQ(joined(events), "-position -any -any");
        EXPECT_TRUE(engine->getNodeList(AnyNode::nodeClass())->empty());
    }
}

// The entity lists the families that hold its node in the order they were made, however late
// each took it, and it goes from them in that order.
TEST_F(FamilyTest, AnEntityListsItsFamiliesInTheOrderTheyWereMade) {
    for (int padding : kPaddings) {
        SCOPED_TRACE(padding);
        Ref<Engine> engine = paddedEngine(padding);
        std::vector<std::string> events;
        NamedWatch health{"health", &events}, move{"move", &events}, position{"position", &events};
        health.watch(engine->getNodeList<HealthNode>());
        move.watch(engine->getNodeList<MoveNode>());
        position.watch(engine->getNodeList<PositionNode>());
        auto e = Entity::construct();
        e->add(Component::create<Position>().get());
        engine->addEntity(e.get());
        e->add(Component::create<Velocity>().get());
        e->add(Component::create<Health>().get());
        EXPECT_EQ(joined(events), "+position +move +health");
        // The padding families (made first) hold it too, as it has a health.
        const auto& families = e->familyNodes();
        const auto first = static_cast<std::size_t>(padding);
        EXPECT_EQ(families.size(), first + 3);
        for (std::size_t i = 1; i < families.size(); ++i)
            EXPECT_LT(families[i - 1].family->serial, families[i].family->serial);
        if (families.size() == first + 3) {
            EXPECT_EQ(families[first].node, engine->getNodeList<HealthNode>().head);
            EXPECT_EQ(e->nodeIn(families[first + 2].family), engine->getNodeList<PositionNode>().head);
        }
        events.clear();
        e->remove<Velocity>();
        EXPECT_EQ(joined(events), "-move");
        EXPECT_EQ(e->familyNodes().size(), first + 2);
        events.clear();
        engine->removeEntity(e.get());
        EXPECT_EQ(joined(events), "-health -position");
        EXPECT_TRUE(e->familyNodes().empty());
    }
}

// The engine keeps, per set of component classes, the families an entity of that set may
// join: entities of one set in any order of components all find them, and a family made or
// released between two entities of a set is heard (or not) by the second.
TEST_F(FamilyTest, EntitiesOfOneSetOfClassesFindTheFamiliesAsTheyAreWhenTheyComeIn) {
    for (int padding : kPaddings) {
        SCOPED_TRACE(padding);
        Ref<Engine> engine = paddedEngine(padding);
        std::vector<std::string> events;
        NamedWatch move{"move", &events}, position{"position", &events};
        move.watch(engine->getNodeList<MoveNode>());
        auto entity = [&engine](bool velocityFirst) {
            auto e = Entity::construct();
            if (velocityFirst) e->add(Component::create<Velocity>().get());
            e->add(Component::create<Position>().get());
            if (!velocityFirst) e->add(Component::create<Velocity>().get());
            engine->addEntity(e.get());
            return e;
        };
        auto first = entity(false);
        auto second = entity(true);
        EXPECT_EQ(joined(events), "+move +move");
        events.clear();
        ecs::core::NodeList& positions = engine->getNodeList<PositionNode>();  // takes the two
        position.watch(positions);
        ASSERT_TRUE(positions.head && positions.head->next);
        EXPECT_EQ(positions.head->next, positions.tail);
        auto third = entity(false);
        EXPECT_EQ(joined(events), "+move +position");
        events.clear();
        engine->releaseNodeList(MoveNode::nodeClass());
        events.clear();
        auto fourth = entity(true);  // reaches no released family (freed: ASan would tell)
        EXPECT_EQ(joined(events), "+position");
        EXPECT_EQ(positions.tail->entity, fourth.get());
        engine->removeAllEntities();
    }
}

// A listener that makes or releases families while an entity comes or goes: the walk goes on
// over the families as they are then, none is told twice and none is left holding the entity.
TEST_F(FamilyTest, FamiliesMadeOrReleasedByAListenerOnTheWayAreKeptInStep) {
    for (int padding : kPaddings) {
        SCOPED_TRACE(padding);
        Ref<Engine> engine = paddedEngine(padding);
        std::vector<std::string> events;
        NamedWatch move{"move", &events}, position{"position", &events}, velocity{"velocity", &events};
        move.watch(engine->getNodeList<MoveNode>());
        position.watch(engine->getNodeList<PositionNode>());
        velocity.watch(engine->getNodeList<VelocityNode>());
        // Coming in: the move family's listener makes the health family, which takes the
        // entity as it is filled; the velocity family still hears of it after the position one.
        move.onAdd = [&](Node*) { engine->getNodeList<HealthNode>(); };
        auto e = Entity::construct();
        e->add(Component::create<Position>().get())
            .add(Component::create<Velocity>().get())
            .add(Component::create<Health>().get());
        engine->addEntity(e.get());
        EXPECT_EQ(joined(events), "+move +position +velocity");
        ecs::core::NodeList& healthy = engine->getNodeList<HealthNode>();
        EXPECT_EQ(healthy.head, healthy.tail);
        ASSERT_TRUE(healthy.head);
        EXPECT_EQ(healthy.head->entity, e.get());
        // Going: the position family's listener releases the move family, made before it; the
        // families after it still let the entity go.
        move.onAdd = nullptr;
        position.onRemove = [&](Node*) { engine->releaseNodeList(MoveNode::nodeClass()); };
        events.clear();
        engine->removeEntity(e.get());
        EXPECT_EQ(joined(events), "-move -position -velocity");
        EXPECT_TRUE(engine->getNodeList<VelocityNode>().empty());
        EXPECT_TRUE(engine->getNodeList<HealthNode>().empty());
    }
}

}  // namespace
