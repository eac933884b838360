/*
 * Checks how a transform turns its local placement into global values, and how it stays linked to
 * the transforms above and below it. Local writes raise flags and send change signals down the
 * subtree; reading a global value works it out from the parent and lowers the flags. Rotations are
 * in radians, with 0 facing up the y axis and positive angles turning clockwise. The last tests
 * cover lifetime: parents that die before their children, and listeners that remove the transform
 * while its own signal is being sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ecs/Ecs.h"
#include "runtime/GeomValues.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"

using ecs::core::Entity;
using geom::Mat23;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;

namespace {

constexpr double pi = std::numbers::pi;
// Allowed difference for values that have passed through sines, cosines and matrix products.
constexpr double eps = 1e-9;

// Copies the value first, so the expression is evaluated once although both coordinates are
// checked. Its source text goes into the failure message, and the loop makes the macro a single
// statement.
#define EXPECT_VEC(actual, ex, ey)               \
    do {                                         \
        const Vec2 v_ = (actual);                \
        EXPECT_NEAR(v_.x, (ex), eps) << #actual; \
        EXPECT_NEAR(v_.y, (ey), eps) << #actual; \
    } while (0)

// Counts a transform's change signals.
struct ChangeLog {
    // Optional. Several logs can share one list, which then shows the order of global signals
    // across transforms; local signals are only counted.
    std::vector<std::string>* order = nullptr;
    std::string name;
    int local = 0, global = 0;
    void onLocal(TransformComponent*) { ++local; }
    void onGlobal(TransformComponent*) {
        ++global;
        if (order) order->push_back(name);
    }
    // Connects this object's address, so the log must stay where it is for as long as the
    // transform can still send signals.
    void watch(TransformComponent& t) {
        t.localTransformChanged.add<&ChangeLog::onLocal>(this);
        t.globalTransformChanged.add<&ChangeLog::onGlobal>(this);
    }
};

// The result still has its change flags up, so a test that watches for new marks has to settle it
// first.
Ref<TransformComponent> transform(double x = 0, double y = 0, double rotation = 0, double sx = 1,
                                  double sy = 1) {
    auto t = Component::create<TransformComponent>();
    t->localPositionFromValues(x, y);
    t->set_localRotation(rotation);
    t->localScaleFromValues(sx, sy);
    return t;
}

// An entity holding a transform, optionally under a parent entity.
struct Placed {
    Ref<Entity> entity;
    // Not an owning pointer: it is valid only while the entity, or someone else, holds the
    // component.
    TransformComponent* t;
};
Placed placed(Entity* parent, double x = 0, double y = 0, double rotation = 0, double sx = 1, double sy = 1) {
    // The entity gets its parent before its transform, so the transform finds the parent's
    // transform at the moment it is added.
    auto e = Entity::construct({}, parent);
    auto t = transform(x, y, rotation, sx, sy);
    e->add(t.get());
    return {e, t.get()};
}

// Reads every global value so that all flags are down.
void settle(TransformComponent& t) { t.get_position(), t.get_rotation(), t.get_scale(), t.get_global(); }

class TransformTest : public testing::Test {
protected:
    void SetUp() override { tarnwick::engine::core::registerCoreClasses(); }
};

// Facing up means that forward is 0, 1 and right is 1, 0. The frame flag is already up although
// nothing has been written.
TEST_F(TransformTest, ANewTransformSitsAtTheOriginFacingUp) {
    auto t = Component::create<TransformComponent>();
    EXPECT_VEC(t->get_position(), 0, 0);
    EXPECT_EQ(t->get_rotation(), 0);
    EXPECT_VEC(t->get_scale(), 1, 1);
    EXPECT_VEC(t->get_forward(), 0, 1);
    EXPECT_VEC(t->get_right(), 1, 0);
    EXPECT_EQ(t->toString(), "pos: 0, 0, rot: 0, scale { x: 1 y: 1 }");
    EXPECT_TRUE(t->transformChangedDuringCurrentFrame);
}

TEST_F(TransformTest, WritingTheCurrentValueMarksNothing) {
    // The setters are given what the transform below already holds: position 2, 3, rotation 0.5
    // and scale 1. The last two entries do change a value, but they are plain fields, and writing
    // them marks nothing.
    const std::pair<const char*, std::function<void(TransformComponent&)>> writes[] = {
        {"set_localPosition",
         [](TransformComponent& t) {
             t.set_localPosition({2, 3});
         }},
        {"set_x", [](TransformComponent& t) { t.set_x(2); }},
        {"set_y", [](TransformComponent& t) { t.set_y(3); }},
        {"set_localRotation", [](TransformComponent& t) { t.set_localRotation(0.5); }},
        {"localScaleFromValues", [](TransformComponent& t) { t.localScaleFromValues(1, 1); }},
        {"set_scaleX", [](TransformComponent& t) { t.set_scaleX(1); }},
        {"set_simpleLocalScale", [](TransformComponent& t) { t.set_simpleLocalScale(1); }},
        {"ignoreParentRotation", [](TransformComponent& t) { t.ignoreParentRotation = true; }},
        {"zIndex", [](TransformComponent& t) { t.zIndex = 4; }},
    };
    for (const auto& [name, write] : writes) {
        // Each write gets a fresh transform, so a mark left by one cannot hide or cause a failure
        // in the next.
        auto t = transform(2, 3, 0.5);
        settle(*t);
        // Cleared by hand besides settling, so that the flag can be up below only if the write
        // raised it.
        t->transformChangedDuringCurrentFrame = false;
        ChangeLog log;
        log.watch(*t);
        write(*t);
        EXPECT_EQ(log.local + log.global, 0) << name;
        EXPECT_FALSE(t->_localHasChanged || t->_globalPositionHasChanged ||
                     t->transformChangedDuringCurrentFrame)
            << name;
    }
}

// A parent's placement, a child's local placement and the global result they should give. Both
// chain tests use the same rows, one from local to global and one back.
struct ChainCase {
    const char* name;
    double parentX, parentY, parentRotation, parentSx, parentSy;
    double childX, childY, childRotation;
    bool ignoreParentRotation;
    double globalX, globalY, globalRotation;
};

// In the second row the child's 1, 0 is scaled to 2, 0, turned a quarter clockwise to 0, -2 and
// moved by 10, 0 to 10, -2. When the parent's rotation is ignored the scale still applies, so the
// third row ends at 12, 0. In the last row 0, 2 turned by 0.5 is twice the sine and cosine of 0.5.
const ChainCase kChains[] = {
    {"translated parent", 4, 1, 0, 1, 1, 6, 4, 0.25, false, 10, 5, 0.25},
    {"rotated and scaled parent", 10, 0, pi / 2, 2, 2, 1, 0, 0, false, 10, -2, pi / 2},
    {"ignoring the parent's rotation", 10, 0, pi / 2, 2, 2, 1, 0, 0, true, 12, 0, 0},
    {"non-uniform scale", 0, 0, 0, 2, 3, 1, 1, 0, false, 2, 3, 0},
    {"rotations add", 0, 0, 0.5, 1, 1, 0, 2, 0.25, false, 2 * std::sin(0.5), 2 * std::cos(0.5), 0.75},
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class TransformChain : public testing::TestWithParam<ChainCase> {
protected:
    void SetUp() override { tarnwick::engine::core::registerCoreClasses(); }
};

TEST_P(TransformChain, GlobalValuesFollowTheParent) {
    const ChainCase& c = GetParam();
    auto parent = placed(nullptr, c.parentX, c.parentY, c.parentRotation, c.parentSx, c.parentSy);
    auto child = placed(parent.entity.get(), c.childX, c.childY, c.childRotation);
    child.t->ignoreParentRotation = c.ignoreParentRotation;
    // Writing ignoreParentRotation marks nothing, so the global values are flagged by hand to have
    // them worked out with the new setting.
    child.t->set_globalHasChanged(true);
    EXPECT_EQ(child.t->parent, parent.t);
    EXPECT_VEC(child.t->get_position(), c.globalX, c.globalY);
    EXPECT_NEAR(child.t->get_rotation(), c.globalRotation, eps);
}

// The requested world position is reached under any parent, and the same local position
// comes out as before when the parent has neither rotation nor scale.
TEST_P(TransformChain, SettingTheGlobalPositionReachesIt) {
    const ChainCase& c = GetParam();
    auto parent = placed(nullptr, c.parentX, c.parentY, c.parentRotation, c.parentSx, c.parentSy);
    auto child = placed(parent.entity.get(), 0, 0, c.childRotation);
    child.t->ignoreParentRotation = c.ignoreParentRotation;
    // Undoes the parent's steps in reverse. For the second row, 10, -2 less 10, 0 is 0, -2, turned
    // back it is 2, 0, and divided by the scale of 2 it is the child's 1, 0.
    child.t->set_position({c.globalX, c.globalY});
    EXPECT_VEC(child.t->get_position(), c.globalX, c.globalY);
    EXPECT_VEC(child.t->get_localPosition(), c.childX, c.childY);
}

// GoogleTest accepts only letters, digits and underscores in these names, so other characters
// become underscores and "rotations add" turns into "rotations_add". Names in the table must stay
// distinct after that replacement.
INSTANTIATE_TEST_SUITE_P(Transform, TransformChain, testing::ValuesIn(kChains), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The quarter turn at the top carries the middle's 1, 0 to 0, -1. The leaf inherits the turn, so
// its 0, 1 becomes 1, 0 and it ends at 1, -1.
TEST_F(TransformTest, GlobalValuesFollowAGrandparentThatMoves) {
    auto top = placed(nullptr, 0, 0, pi / 2);
    auto middle = placed(top.entity.get(), 1, 0);
    auto leaf = placed(middle.entity.get(), 0, 1);
    EXPECT_VEC(middle.t->get_position(), 0, -1);
    EXPECT_VEC(leaf.t->get_position(), 1, -1);
    // Only the topmost transform is written. The leaf's position was read just before, so the new
    // result shows that the mark passed through the middle one.
    top.t->translateWithValues(5, 0);
    EXPECT_VEC(leaf.t->get_position(), 6, -1);
    // Sets a global position, so the leaf's local position has to make up for the whole chain
    // above it.
    leaf.t->positionFromValues(0, 0);
    EXPECT_VEC(leaf.t->get_position(), 0, 0);
}

// To reach 2 under a parent turned by 0.5 the child stores 1.5.
TEST_F(TransformTest, SetRotationUnderAParentSubtractsTheParentsRotation) {
    auto parent = placed(nullptr, 0, 0, 0.5);
    auto child = placed(parent.entity.get());
    child.t->set_rotation(2);
    EXPECT_NEAR(child.t->get_localRotation(), 1.5, eps);
    EXPECT_NEAR(child.t->get_rotation(), 2, eps);
    // With the parent's rotation ignored there is nothing to subtract, and the same global
    // rotation is stored unchanged.
    child.t->ignoreParentRotation = true;
    child.t->set_rotation(2);
    EXPECT_NEAR(child.t->get_localRotation(), 2, eps);
}

// A half turn makes get_scale report -1 for y although the local scale is 1, 1, while a quarter
// turn does not. A negative global scale is therefore no proof of a negative local one.
TEST_F(TransformTest, TheScaleSignFollowsTheMatrix) {
    EXPECT_VEC(transform(0, 0, pi)->get_scale(), 1, -1);
    EXPECT_VEC(transform(0, 0, pi / 2)->get_scale(), 1, 1);
}

TEST_F(TransformTest, DirectionsToAPoint) {
    auto t = transform(1, 2, 0.7);
    // Three units along the transform's forward direction; the next point lies four units along
    // its right.
    const Vec2 ahead = Vec2(1, 2) + Vec2(std::sin(0.7), std::cos(0.7)) * 3;
    const Vec2 right = Vec2(1, 2) + Vec2(std::cos(0.7), -std::sin(0.7)) * 4;
    EXPECT_NEAR(t->angleTo(ahead), 0, eps);
    EXPECT_NEAR(t->angleTo(right), pi / 2, eps);
    EXPECT_NEAR(t->globalAngleTo(ahead), 0.7, eps);
    // The point is three units ahead and four to the right, and only the part along forward
    // counts, so the result is 3.
    EXPECT_NEAR(t->dotProduct(ahead + (right - Vec2(1, 2))), 3, eps);
    t->lookAt(right);
    // Looking at a point adds the angle to it, here a quarter turn, to the current rotation.
    EXPECT_NEAR(t->get_localRotation(), 0.7 + pi / 2, eps);
}

// Leaving the old parent and joining the new one must together send one global signal per
// transform in the moved subtree. The local placement is kept, so no local signal is sent and the
// world position changes instead.
TEST_F(TransformTest, ReparentingMovesTheTransformAndMarksTheSubtreeOnce) {
    auto a = placed(nullptr, 1, 0);
    auto b = placed(nullptr, 0, 5);
    auto c = placed(a.entity.get(), 2, 0);
    auto d = placed(c.entity.get(), 0, 1);
    ChangeLog logC, logD;
    logC.watch(*c.t);
    logD.watch(*d.t);
    c.entity->set_parent(b.entity.get());
    EXPECT_TRUE(a.t->children.empty());
    EXPECT_EQ(b.t->children, std::vector<TransformComponent*>{c.t});
    EXPECT_EQ(c.t->parent, b.t);
    EXPECT_EQ(logC.global, 1);
    EXPECT_EQ(logD.global, 1);
    EXPECT_EQ(logC.local, 0);
    EXPECT_VEC(c.t->get_localPosition(), 2, 0);
    // The new chain adds up as 0, 5 plus 2, 0 plus 0, 1.
    EXPECT_VEC(d.t->get_position(), 2, 6);
}

// A parent's listener hears of a change before those of its descendants, so code reacting to a
// child's signal can count on its ancestors being marked already.
TEST_F(TransformTest, MarkingWalksTheSubtreeParentFirst) {
    std::vector<std::string> order;
    auto p = placed(nullptr);
    auto c = placed(p.entity.get());
    auto g = placed(c.entity.get());
    ChangeLog lp{&order, "parent"}, lc{&order, "child"}, lg{&order, "grandchild"};
    lp.watch(*p.t), lc.watch(*c.t), lg.watch(*g.t);
    // Reading the global values lowers the grandchild's flags, so the check at the end shows that
    // the walk raised them again.
    settle(*g.t);
    p.t->rotate(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "child", "grandchild"}));
    EXPECT_TRUE(g.t->_globalHasChanged && g.t->_globalPositionHasChanged &&
                g.t->transformChangedDuringCurrentFrame);
}

// The parent's transform is looked up when the child's transform is added. One that the parent
// entity gains later is not picked up by children already there.
TEST_F(TransformTest, AParentEntityWithoutATransformLeavesNoParent) {
    auto parent = Entity::construct();
    auto child = placed(parent.get());
    EXPECT_EQ(child.t->parent, nullptr);
    parent->add(transform(3, 0).get());
    EXPECT_EQ(child.t->parent, nullptr);
}

TEST_F(TransformTest, ReattachingToTheSameParentMovesToTheEnd) {
    auto parent = placed(nullptr);
    auto first = placed(parent.entity.get());
    auto second = placed(parent.entity.get());
    // Called directly with the same entity as old and new parent: the transform is taken out of
    // the children and appended again, so the order changes but nothing is listed twice.
    first.t->parentChanged(parent.entity.get(), parent.entity.get());
    EXPECT_EQ(parent.t->children, (std::vector<TransformComponent*>{second.t, first.t}));
    // Adding a transform again to an entity under a parent does not list it twice.
    first.entity->add(first.t);
    EXPECT_EQ(parent.t->children, (std::vector<TransformComponent*>{second.t, first.t}));
}

// Reuse keeps the placement and drops the listeners. A clone takes over position, scale and
// rotation, here 0.3 plus 0.1, but not the zIndex, which is back at 0 instead of 5.
TEST_F(TransformTest, ReuseDropsListenersAndCloneCopiesTheLocalPlacement) {
    auto t = transform(1, 2, 0.3, 2, 3);
    t->zIndex = 5;
    ChangeLog log;
    log.watch(*t);
    t->reuse();
    t->rotate(0.1);
    EXPECT_EQ(log.global, 0);
    EXPECT_VEC(t->get_localPosition(), 1, 2);
    auto copy = t->clone();
    EXPECT_VEC(copy->get_localPosition(), 1, 2);
    EXPECT_VEC(copy->get_localScale(), 2, 3);
    EXPECT_NEAR(copy->get_localRotation(), 0.4, eps);
    EXPECT_EQ(copy->zIndex, 0);
}

// Setting a matrix splits it back into position, rotation and scale. At 2.5 radians the cosine is
// negative, so the split must find the right quadrant without flipping the scale.
TEST_F(TransformTest, SetLocalOfItsOwnMatrixKeepsThePlacement) {
    auto t = transform(1, 2, 2.5, 2, 3);
    const Mat23 m = t->get_local();
    t->set_local(m);
    EXPECT_VEC(t->get_localPosition(), 1, 2);
    EXPECT_VEC(t->get_localScale(), 2, 3);
    // Angles a full turn apart mean the same direction, so the difference is reduced by whole
    // turns before it is compared with 0.
    EXPECT_NEAR(std::remainder(t->get_localRotation() - 2.5, 2 * pi), 0, eps);
}

// A key the transform does not know is ignored. Setting scaleX alone leaves the y scale at 1.
TEST_F(TransformTest, DefinitionsSetFieldsThroughTheSetters) {
    auto definition = runtime::newRecord();
    for (auto [k, v] : {std::pair{"x", 1.0}, {"y", 2.0}, {"rotation", 0.5}, {"scaleX", 2.0}})
        definition->set(k, Value(v));
    definition->set("zIndex", Value(3));
    definition->set("ignoreParentRotation", Value(true));
    definition->set("unknownKey", Value(9));
    auto t = Component::create<TransformComponent>(Value(definition));
    EXPECT_VEC(t->get_position(), 1, 2);
    EXPECT_NEAR(t->get_rotation(), 0.5, eps);
    EXPECT_VEC(t->get_localScale(), 2, 1);
    EXPECT_EQ(t->zIndex, 3);
    EXPECT_TRUE(t->ignoreParentRotation);

    // By name, vectors travel as { x, y } records.
    Value self(t);
    // A world position is read and a local one is written below. They agree because this transform
    // has no parent.
    Value position = runtime::getProperty(self, "position");
    EXPECT_EQ(runtime::toNumber(runtime::getField(position, "x")), 1);
    auto target = runtime::newRecord();
    target->set("x", Value(7.0));
    target->set("y", Value(8.0));
    runtime::setProperty(self, "localPosition", Value(target));
    EXPECT_VEC(t->get_position(), 7, 8);
}

// A child may outlive its parent, so the dying parent must clear both the entity link and the
// transform link; either would otherwise point at freed memory.
TEST_F(TransformTest, TransformsOutlivingTheirParentsLetGo) {
    auto child = placed(nullptr);
    {
        auto parent = placed(nullptr, 5, 0);
        child.entity->set_parent(parent.entity.get());
        EXPECT_EQ(child.t->parent, parent.t);
        child.entity->set_parent(nullptr);
        // Attaches the child again from the parent's side, so the link that the parent's death has
        // to undo was made through addChild and not set_parent.
        parent.entity->addChild(child.entity.get());
        // The parent entity and its transform die here while the child lives on.
    }
    EXPECT_EQ(child.t->parent, nullptr);
    EXPECT_EQ(child.entity->parent(), nullptr);
    // A parent link left behind would have put the child at 5, 0.
    EXPECT_VEC(child.t->get_position(), 0, 0);
}

// A listener that takes the transform off its entity (its only holder) mid-dispatch: the
// transform lives until its marking is over, then goes.
struct Remover {
    Entity* entity = nullptr;
    int calls = 0;
    void onLocal(TransformComponent*) {
        ++calls;
        // Drops the entity's reference to the transform while the transform is still inside its
        // own setter.
        entity->remove<TransformComponent>();
    }
};

// The global signal must still arrive once after the local listener has removed the transform.
// Once the setter has returned, the transform is gone, so the checks read only the listeners and
// the entity.
TEST_F(TransformTest, AListenerThatRemovesTheTransformDoesNotFreeItMidDispatch) {
    auto p = placed(nullptr);
    ChangeLog log;
    Remover remover{p.entity.get()};
    p.t->localTransformChanged.add<&Remover::onLocal>(&remover);
    p.t->globalTransformChanged.add<&ChangeLog::onGlobal>(&log);
    p.t->localPositionFromValues(3, 4);  // local dispatch, then the global marking, on a removed transform
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(log.global, 1);
    EXPECT_FALSE(p.entity->has<TransformComponent>());
}

// Gives setters that return vectors, numbers and matrices one common result type, so a single
// table can hold them.
std::vector<double> xy(Vec2 v) { return {v.x, v.y}; }

// Every setter that goes on after its marking (to store or return a value) finishes on the
// transform it holds, and what it returns is a copy that outlives the transform. Under the
// address sanitizer a setter that read or wrote the freed transform fails here.

TEST_F(TransformTest, SettersWhoseListenerRemovesTheTransformReturnWhatTheySet) {
    struct Case {
        const char* name;
        // The result is read inside the function after the setter has returned, when the transform
        // is already freed. A setter returning a reference into the transform would be caught at
        // that point.
        std::vector<double> (*set)(TransformComponent&);  // what the setter returned
        std::vector<double> expected;
    };
    // Each case starts from a transform at the origin with scale 1 and no parent, so the
    // translations and rotations return exactly what was passed in.
    const Case cases[] = {
        {"localPositionFromValues",
         [](TransformComponent& t) { return xy(t.localPositionFromValues(3, 4)); },
         {3, 4}},
        {"set_localPosition",
         [](TransformComponent& t) {
             return xy(t.set_localPosition({5, 6}));
         },
         {5, 6}},
        {"translateWithValues",
         [](TransformComponent& t) { return xy(t.translateWithValues(1, 2)); },
         {1, 2}},
        {"translate",
         [](TransformComponent& t) {
             return xy(t.translate({-1, 2}));
         },
         {-1, 2}},
        {"localScaleFromValues",
         [](TransformComponent& t) { return xy(t.localScaleFromValues(2, 3)); },
         {2, 3}},
        {"set_localScale",
         [](TransformComponent& t) {
             return xy(t.set_localScale({4, 5}));
         },
         {4, 5}},
        {"set_simpleLocalScale",
         [](TransformComponent& t) { return std::vector{t.set_simpleLocalScale(2)}; },
         {2}},
        {"set_localRotation",
         [](TransformComponent& t) { return std::vector{t.set_localRotation(0.5)}; },
         {0.5}},
        {"rotate", [](TransformComponent& t) { return std::vector{t.rotate(0.25)}; }, {0.25}},
        {"set_rotation", [](TransformComponent& t) { return std::vector{t.set_rotation(0.75)}; }, {0.75}},
        {"set_local",
         [](TransformComponent& t) {
             // Scale 2 on both axes and position 7, 8. Only the diagonal and the translation are
             // compared.
             const Mat23 m = t.set_local({2, 0, 0, 2, 7, 8});
             return std::vector{m.a, m.d, m.tx, m.ty};
         },
         {2, 2, 7, 8}},
    };
    for (const Case& c : cases) {
        // Each case needs its own entity, since the listener leaves it without a transform.
        auto p = placed(nullptr);
        Remover remover{p.entity.get()};
        // Listens to the local signal only, so one call also shows that each setter in the table
        // sends that signal exactly once.
        p.t->localTransformChanged.add<&Remover::onLocal>(&remover);
        const std::vector<double> got = c.set(*p.t);  // p.t is gone from here on
        EXPECT_EQ(remover.calls, 1) << c.name;
        EXPECT_FALSE(p.entity->has<TransformComponent>()) << c.name;
        // Stops the test on a size mismatch, since the loop below indexes the expected values by
        // the length of the result.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], eps) << c.name << " [" << i << "]";
    }
}

}  // namespace
