/*
 * Runs a real engine and checks its bookkeeping: frame counters, the indexes by name, id and tag,
 * node lists, and what happens when systems change things in the middle of an update. Small helper
 * classes record signals and visits, so the tests can compare the order of events as well as the
 * final state. Changes made during an update are the delicate part, because a system may remove
 * the entity or release the list it is walking. The last tests check that teardown frees the
 * components and that scripts can call the engine's methods by name.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestComponents.h"

using ecs::core::Engine;
using ecs::core::Entity;
using ecs::core::Node;
using runtime::Ref;
using namespace ecstest;

namespace {

// Counts the live instances, to see that teardown leaves nothing behind.
class Tracked : public Component {
    QUENDREL_CLASS(Tracked)
public:
    // One count for the whole program, so a test compares it with the value it had at its own
    // start.
    static inline int live = 0;
    Tracked() { ++live; }
    ~Tracked() override { --live; }
};

}  // namespace

QUENDREL_DEFINE_CLASS(Tracked, "test.Tracked", &Component::staticClass(),
                      [](runtime::ClassBuilder<Tracked>& b) {
                          b.constructor(tarnwick::engine::componentConstructor<Tracked>());
                      })

namespace {

// Writes entity signals down as text, "+name" for added and "-name" for removed, in the order they
// arrive.
struct EntityLog {
    Engine* engine;
    std::vector<std::string> events;
    void added(Entity* e) {
        // Read at the moment of the signal, since the parent's flag may have changed by the time
        // the test looks.
        std::string parentAlive =
            e->parent() ? (e->parent()->alive ? " parent alive" : " parent not alive") : "";
        events.push_back("+" + e->name.value_or("") + parentAlive);
    }
    void removed(Entity* e) { events.push_back("-" + e->name.value_or("")); }
    void watch(Engine* e) {
        engine = e;
        engine->entityAdded.add<&EntityLog::added>(this);
        engine->entityRemoved.add<&EntityLog::removed>(this);
    }
};

class EngineTest : public testing::Test {
protected:
    void SetUp() override { registerTestClasses(); }
    // Builds an entity without telling the engine, so a test can set up parents and components
    // first.
    Ref<Entity> make(const char* name, Entity* parent = nullptr, const char* tag = nullptr) {
        // No tag is passed on as nullopt, which is not the same as an empty tag.
        return Entity::construct({}, parent, false, name, tag ? Entity::Name(tag) : std::nullopt);
    }
    Ref<Entity> added(const char* name, const char* tag = nullptr) {
        auto e = make(name, nullptr, tag);
        engine->addEntity(e.get());
        return e;
    }
    // Members are destroyed in reverse order of declaration, so this has to stay above the engine.
    EntityLog log{nullptr, {}};  // outlives the engine, which reports its entities as it goes
    Ref<Engine> engine = runtime::make<Engine>();
};

TEST_F(EngineTest, FrameCountersSampleOnceASecondOfFrameTime) {
    // Each frame of 0.0166 s is cut to 16 whole milliseconds. After 62 frames the total is 62 * 16
    // = 992, not yet above 1000, so no sample has been taken.
    for (int frame = 1; frame <= 62; ++frame) engine->update(0.0166);
    EXPECT_EQ(engine->timeSinceLastFrame, 16);
    EXPECT_EQ(engine->currentFps, 0);
    engine->update(0.0166);  // the 63rd frame: 1008 ms > 1000
    EXPECT_EQ(engine->elapsedTimeInMs, 1008);
    // The sample holds the 62 frames before this one; the frame that triggers it is the first of
    // the next count, hence fps is 1.
    EXPECT_EQ(engine->currentFps, 62);
    EXPECT_EQ(engine->fps, 1);
    EXPECT_EQ(engine->prevElapsedTimeInMs, 1008);
}

// The counters are 32-bit integers that wrap, as they do on a 32-bit machine.
TEST_F(EngineTest, FrameCountersWrapAroundInsteadOfOverflowing) {
    engine->update(2e6);  // 2,000,000,000 ms: sampled
    // The total of 4,000,000,000 does not fit and wraps to -294,967,296. That is below the last
    // sample at 2,000,000,000, so no new sample is taken and the frame count goes on from 1 to 2.
    engine->update(2e6);
    EXPECT_EQ(engine->timeSinceLastFrame, 2000000000);
    EXPECT_EQ(engine->elapsedTimeInMs, static_cast<int>(4000000000u));
    EXPECT_EQ(engine->prevElapsedTimeInMs, 2000000000);
    EXPECT_EQ(engine->fps, 2);  // the wrapped total lies below the last sample
}

TEST_F(EngineTest, TheLargestMemorySampleIsKept) {
    // Static, so that the lambda below can use them without a capture.
    static double samples[] = {3e6, 1e6, 5e6};
    static int at = 0;
    // The memory source is static and shared by every engine, so it is put back once the loop is
    // done.
    auto previous = Engine::totalMemory;
    Engine::totalMemory = [] { return samples[at++]; };
    std::vector<double> maxima;
    for (int i = 0; i < 3; ++i) {
        // 1500 ms is above the 1000 ms limit, so each of the three updates takes a sample.
        engine->update(1.5);
        maxima.push_back(engine->memMax);
    }
    Engine::totalMemory = previous;
    EXPECT_DOUBLE_EQ(maxima[0], 3e6 * 9.54e-7);
    // The second sample of 1e6 is smaller and leaves the maximum at the first one, 3e6.
    EXPECT_DOUBLE_EQ(maxima[1], 3e6 * 9.54e-7);
    EXPECT_DOUBLE_EQ(maxima[2], 5e6 * 9.54e-7);
    EXPECT_DOUBLE_EQ(engine->mem, 5e6 * 9.54e-7);
}

TEST_F(EngineTest, AddingAnEntityAddsItsDescendantsBeforeItBecomesAlive) {
    auto parent = make("parent");
    auto child = make("child", parent.get());
    auto grandchild = make("grandchild", child.get());
    log.watch(engine.get());
    engine->addEntity(parent.get());
    // Ancestors are announced before their descendants, and a parent is still not alive when its
    // child is reported: the flag is set once the whole branch below has been added.
    EXPECT_EQ(log.events, (std::vector<std::string>{"+parent", "+child parent not alive",
                                                    "+grandchild parent not alive"}));
    EXPECT_TRUE(parent->alive && child->alive && grandchild->alive);
    EXPECT_EQ(engine->entityCount(), 3u);
}

TEST_F(EngineTest, RemovingAnEntityRemovesItsDescendantsAndDetachesOnlyIt) {
    auto root = make("root");
    auto parent = make("parent", root.get());
    auto child = make("child", parent.get());
    auto grandchild = make("grandchild", child.get());
    engine->addEntity(root.get());
    log.watch(engine.get());
    engine->removeEntity(parent.get());
    // The reverse of adding: the deepest entity goes first and the one asked for goes last.
    EXPECT_EQ(log.events, (std::vector<std::string>{"-grandchild", "-child", "-parent"}));
    // Links inside the removed branch stay intact; just the link from its top to the root is cut.
    EXPECT_EQ(child->parent(), parent.get());
    EXPECT_EQ(grandchild->parent(), child.get());
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_FALSE(root->hasChildren());
    EXPECT_EQ(engine->entityCount(), 1u);
    EXPECT_FALSE(child->alive);
}

TEST_F(EngineTest, TheNameIndexKeepsTheLiveEntityOfAName) {
    auto first = added("guard");
    // A second entity with the same name takes over the index entry, while the first stays in the
    // engine.
    auto second = added("guard");
    EXPECT_EQ(engine->getEntityByName("guard"), second.get());
    engine->removeEntity(first.get());  // the index points at the second one: it stays
    EXPECT_EQ(engine->getEntityByName("guard"), second.get());
    engine->removeEntity(second.get());
    EXPECT_EQ(engine->getEntityByName("guard"), nullptr);
    EXPECT_EQ(engine->getEntityById(second->id), nullptr);
}

TEST_F(EngineTest, TheTagIndexIsLiveAndAnUnknownTagGivesAnEmptyList) {
    const auto& unknown = engine->getEntitiesByTag("crew");
    EXPECT_TRUE(unknown.empty());
    auto a = added("a", "crew");
    auto b = added("b", "crew");
    // The list handed out for an unknown tag does not turn into the tag's list later; it has to be
    // fetched again once the tag exists.
    EXPECT_TRUE(unknown.empty());
    const auto& crew = engine->getEntitiesByTag("crew");
    EXPECT_EQ(names(crew), "a b");
    engine->removeEntity(a.get());
    // The reference from before the removal shows the change, so a caller that removes entities
    // while looping over it would see it shrink.
    EXPECT_EQ(names(crew), "b");
    EXPECT_EQ(engine->getEntityById(b->id), b.get());
}

TEST_F(EngineTest, NodeListsAreSharedAndBuiltInEntityOrder) {
    auto withPosition = [this](const char* name) {
        auto e = make(name);
        e->add(Component::create<Position>().get());
        engine->addEntity(e.get());
        return e;
    };
    auto a = withPosition("a"), b = withPosition("b");
    auto& list = engine->getNodeList<PositionNode>();
    // Asking twice for the same node class gives the same list, not an equal one.
    EXPECT_EQ(&list, &engine->getNodeList<PositionNode>());
    ASSERT_NE(list.head, nullptr);
    EXPECT_EQ(list.head->entity, a.get());
    EXPECT_EQ(list.head->next->entity, b.get());

    std::vector<std::string> removed;
    struct Watch {
        std::vector<std::string>* out;
        void on(Node* n) { out->push_back(n->entity->name.value_or("")); }
    } watch{&removed};
    list.nodeRemoved.add<&Watch::on>(&watch);
    // Holding this reference keeps the old list alive after its release. It also makes the address
    // check below meaningful, since a freed list's address could be used again.
    auto kept = engine->getNodeList(PositionNode::nodeClass());  // a holder keeps the released list
    engine->releaseNodeList(PositionNode::nodeClass());
    // Releasing a list reports each of its nodes as removed, from the head on, though the entities
    // stay in the engine.
    EXPECT_EQ(removed, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(kept->empty());
    auto& rebuilt = engine->getNodeList<PositionNode>();
    EXPECT_NE(&rebuilt, kept.get());
    // The new list is built from the entities the engine still holds, in the same order as before.
    EXPECT_EQ(rebuilt.head->entity, a.get());
}

// Removes the entity of every node it visits.
class Remover : public ecs::tools::ListIteratingSystemOf<PositionNode> {
    QUENDREL_CLASS(Remover)
public:
    std::vector<std::string> visits;
    bool releaseTheList = false;  // instead of removing, let go of the node list being walked
    void updateNode(PositionNode* node, double) override {
        visits.push_back(node->entity->name.value_or(""));
        // Every visit is logged, but just the entity named "a" triggers an action, so the later
        // visits show whether the walk survived it.
        if (node->entity->name != "a") return;
        if (releaseTheList)
            engine->releaseNodeList(PositionNode::nodeClass());
        else
            engine->removeEntity(node->entity);
    }
};

}  // namespace

QUENDREL_DEFINE_CLASS(Remover, "test.Remover", &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<Remover>&) {})

namespace {

// A system that fails.
class Thrower : public ecs::core::System {
    QUENDREL_CLASS(Thrower)
public:
    int calls = 0;
    void update(double) override {
        // The count goes up before the throw, so the first call fails and the later ones pass.
        if (++calls == 1) throw std::runtime_error("system failed");
    }
};

}  // namespace

QUENDREL_DEFINE_CLASS(Thrower, "test.Thrower", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<Thrower>&) {})

namespace {

TEST_F(EngineTest, AFailureOutOfASystemLeavesTheEngineOutOfItsUpdate) {
    auto thrower = runtime::make<Thrower>();
    engine->addSystem(thrower.get(), 6);
    EXPECT_THROW(engine->update(0.016), std::runtime_error);
    // The flag must be reset even when a system throws. If it stayed set, the engine would take
    // the removal below for one made in the middle of an update.
    EXPECT_FALSE(engine->updating);
    // Outside an update a removal takes effect at once again.
    auto e = make("a");
    e->add(Component::create<Position>().get());
    engine->addEntity(e.get());
    EXPECT_NE(engine->getNodeList<PositionNode>().head, nullptr);
    engine->removeEntity(e.get());
    EXPECT_EQ(engine->getNodeList<PositionNode>().head, nullptr);
    engine->update(0.016);
    EXPECT_EQ(thrower->calls, 2);
    EXPECT_FALSE(engine->updating);
}

// The released list is emptied under the walk (its nodes lose their links, so the walk
// ends), but the node the walk stands on must stay readable until the update is over.
TEST_F(EngineTest, ReleasingTheWalkedNodeListDuringTheUpdateEndsTheWalkSafely) {
    for (const char* n : {"a", "b"}) {
        auto e = make(n);
        e->add(Component::create<Position>().get());
        engine->addEntity(e.get());
    }
    auto remover = runtime::make<Remover>();
    remover->releaseTheList = true;
    engine->addSystem(remover.get(), 6);
    engine->update(0.016);
    EXPECT_EQ(remover->visits, std::vector<std::string>{"a"});
    // The system still refers to the released list, which is now empty, and not to a newly built
    // one.
    EXPECT_TRUE(remover->nodeList->empty());
}

TEST_F(EngineTest, RemovingTheVisitedEntityDuringTheUpdateKeepsTheWalkGoing) {
    auto e = make("a");
    e->add(Component::create<Position>().get());
    engine->addEntity(e.get());
    Entity* a = e.get();
    e = nullptr;  // the engine holds it
    for (const char* n : {"b", "c"}) {
        auto other = make(n);
        other->add(Component::create<Position>().get());
        engine->addEntity(other.get());
    }
    auto remover = runtime::make<Remover>();
    engine->addSystem(remover.get(), 6);
    engine->update(0.016);
    // Entity "a" is removed while its node is the current one, and b and c are still reached, so
    // that node has to keep its way onward until the walk has moved on.
    EXPECT_EQ(remover->visits, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(engine->getEntityByName("a"), nullptr);
    // After the update the removal is complete: "a" is gone from the name index, and b heads the
    // node list.
    EXPECT_EQ(engine->getNodeList<PositionNode>().head->entity->name, "b");
    (void)a;
}

TEST_F(EngineTest, TeardownLeavesNothingBehind) {
    int before = Tracked::live;
    {
        // The block drops the test's own references at its end, so that the engine alone keeps the
        // entities and the system alive afterwards.
        auto root = make("root");
        root->add(Component::create<Tracked>().get());
        auto child = make("child", root.get());
        child->add(Component::create<Tracked>().get());
        engine->addEntity(root.get());
        engine->getNodeList<PositionNode>();
        engine->addSystem(runtime::make<Remover>().get(), 6);
    }
    EXPECT_EQ(Tracked::live, before + 2);
    engine->update(0.016);
    engine->removeAllEntities();
    EXPECT_EQ(engine->entityCount(), 0u);
    EXPECT_EQ(engine->entities().head, nullptr);
    // Back to the starting count, so the child's component was freed along with the root's,
    // although just the root was added by hand.
    EXPECT_EQ(Tracked::live, before);
    engine->removeAllSystems();
    EXPECT_EQ(engine->systems().head, nullptr);
}

TEST_F(EngineTest, ScriptsReachTheEngineByName) {
    auto a = added("a", "crew");
    Value v(engine.get());
    // Looks the method up as a field by its name and calls it with script values, the way a script
    // would reach it.
    auto call = [&](const char* method, std::vector<Value> args) {
        return runtime::callFunction(Value(), runtime::getField(v, method), args);
    };
    EXPECT_EQ(call("getEntityByName", {Value("a")}).as<Entity>(), a.get());
    EXPECT_EQ(call("getEntityById", {Value(a->id)}).as<Entity>(), a.get());
    // Through this route the tag list arrives as a script array, not as the C++ list used in the
    // tests above.
    EXPECT_EQ(call("getEntitiesByTag", {Value("crew")}).as<runtime::Array>()->length(), 1);
    // A static constant is read through the value that stands for the class, without an engine
    // instance.
    EXPECT_EQ(runtime::toInt(runtime::getField(Value(runtime::ClassValue::of(Engine::staticClass())),
                                               "SYSTEM_UPDATE_TIME_MEDIUM")),
              2);
}

}  // namespace
