#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"

using ecs::core::Engine;
using ecs::core::Entity;
using ecs::core::Node;
using ecs::core::System;
using runtime::Ref;
using namespace ecstest;

namespace {

std::string runLog;

// Logs its name when updated and runs an optional action.
class LogSystem : public System {
    QUENDREL_CLASS(LogSystem)
public:
    explicit LogSystem(std::string n = "", int p = 6) : label(std::move(n)), ownPriority(p) {}
    int getSystemPriority() override { return ownPriority; }
    void update(double) override {
        runLog += label;
        if (action) action();
    }
    std::string label;
    int ownPriority;
    std::function<void()> action;
};

class SpecialLogSystem : public LogSystem {
    QUENDREL_CLASS(SpecialLogSystem)
public:
    using LogSystem::LogSystem;
};

class Plain : public System {
    QUENDREL_CLASS(Plain)
};

// A system of the game itself: it cannot work without the game's services.
class NeedsServices : public System {
    QUENDREL_CLASS(NeedsServices)
public:
    bool needsGame() const override { return true; }
};

// Takes its partner once in init, as the game's systems do.
class NeedsPlain : public System {
    QUENDREL_CLASS(NeedsPlain)
public:
    void init() override { plain = &requireSystem<Plain>(); }
    Plain* plain = nullptr;
};

// A partner looked up by an interface no registered class stands for.
class Partner {
public:
    virtual ~Partner() = default;
};

// Logs the nodes it visits and hears.
class VisitSystem : public ecs::tools::ListIteratingSystemOf<PositionNode> {
    QUENDREL_CLASS(VisitSystem)
public:
    std::vector<std::string> visits, heard;
    void updateNode(PositionNode* node, double) override {
        visits.push_back(node->entity->name.value_or(""));
    }
    void nodeAdded(PositionNode* node) override { heard.push_back("+" + node->entity->name.value_or("")); }
    void nodeRemoved(PositionNode* node) override { heard.push_back("-" + node->entity->name.value_or("")); }
    void init() override { heard.push_back("init"); }
};

}  // namespace

QUENDREL_DEFINE_CLASS(LogSystem, "test.LogSystem", &System::staticClass(),
                      [](runtime::ClassBuilder<LogSystem>&) {})
QUENDREL_DEFINE_CLASS(SpecialLogSystem, "test.SpecialLogSystem", &LogSystem::staticClass(),
                      [](runtime::ClassBuilder<SpecialLogSystem>&) {})
QUENDREL_DEFINE_CLASS(Plain, "test.Plain", &System::staticClass(), [](runtime::ClassBuilder<Plain>&) {})
QUENDREL_DEFINE_CLASS(NeedsPlain, "test.NeedsPlain", &System::staticClass(), [](runtime::ClassBuilder<NeedsPlain>&) {})
QUENDREL_DEFINE_CLASS(NeedsServices, "test.NeedsServices", &System::staticClass(),
                      [](runtime::ClassBuilder<NeedsServices>&) {})
QUENDREL_DEFINE_CLASS(VisitSystem, "test.VisitSystem", &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<VisitSystem>&) {})

namespace {

class SystemTest : public testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        runLog.clear();
    }
    LogSystem* add(const char* name, int priority) {
        auto s = runtime::make<LogSystem>(name, priority);
        engine->addSystem(s.get(), s->getSystemPriority());
        return s.get();
    }
    Ref<Entity> positioned(const char* name) {
        auto e = Entity::construct({}, nullptr, false, name);
        e->add(Component::create<Position>().get());
        engine->addEntity(e.get());
        return e;
    }
    Ref<Engine> engine = runtime::make<Engine>();
};

TEST_F(SystemTest, SystemsRunByPriorityThenByOrderOfAddition) {
    add("A", 5), add("B", 1), add("C", 5), add("D", 3), add("E", 6), add("F", 6), add("G", 6);
    engine->update(0.016);
    EXPECT_EQ(runLog, "BDACEFG");
}

TEST_F(SystemTest, GetSystemFindsTheFirstOfAClassOrSubclass) {
    add("A", 5);
    auto special = runtime::make<SpecialLogSystem>("S", 3);
    engine->addSystem(special.get(), 3);
    EXPECT_EQ(engine->getSystem(LogSystem::staticClass()), special.get());
    EXPECT_EQ(engine->getSystem<LogSystem>(), special.get());
    EXPECT_EQ(engine->getSystem(Plain::staticClass()), nullptr);
}

// The typed look-up is remembered; every change to the system list must show through it.
TEST_F(SystemTest, GetSystemFollowsSystemsAddedAndRemoved) {
    EXPECT_EQ(engine->getSystem<SpecialLogSystem>(), nullptr);  // asked before it exists
    auto late = runtime::make<SpecialLogSystem>("L", 7);
    engine->addSystem(late.get(), 7);
    EXPECT_EQ(engine->getSystem<SpecialLogSystem>(), late.get());
    EXPECT_EQ(engine->getSystem<LogSystem>(), late.get());
    auto early = runtime::make<LogSystem>("E", 2);
    engine->addSystem(early.get(), 2);
    EXPECT_EQ(engine->getSystem<LogSystem>(), early.get()) << "the first in update order";
    engine->removeSystem(early.get());
    EXPECT_EQ(engine->getSystem<LogSystem>(), late.get());
    engine->removeSystem(late.get());
    EXPECT_EQ(engine->getSystem<LogSystem>(), nullptr);
    EXPECT_EQ(engine->getSystem<SpecialLogSystem>(), nullptr);
}

// A required partner is the same answer as the optional look-up while it is there; when it
// is missing the program stops and names what was missing, class or interface.
TEST_F(SystemTest, RequireSystemAnswersOrStopsNamingTheMissingSystem) {
    auto special = runtime::make<SpecialLogSystem>("S", 3);
    engine->addSystem(special.get(), 3);
    EXPECT_EQ(&engine->requireSystem<LogSystem>(), special.get());
    EXPECT_EQ(&engine->requireSystem<SpecialLogSystem>(), special.get());
    EXPECT_DEATH(engine->requireSystem<Plain>(), "a required system is not in the engine: test.Plain");
    EXPECT_DEATH(engine->requireSystem<Partner>(), "a required system is not in the engine: .*Partner");
}

// A system taking a missing partner in init stops the program naming both; with the partner
// there it holds it.
TEST_F(SystemTest, ASystemWhosePartnerIsMissingStopsNamingBoth) {
    auto needs = runtime::make<NeedsPlain>();
    engine->addSystem(needs.get(), 6);
    EXPECT_DEATH(needs->init(), "a required system is not in the engine: test.Plain, which test.NeedsPlain cannot work without");
    auto plain = runtime::make<Plain>();
    engine->addSystem(plain.get(), 7);
    needs->init();
    EXPECT_EQ(needs->plain, plain.get());
}

// A system that needs the game's services stops the program as it is added without them;
// the framework's own systems run without them.
TEST_F(SystemTest, ASystemThatNeedsTheGameCannotJoinABareEngine) {
    auto plain = runtime::make<Plain>();
    engine->addSystem(plain.get(), 6);
    EXPECT_EQ(plain->engine, engine.get());
    auto needy = runtime::make<NeedsServices>();
    EXPECT_DEATH(engine->addSystem(needy.get(), 6), "test.NeedsServices needs the game's services");
}

TEST_F(SystemTest, ShortNamesDropThePackageAndEverythingFromSystem) {
    EXPECT_EQ(runtime::make<LogSystem>()->getShortName(), "Log");
    EXPECT_EQ(runtime::make<Plain>()->getShortName(), "Plain");
    EXPECT_EQ(runtime::make<VisitSystem>()->getShortName(), "Visit");
    EXPECT_EQ(runtime::make<SpecialLogSystem>()->getShortName(), "SpecialLog");
}

TEST_F(SystemTest, ChangesToTheSystemListDuringAnUpdate) {
    LogSystem* a = add("A", 1);
    LogSystem* b = add("B", 2);
    add("C", 3);
    // B removes itself and adds one system after it and one before it.
    b->action = [this, b] {
        engine->removeSystem(b);
        add("L", 9);
        add("E", 0);
    };
    a->action = nullptr;
    engine->update(0.016);
    EXPECT_EQ(runLog, "ABCL");
    runLog.clear();
    engine->update(0.016);
    EXPECT_EQ(runLog, "EACL");
}

TEST_F(SystemTest, RemovingALaterSystemDuringTheUpdateSkipsIt) {
    LogSystem* a = add("A", 1);
    LogSystem* b = add("B", 2);
    add("C", 3);
    a->action = [this, b] { engine->removeSystem(b); };
    engine->update(0.016);
    EXPECT_EQ(runLog, "AC");
}

TEST_F(SystemTest, StaggeredUpdatesShareTheNodesOverTheFrames) {
    std::vector<Ref<Entity>> entities;
    for (const char* n : {"p0", "p1", "p2", "p3", "p4", "p5", "p6"}) entities.push_back(positioned(n));
    auto visit = runtime::make<VisitSystem>();
    visit->setUpdateFrequency(3);
    engine->addSystem(visit.get(), 6);
    const std::vector<std::vector<std::string>> frames = {
        {"p0", "p3", "p6"}, {"p2", "p5"}, {"p1", "p4"}, {"p0", "p3", "p6"}};
    for (const auto& expected : frames) {
        SCOPED_TRACE(::testing::Message() << "frame " << (&expected - frames.data()));
        visit->visits.clear();
        engine->update(0.016);
        EXPECT_EQ(visit->visits, expected);
    }
}

TEST_F(SystemTest, StaggeringAdvancesOverAnEmptyList) {
    auto visit = runtime::make<VisitSystem>();
    visit->setUpdateFrequency(2);
    engine->addSystem(visit.get(), 6);
    std::vector<int> counters;
    for (int i = 0; i < 4; ++i) {
        engine->update(0.016);
        counters.push_back(visit->skipCounter);
    }
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(SystemTest, AListIteratingSystemHearsTheNodesAlreadyThereBeforeInit) {
    auto a = positioned("a"), b = positioned("b"), c = positioned("c");
    auto visit = runtime::make<VisitSystem>();
    engine->addSystem(visit.get(), 6);
    visit->init();
    auto d = positioned("d");
    engine->removeEntity(a.get());
    EXPECT_EQ(visit->heard, (std::vector<std::string>{"+a", "+b", "+c", "init", "+d", "-a"}));

    engine->removeSystem(visit.get());
    visit->heard.clear();
    auto e = positioned("e");
    engine->removeEntity(b.get());
    EXPECT_TRUE(visit->heard.empty());
    EXPECT_EQ(visit->nodeList, nullptr);
}

TEST_F(SystemTest, AnEmptyNodeUpdateFunctionSwitchesTheWalkOff) {
    auto a = positioned("a");
    auto visit = runtime::make<VisitSystem>();
    visit->nodeUpdateFunction = {};
    engine->addSystem(visit.get(), 6);
    engine->update(0.016);
    EXPECT_TRUE(visit->visits.empty());
}

}  // namespace

namespace {

// The walk of a list-iterating system keeps the node-list rules on every path: the system's
// own binding (a virtual updateNode), a final system naming itself (a direct call), and a
// node function replaced by other code. While visiting "b" the walk removes "c" after it and
// then "b" itself and adds "e": it goes on from "b" to "d" and reaches "e". Nodes are first
// churned so that list order and memory order differ.
namespace walk {
std::vector<std::string> visits;
Engine* engine = nullptr;
std::vector<Ref<Entity>>* entities = nullptr;

Entity* named(const char* name) { return engine->getEntityByName(name); }
void visit(Node* node) {
    const std::string name = node->entity->name.value_or("");
    visits.push_back(name);
    if (name != "b") return;
    engine->removeEntity(named("c"));
    engine->removeEntity(named("b"));
    auto e = Entity::construct({}, nullptr, false, "e");
    e->add(Component::create<Position>().get());
    engine->addEntity(e.get());
    entities->push_back(e);
}
void replaced(Node* node, double) { visit(node); }
}  // namespace walk

class VirtualWalk : public ecs::tools::ListIteratingSystemOf<PositionNode> {
    QUENDREL_CLASS(VirtualWalk)
public:
    void updateNode(PositionNode* node, double) override { walk::visit(node); }
};

class DirectWalk final : public ecs::tools::ListIteratingSystemOf<PositionNode, DirectWalk> {
    QUENDREL_CLASS(DirectWalk)
public:
    void updateNode(PositionNode* node, double) override { walk::visit(node); }
};

}  // namespace

QUENDREL_DEFINE_CLASS(VirtualWalk, "test.VirtualWalk", &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<VirtualWalk>&) {})
QUENDREL_DEFINE_CLASS(DirectWalk, "test.DirectWalk", &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<DirectWalk>&) {})

namespace {

enum class WalkPath { OwnBinding, Direct, Replaced };

class WalkTest : public SystemTest, public testing::WithParamInterface<WalkPath> {};

TEST_P(WalkTest, RemovalsAndAdditionsDuringTheWalkFollowTheList) {
    std::vector<Ref<Entity>> entities;
    walk::engine = engine.get();
    walk::entities = &entities;
    walk::visits.clear();
    // Churn: x and y leave, so a, b, c, d reuse their nodes out of memory order.
    for (const char* n : {"x", "y"}) entities.push_back(positioned(n));
    engine->getNodeList<PositionNode>();
    for (auto& e : entities) engine->removeEntity(e.get());
    for (const char* n : {"a", "b", "c", "d"}) entities.push_back(positioned(n));

    Ref<ecs::tools::ListIteratingSystem> system;
    if (GetParam() == WalkPath::Direct)
        system = Ref<ecs::tools::ListIteratingSystem>(runtime::make<DirectWalk>());
    else
        system = Ref<ecs::tools::ListIteratingSystem>(runtime::make<VirtualWalk>());
    if (GetParam() == WalkPath::Replaced)
        system->nodeUpdateFunction = ecs::signals::Delegate<Node*, double>::function(&walk::replaced);
    engine->addSystem(system.get(), 6);
    engine->update(0.016);
    EXPECT_EQ(walk::visits, (std::vector<std::string>{"a", "b", "d", "e"}));
    walk::visits.clear();
    engine->update(0.016);
    EXPECT_EQ(walk::visits, (std::vector<std::string>{"a", "d", "e"}));
    engine->removeSystem(system.get());
}

INSTANTIATE_TEST_SUITE_P(Paths, WalkTest,
                         testing::Values(WalkPath::OwnBinding, WalkPath::Direct, WalkPath::Replaced));

}  // namespace
