// The order tooltip drawn: a snapping action puts the tooltip on its target, the icon child's
// sprite over the target's; the frame is read back and saved as a picture.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/components/UserCommandComponent.h"
#include "ComponentsFixture.h"
#include "support/Values.h"

namespace {

using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::SpriteComponent;
using test_support::record;
using components_testing::entry;
using components_testing::list;

constexpr int FLOOR = 1;
constexpr int UI = 2;


class TooltipPicture : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        vesker::components::registerComponentsClasses();
    }
};

TEST_F(TooltipPicture, TheIconSitsOnTheTarget) {
    addCamera({FLOOR, UI}, 0, 0, 64);
    for (int x = -2; x <= 2; ++x)
        for (int y = -1; y <= 1; ++y) engine->addEntity(sprite("tiles", 2, FLOOR, x, y).get());
    auto target = animatedSprite("characters", "guard", FLOOR, 1, 0);
    engine->addEntity(target.get());

    // The icon floats above the tooltip's origin, half size.
    auto icon = record({{"tag", Value("actionTooltipIcon")},
                        {"components", list({entry(TransformComponent::staticClass(),
                                                   Value(record({{"y", Value(0.6)}, {"scaleX", Value(0.5)},
                                                                 {"scaleY", Value(0.5)}}))),
                                             entry(SpriteComponent::staticClass(),
                                                   Value(record({{"sheet", Value("characters")},
                                                                 {"name", Value("crew")},
                                                                 {"layer", Value(UI)}})))})}});
    auto command = Component::create<vesker::control::UserCommandComponent>();
    command->possibleActionTooltipDefinition = Value(record(
        {{"components", list({entry(TransformComponent::staticClass(), Value(record({})))})},
         {"children", list({Value(icon)})}}));
    auto definition = record({{"menuItem", Value("crew")}, {"snapIndicatorToTargetPosition", Value(true)}});
    command->possibleActionChanged(Value(record({{"definition", Value(definition)}, {"target", Value(target)}})),
                                   engine.get());
    frame();
    const auto pixels = window();
    rendering_testing::savePixels("tooltip_on_target", pixels);
    ASSERT_EQ(command->possibleActionTooltip->parent(), target.get());
    // The icon is drawn above the target, over the floor: the pixel there is no floor texel.
    const auto floor = pixels.at(kWidth / 2 - 64, kHeight / 2 + 38);
    const auto iconPixel = pixels.at(kWidth / 2 + 64, kHeight / 2 + 38);
    EXPECT_NE(iconPixel, floor);
    command->hideActionIndicator(engine.get());
}

}  // namespace
