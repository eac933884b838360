/*
 * Runs the transform system and the garbage collector system inside an engine and checks what is
 * left after each update. The fixture adds both systems to a fresh engine; the tests then add
 * entities, put the shared marker component on some of them and call update. Test actions given a
 * priority before or after the collector show in which frame a mark takes effect. The entity pools
 * are static state outside the engine, so they are emptied after each test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ecs/Ecs.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformSystem.h"

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::GarbageCollectorSystem;
using tarnwick::engine::core::GarbageComponent;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::core::TransformSystem;

namespace {

// Runs an action at its turn in the frame.
class ActionSystem : public ecs::core::System {
    QUENDREL_CLASS(ActionSystem)
public:
    // May be empty: update skips it then, so a test can switch the action off between two frames.
    std::function<void()> action;
    void update(double) override {
        if (action) action();
    }
};

}  // namespace

QUENDREL_DEFINE_CLASS(ActionSystem, "test.ActionSystem", &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<ActionSystem>&) {})

namespace {

// The entity is not in any engine yet. The caller has to keep the returned reference until an
// engine or a parent holds the entity.
Ref<Entity> withTransform(const char* name = "e", Entity* parent = nullptr) {
    auto e = Entity::construct({}, parent, false, name);
    e->add(Component::create<TransformComponent>().get());
    return e;
}

// Marked entities share this one component instance, so the marker cannot carry data about a
// particular entity.
void mark(Entity& e) { e.add(GarbageComponent::reusableInstance()); }

class CoreSystemsTest : public testing::Test {
protected:
    void SetUp() override {
        tarnwick::engine::core::registerCoreClasses();
        // The order of a scene: the transform system first, then the collector, in the last band.
        engine->addSystem(transforms.get(), transforms->getSystemPriority());
        engine->addSystem(collector.get(), collector->getSystemPriority());
    }
    // The pools outlive the fixture's engine. Without this, an entity pooled by one test would
    // still be there for the next.
    void TearDown() override { Entity::clearEntityPools(); }
    // The local reference ends on return, so the raw pointer is valid only while the engine holds
    // the system.
    ActionSystem* addAction(int priority, std::function<void()> action) {
        auto s = runtime::make<ActionSystem>();
        s->action = std::move(action);
        engine->addSystem(s.get(), priority);
        return s.get();
    }
    // How many entities the engine removes in one update.
    int removedInOneUpdate() {
        // Descendants that leave along with a marked parent count too, one for each entityRemoved
        // signal.
        int removals = 0;
        struct Count {
            int* n;
            void on(Entity*) { ++*n; }
        } count{&removals};
        engine->entityRemoved.add<&Count::on>(&count);
        engine->update(0.016);
        // The listener points at a local object, so it has to be disconnected before this method
        // returns.
        engine->entityRemoved.remove<&Count::on>(&count);
        return removals;
    }
    Ref<Engine> engine = runtime::make<Engine>();
    Ref<TransformSystem> transforms = runtime::make<TransformSystem>();
    Ref<GarbageCollectorSystem> collector = runtime::make<GarbageCollectorSystem>();
};

// The entity pointer is set by joining the engine and cleared by leaving it, not by adding the
// component to the entity.
TEST_F(CoreSystemsTest, TheTransformKnowsItsEntityWhileTheEntityIsInTheEngine) {
    EXPECT_EQ(transforms->getSystemPriority(), 19);
    EXPECT_EQ(transforms->getShortName(), "Transform");
    auto e = withTransform();
    auto* t = e->get<TransformComponent>();
    // Written before the entity joins the engine, so the last check shows that neither joining nor
    // leaving disturbs the placement.
    t->localPositionFromValues(3, 4);
    EXPECT_EQ(t->entity, nullptr);
    engine->addEntity(e.get());
    EXPECT_EQ(t->entity, e.get());
    engine->removeEntity(e.get());
    EXPECT_EQ(t->entity, nullptr);
    EXPECT_EQ(t->get_localPosition(), geom::Vec2(3, 4));
}

// Uses an engine of its own because the fixture's already has a transform system. Here the
// entities come first, so the system has to go over those already present when it is added.
TEST_F(CoreSystemsTest, AddingTheTransformSystemLateGivesEveryTransformItsEntity) {
    auto other = runtime::make<Engine>();
    auto a = withTransform("a"), b = withTransform("b");
    other->addEntity(a.get());
    other->addEntity(b.get());
    auto late = runtime::make<TransformSystem>();
    other->addSystem(late.get(), 19);
    EXPECT_EQ(a->get<TransformComponent>()->entity, a.get());
    EXPECT_EQ(b->get<TransformComponent>()->entity, b.get());
}

// The flags raised by rotate must still be up after a whole update: the system's turn neither
// clears them nor settles the global values.
TEST_F(CoreSystemsTest, TheTransformSystemsTurnChangesNoTransform) {
    auto e = withTransform();
    engine->addEntity(e.get());
    auto* t = e->get<TransformComponent>();
    t->rotate(0.5);
    engine->update(0.016);
    EXPECT_TRUE(t->transformChangedDuringCurrentFrame);
    EXPECT_TRUE(t->_localHasChanged);
    EXPECT_TRUE(t->_globalPositionHasChanged);
}

// In frame one, the action at 6 marks the first entity, the collector removes it, and the action
// at 19 finds it dead and marks the second. That one stays alive until the collector's turn in
// frame two.
TEST_F(CoreSystemsTest, MarkedEntitiesLeaveAtTheCollectorsTurn) {
    auto early = withTransform("early"), late = withTransform("late");
    engine->addEntity(early.get());
    engine->addEntity(late.get());
    bool seenDuringFrame = false;
    addAction(6, [&] { mark(*early); });
    // Added after the fixture's systems at the transform system's own priority, 19, and expected
    // to run after the collector.
    ActionSystem* after = addAction(19, [&] {
        mark(*late);
        seenDuringFrame = early->alive;
    });
    engine->update(0.016);
    EXPECT_FALSE(early->alive);
    EXPECT_FALSE(seenDuringFrame);
    EXPECT_TRUE(late->alive);  // marked after the collector's turn: next frame
    // Keeps the second frame from marking the entity again. The action at 6 still runs, but its
    // entity has already left the engine, so the final count is zero.
    after->action = nullptr;
    engine->update(0.016);
    EXPECT_FALSE(late->alive);
    EXPECT_EQ(engine->entityCount(), 0u);
}

// Adds and removes go into one list, so their relative order can be compared as well as their
// number.
struct ComponentLog {
    std::vector<std::string> events;
    void added(Entity*, const runtime::Class* c) { events.push_back("+" + std::string(c->shortName())); }
    void removed(Entity*, const runtime::Class* c) { events.push_back("-" + std::string(c->shortName())); }
};

// Adding the marker to an entity that has it replaces it, which shows as a remove followed by an
// add. Of the two entities only the one still marked at the collector's turn leaves, hence one
// removal.
TEST_F(CoreSystemsTest, MarkingTwiceRemovesOnceAndUnmarkingCancels) {
    auto twice = withTransform("twice"), cancelled = withTransform("cancelled");
    engine->addEntity(twice.get());
    engine->addEntity(cancelled.get());
    ComponentLog log;
    mark(*twice);
    // Connected after the first mark, so the log holds the events of the second mark only.
    twice->componentAdded.add<&ComponentLog::added>(&log);
    twice->componentRemoved.add<&ComponentLog::removed>(&log);
    mark(*twice);
    EXPECT_EQ(log.events, (std::vector<std::string>{"-GarbageComponent", "+GarbageComponent"}));
    mark(*cancelled);
    cancelled->remove<GarbageComponent>();
    EXPECT_EQ(removedInOneUpdate(), 1);
    EXPECT_FALSE(twice->alive);
    EXPECT_TRUE(cancelled->alive);
    EXPECT_TRUE(cancelled->has<TransformComponent>());
}

// Two removals are expected in each combination: a child with its own mark must not be removed a
// second time when its parent goes, whichever was marked first. With only the parent marked, the
// two orders do the same.
TEST_F(CoreSystemsTest, AMarkedParentTakesItsChildrenAlong) {
    for (bool markChildToo : {false, true}) {
        for (bool childFirst : {false, true}) {
            SCOPED_TRACE(std::string(markChildToo ? "both marked" : "parent marked") +
                         (childFirst ? ", child first" : ", parent first"));
            auto parent = withTransform("parent");
            auto child = withTransform("child", parent.get());
            // Only the parent is added by hand; the child enters the engine with it, as the two
            // removals below confirm.
            engine->addEntity(parent.get());
            if (markChildToo && childFirst) mark(*child);
            mark(*parent);
            if (markChildToo && !childFirst) mark(*child);
            EXPECT_EQ(removedInOneUpdate(), 2);
            EXPECT_FALSE(parent->alive || child->alive);
            EXPECT_EQ(engine->entityCount(), 0u);
        }
    }
}

TEST_F(CoreSystemsTest, AMarkedPoolableEntityGoesBackToItsPoolUnmarked) {
    auto definition = runtime::newRecord();
    // A definition lists its components as records with the class under "c" and its data under
    // "d". The data is empty here, so the transform keeps its defaults.
    auto entry = runtime::newRecord();
    entry->set("c", Value(runtime::ClassValue::of(TransformComponent::staticClass())));
    entry->set("d", Value(runtime::newRecord()));
    definition->set("components", Value(runtime::newArray({Value(entry)})));
    // The same value is passed to create and to entityPool, so both refer to one pool.
    const Value d(definition);

    auto e = Entity::create(d, nullptr, true);
    mark(*e);
    e->remove<GarbageComponent>();
    EXPECT_TRUE(e->poolable);  // the marker does not end poolability
    engine->addEntity(e.get());
    mark(*e);
    engine->update(0.016);
    // An assertion that stops the test, because front() on an empty pool would be undefined.
    ASSERT_EQ(Entity::entityPool(d)->size(), 1u);
    EXPECT_EQ(Entity::entityPool(d)->front().get(), e.get());
    EXPECT_FALSE(e->has<GarbageComponent>());
    EXPECT_TRUE(e->poolable);

    // The pooled entity is handed out again instead of a new one. A marker left on it would make
    // the collector take it in the next update, so surviving that update shows it came back clear.
    auto again = Entity::create(d, nullptr, true);
    EXPECT_EQ(again.get(), e.get());
    engine->addEntity(again.get());
    engine->update(0.016);
    EXPECT_TRUE(again->alive);
    EXPECT_EQ(again->get<TransformComponent>()->entity, again.get());
}

// Reading the field through the runtime must give the very instance that C++ code uses, not
// another of the same class.
TEST_F(CoreSystemsTest, TheMarkerIsReachableByName) {
    Value instance = runtime::getField(Value(runtime::ClassValue::of(GarbageComponent::staticClass())),
                                       "reusableInstance");
    EXPECT_EQ(instance.as<GarbageComponent>(), GarbageComponent::reusableInstance());
    EXPECT_EQ(runtime::findClass("tarnwick.engine.core.GarbageCollectorSystem"),
              &GarbageCollectorSystem::staticClass());
}

}  // namespace
