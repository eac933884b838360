// Indicators: the modes their requirements settle into, discovery, the item texts, and the
// child entities leaving with the indicated entity.
#include "RulesFixture.h"
#include "engine/game/FogOfWarTargetComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/ItemComponent.h"
#include "heist/rules/IndicatorSystem.h"

namespace rules_test {
namespace {

class IndicatorTest : public RulesFixture {
protected:
    // Adds the indicator system after those of the base fixture. The list holds plain pointers, so
    // the member below keeps the system alive.
    std::vector<ecs::core::System*> systems() override {
        auto s = RulesFixture::systems();
        s.push_back(indicators.get());
        return s;
    }
    // The entity is returned outside the engine, so a test can add more components before
    // addEntity sets the indicator up.
    Ref<Entity> indicated(Fields fields, bool withTarget = false) {
        auto e = placed({0, 0});
        e->add(Component::create<tarnwick::engine::rendering::SpriteComponent>());
        if (withTarget) e->add(Component::create<FogOfWarTargetComponent>());
        e->add(Component::create<IndicatorComponent>(record(fields)));
        return e;
    }
    Ref<IndicatorSystem> indicators = runtime::make<IndicatorSystem>();
};

TEST_F(IndicatorTest, RequirementsSettleIntoTheirModes) {
    struct Case {
        bool los, discovery;
        bool losAfter, discoveryAfter, sight;
    };
    // Line of sight wins: when it is required, discovery is switched off and the entity gets the
    // sight marker. Discovery alone switches line of sight on as well, but adds no marker. With
    // neither, nothing changes.
    const Case cases[] = {{true, true, true, false, true},
                          {true, false, true, false, true},
                          {false, true, true, true, false},
                          {false, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - &cases[0]));
        auto e = indicated({{"requiresLineOfSight", Value(c.los)}, {"requiresDiscovery", Value(c.discovery)}});
        engine->addEntity(e.get());
        auto& ind = *e->get<IndicatorComponent>();
        // Read straight after addEntity with no frame between, so the modes must settle while the
        // entity is being added.
        EXPECT_EQ(ind.requiresLineOfSight, c.losAfter);
        EXPECT_EQ(ind.requiresDiscovery, c.discoveryAfter);
        EXPECT_EQ(e->has<FieldOfViewMarkerComponent>(), c.sight);
    }
}

TEST_F(IndicatorTest, DiscoveryAllowsForGoodAndKeepsTheEntityShown) {
    auto e = indicated({{"requiresLineOfSight", Value(false)}}, true);
    engine->addEntity(e.get());
    auto& target = *e->get<FogOfWarTargetComponent>();
    // Set by hand in place of a real sighting; the next frame carries it over to the indicator and
    // sets dontHide on the target.
    target.seen = true;
    frame();
    auto& ind = *e->get<IndicatorComponent>();
    EXPECT_TRUE(target.dontHide);
    target.seen = false;
    frame();
    // The permission outlasts the sighting: seen is false again and a further frame has run.
    EXPECT_TRUE(ind.allowVisibility);
    // Hiding first makes sure that show() itself has to turn visible back on.
    ind.hide();
    ind.show();
    EXPECT_TRUE(ind.visible);
}

TEST_F(IndicatorTest, ItemsGetTheirNameAndAmountAndTheChildrenLeaveWithTheEntity) {
    auto e = indicated({});
    auto item = Component::create<vesker::components::ItemComponent>();
    item->name = "cash";
    item->type = "loot";
    item->amount = 1000;
    // The item has to be there before addEntity, because the texts are checked without running a
    // frame.
    e->add(item);
    engine->addEntity(e.get());
    auto& ind = *e->get<IndicatorComponent>();
    ASSERT_TRUE(ind.aboveContent && ind.belowContent && ind.icon);
    EXPECT_EQ(ind.aboveContent->get<tarnwick::engine::rendering::PixelTextComponent>()->get_text(), "$cash");
    EXPECT_EQ(ind.belowContent->get<tarnwick::engine::rendering::PixelTextComponent>()->get_text(), "$ 1000");
    // A reference of the test's own, so the icon can still be examined after the component has let
    // go of it.
    const Ref<Entity> icon = ind.icon;
    engine->removeEntity(e.get(), true);
    // Both ends are checked: the child has left the engine, and the component no longer refers to
    // it.
    EXPECT_FALSE(icon->alive);
    EXPECT_FALSE(ind.icon);
}

}  // namespace
}  // namespace rules_test
