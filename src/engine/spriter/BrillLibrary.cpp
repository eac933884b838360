#include "engine/spriter/BrillLibrary.h"

#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/spriter/SpriterComponent.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::spriter {

namespace {

constexpr double kPixelsToUnits = 0.0078125;  // 1/128: the world layer's pixels per game unit

// The child receiving the component's next image; made (parented and added) when the frame
// draws more images than any before it.
SpriteTransformPair& nextChild(SpriterComponent& c, ecs::core::Engine& engine) {
    if (static_cast<std::size_t>(c.runningZIndex) == c.spriteMap.size()) {
        runtime::Ref<ecs::core::Entity> child = c.addNewChildSprite();
        child->set_parent(c.entity);
        engine.addEntity(child.get());
        c.spriteMap.push_back({runtime::Ref<rendering::SpriteComponent>(child->get<rendering::SpriteComponent>()),
                               runtime::Ref<core::TransformComponent>(child->get<core::TransformComponent>()), child});
    }
    return c.spriteMap[static_cast<std::size_t>(c.runningZIndex++)];
}

}  // namespace

void BrillLibrary::addGraphic(ScmlObject& document, int, int, SpriterFile& file, const SpatialInfo& p, double pivotX,
                              double pivotY) {
    SpriterComponent* c = document.spriterComponent;
    QUENDREL_ASSERT(c && engine, "the engine's library draws documents of components in an engine");
    SpriteTransformPair& child = nextChild(*c, *engine);

    rendering::SpriteComponent& sprite = *child.sprite;
    sprite.set_alpha(p.a);
    sprite.set_visible(true);
    sprite.set_name(file.name);
    sprite.update();

    // The pivot's offset to the image's centre, scaled and turned with the image.
    const double r = std::fmod(p.angle, 360.0) * std::numbers::pi / 180;
    const double width = file.size ? file.size->width : 0;
    const double height = file.size ? file.size->height : 0;
    const double ox = (0.5 - pivotX) * width * p.scaleX;
    const double oy = (0.5 - pivotY) * height * p.scaleY;
    const double cosR = std::cos(r), sinR = std::sin(r);
    const double x = p.x + ox * cosR - oy * sinR;
    const double y = p.y + ox * sinR + oy * cosR;
    child.transform->placeSilently(x * kPixelsToUnits, y * kPixelsToUnits, 2 * std::numbers::pi - r, p.scaleX, p.scaleY);
}

}  // namespace tarnwick::engine::spriter
