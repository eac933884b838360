#include "heist/scenes/ScreenParts.h"

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "runtime/Objects.h"

namespace vesker::scenes {

namespace te = tarnwick::engine;

ecs::core::Entity* firstTagged(ecs::core::Entity* entity, const char* tag) {
    if (!entity) return nullptr;
    const std::vector<ecs::core::Entity*> found = entity->getChildEntitiesByTag(tag);
    return found.empty() ? nullptr : found.front();
}

void useScreenCamera(te::Game& game) {
    auto* cameras = game.engine->getSystem<te::rendering::CameraSystem>();
    ecs::core::Entity* ui = game.spawn("uiCamera");
    if (auto* camera = ui ? ui->get<te::rendering::CameraComponent>() : nullptr; camera && cameras)
        cameras->screen = runtime::Ref<te::rendering::CameraComponent>(camera);
}

geom::Vec2 screenSize(ecs::core::Engine& engine) {
    auto* cameras = engine.getSystem<te::rendering::CameraSystem>();
    te::rendering::CameraComponent* screen = cameras ? cameras->screen.get() : nullptr;
    return screen ? geom::Vec2(screen->get_virtualWidth(), screen->get_virtualHeight()) : geom::Vec2(0, 0);
}

void placeAt(ecs::core::Entity* entity, double x, double y) {
    if (auto* transform = entity ? entity->get<te::core::TransformComponent>() : nullptr)
        transform->set_position(geom::Vec2(x, y));
}

runtime::Value clickCallback(std::function<void()> action) {
    return runtime::Value(runtime::newFunction([action = std::move(action)](runtime::Args) {
        action();
        return runtime::Value();
    }));
}

void setClickCallback(ecs::core::Entity* entity, std::function<void()> action) {
    if (auto* clickable = entity ? entity->get<te::control::ClickableComponent>() : nullptr)
        clickable->callback = clickCallback(std::move(action));
}

}  // namespace vesker::scenes
