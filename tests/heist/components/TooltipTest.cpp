// The order tooltip of a commanded character through its seven operations, from each state
// it can be in (never made; made and in the engine or out of it; free or on a target),
// counting the change flags a resting pointer must not raise.
#include <gtest/gtest.h>

#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/UserCommandComponent.h"
#include "runtime/Trace.h"
#include "ComponentsFixture.h"
#include "support/Values.h"

namespace {

using ecs::core::Engine;
using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::SpriteComponent;
using test_support::record;
using components_testing::entry;
using components_testing::list;
using vesker::control::UserCommandComponent;


// A tooltip definition: a transform, and an icon child (a sprite) unless left out.
Value tooltipDefinition(bool withIcon) {
    // The icon is recognised by this tag; a definition without it leads to a trace that names the
    // tag.
    auto icon = record({{"tag", Value("actionTooltipIcon")},
                        {"components", list({entry(TransformComponent::staticClass()),
                                             entry(SpriteComponent::staticClass(),
                                                   Value(record({{"name", Value("ui-start")}})))})}});
    auto tooltip = record({{"components", list({entry(TransformComponent::staticClass())})}});
    if (withIcon) tooltip->set("children", list({Value(icon)}));
    return Value(tooltip);
}

// The snap key is left out when not wanted instead of being set to false, so the tests cover an
// absent flag. The target may be a null Value, for an action that has none.
Value possibleAction(const Value& target, bool snap, const char* menuItem) {
    auto definition = record({{"menuItem", Value(menuItem)}});
    if (snap) definition->set("snapIndicatorToTargetPosition", Value(true));
    return Value(record({{"definition", Value(definition)}, {"target", target}}));
}

class Tooltip : public ::testing::Test {
protected:
    // Runs once before the first fixture object is built. The members below create components in
    // their initialisers, so the classes have to be registered by then.
    static void SetUpTestSuite() {
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        tarnwick::engine::rendering::registerSpriteClasses();
        vesker::components::registerComponentsClasses();
    }
    void SetUp() override {
        // Only the definition is set here. The tooltip entity is not made until an operation first
        // needs it, so a test can still exchange the definition at its start.
        command->possibleActionTooltipDefinition = tooltipDefinition(true);
        target->add(Component::create<TransformComponent>());
        engine->addEntity(target.get());
    }
    // Null before the first showing and again after hideActionIndicator, so a test must show the
    // tooltip before it uses `icon` or `place`.
    Entity* tooltip() { return command->possibleActionTooltip.get(); }
    // Takes the first child without looking at its tag, and so can't be used with the definition
    // that has no icon.
    SpriteComponent* icon() { return tooltip()->children().front()->get<SpriteComponent>(); }
    TransformComponent* place() { return tooltip()->get<TransformComponent>(); }
    // Clears the flags a write raises, so the next step shows only its own.
    void rest() {
        icon()->_nameChanged = false;
        place()->_localHasChanged = false;
    }

    Ref<Engine> engine = runtime::make<Engine>();
    Ref<UserCommandComponent> command = Component::create<UserCommandComponent>();
    Ref<Entity> target = Entity::construct();
};

TEST_F(Tooltip, HidingANeverMadeTooltipOnlyClearsTheAction) {
    // Any value that isn't null will do; the test needs something to be cleared.
    command->currentAction = Value(1);
    command->hideActionIndicator(engine.get());
    // A second call finds neither a tooltip nor an action and must still do no harm, nor make a
    // tooltip just to hide it.
    command->hideActionIndicator(engine.get());
    EXPECT_TRUE(command->currentAction.isNull());
    EXPECT_EQ(tooltip(), nullptr);
}

TEST_F(Tooltip, ShowingMakesItOnceAndAddsItToTheEngine) {
    command->currentAction = Value(7);
    // Despite its name this makes the tooltip and puts it into the engine, with the icon
    // invisible. It leaves currentAction at 7, unlike noPossibleAction further down, which sets it
    // to null.
    command->noTooltip(engine.get());
    ASSERT_NE(tooltip(), nullptr);
    EXPECT_TRUE(tooltip()->alive);
    EXPECT_FALSE(icon()->get_visible());
    EXPECT_EQ(command->currentAction.asInt(), 7);
    Entity* made = tooltip();
    command->showActionIndicator(engine.get());
    EXPECT_EQ(tooltip(), made);

    // Out of the engine, but the component still refers to it. The next operation has to add the
    // same entity again and not build another.
    engine->removeEntity(made);  // out of the engine, e.g. with a target it sat on
    command->noPossibleAction(engine.get());
    EXPECT_EQ(tooltip(), made);
    EXPECT_TRUE(made->alive);
    EXPECT_TRUE(icon()->get_visible());
    EXPECT_EQ(icon()->get_name(), "ui-menu-item-action-none");
    EXPECT_TRUE(command->currentAction.isNull());

    // Hiding goes further than making the icon invisible: the component lets go of its tooltip and
    // the entity is no longer alive.
    command->hideActionIndicator(engine.get());  // back to the pool; the next show takes it again
    EXPECT_EQ(tooltip(), nullptr);
    EXPECT_FALSE(made->alive);
    command->noTooltip(engine.get());
    EXPECT_EQ(tooltip(), made);
}

TEST_F(Tooltip, ASnappingActionSitsOnItsTargetAndARestingPointerRaisesNoFlag) {
    // Snapping makes the tooltip a child of the target with local position (0, 0), so it moves
    // along with the target without being written again.
    command->possibleActionChanged(possibleAction(Value(target), true, "ui-lockpick"), engine.get());
    EXPECT_EQ(tooltip()->parent(), target.get());
    EXPECT_EQ(place()->get_localPosition(), geom::Vec2(0, 0));
    EXPECT_EQ(icon()->get_name(), "ui-lockpick");
    EXPECT_TRUE(icon()->get_visible());
    rest();
    // The same action again, as each frame with an unmoving pointer would bring it. Neither the
    // name nor the position may be written, since a write raises the change flag even when the
    // value is the same.
    command->possibleActionChanged(possibleAction(Value(target), true, "ui-lockpick"), engine.get());
    EXPECT_FALSE(icon()->_nameChanged);
    EXPECT_FALSE(place()->_localHasChanged);
    // A new target with the tooltip already at (0, 0): no coordinate written, still attached.
    auto other = Entity::construct();
    other->add(Component::create<TransformComponent>());
    engine->addEntity(other.get());
    rest();
    // The local position is (0, 0) before and after, so a check of coordinates alone would see
    // nothing to do. The parent has to be compared on its own, or the tooltip would stay on the
    // old target.
    command->possibleActionChanged(possibleAction(Value(other), true, "ui-lockpick"), engine.get());
    EXPECT_EQ(tooltip()->parent(), other.get());
    EXPECT_EQ(place()->get_localPosition(), geom::Vec2(0, 0));

    // With no action to offer the tooltip leaves its target and shows the "none" icon.
    command->noPossibleAction(engine.get());
    EXPECT_EQ(tooltip()->parent(), nullptr);
    EXPECT_EQ(icon()->get_name(), "ui-menu-item-action-none");
    command->noTooltip(engine.get());  // leaves the parent as it is
    EXPECT_EQ(tooltip()->parent(), nullptr);
    EXPECT_FALSE(icon()->get_visible());
}

TEST_F(Tooltip, AFreeTooltipFollowsThePointerWritingOnlyChanges) {
    // Puts the tooltip on a target first, so that the next call has a parent to detach it from.
    command->possibleActionChanged(possibleAction(Value(target), true, "ui-lockpick"), engine.get());
    command->setActionIndicatorPosition(geom::Vec2(2, -3), engine.get());
    EXPECT_EQ(tooltip()->parent(), nullptr);
    EXPECT_EQ(place()->get_localPosition(), geom::Vec2(2, -3));
    rest();
    // The same position a second time: the values are compared before they are written, so the
    // transform stays unflagged.
    command->setActionIndicatorPosition(geom::Vec2(2, -3), engine.get());
    EXPECT_FALSE(place()->_localHasChanged);
    // Has neither target nor snap. The tooltip stays free at (2, -3), and only the icon's name
    // changes.
    command->possibleActionChanged(possibleAction(Value(), false, "ui-walk"), engine.get());
    EXPECT_EQ(tooltip()->parent(), nullptr);
    EXPECT_EQ(icon()->get_name(), "ui-walk");
    EXPECT_FALSE(place()->_localHasChanged);
}

TEST_F(Tooltip, ADefinitionWithoutItsIconIsTracedOnceAndTheTooltipStillWorks) {
    // Replaced before the first operation, because the tooltip is built from whatever definition
    // is set at that time.
    command->possibleActionTooltipDefinition = tooltipDefinition(false);
    runtime::trace::Capture trace;
    command->noPossibleAction(engine.get());
    command->possibleActionChanged(possibleAction(Value(target), true, "ui-lockpick"), engine.get());
    command->noTooltip(engine.get());
    // Three operations each have an icon to change, yet the lack of one is traced a single time.
    // Without that limit a pointer moving over the level would fill the trace.
    EXPECT_EQ(trace.lines().size(), 1u);
    EXPECT_TRUE(trace.contains("actionTooltipIcon"));
    // Placing the tooltip doesn't depend on the icon, so it still sits on its target.
    EXPECT_EQ(tooltip()->parent(), target.get());
}

TEST_F(Tooltip, TheLastMarkerEndsTheChain) {
    // An empty chain gives null, so callers have to check before they append to the result.
    EXPECT_TRUE(command->getLastActionVisualization().isNull());
    // A null `next` marks the end of the chain, which the search follows from
    // nextActionVisualization.
    auto last = record({{"next", Value()}});
    auto head = record({{"next", Value(last)}});
    command->nextActionVisualization = Value(last);
    EXPECT_EQ(command->getLastActionVisualization().heap(), last.get());
    // Three markers in a row: a nameless one, `head` and `last`. The comparison is by address, so
    // the search has to return the record itself.
    command->nextActionVisualization = Value(record({{"next", Value(head)}}));
    EXPECT_EQ(command->getLastActionVisualization().heap(), last.get());
}

}  // namespace
