#include "heist/scenes/ScreenParts.h"

#include "ecs/core/Engine.h"
#include "engine/Game.h"
#include "engine/control/ClickableComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/ClickAndSelectSystem.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/control/PointerStateResetSystem.h"
#include "engine/control/PointerSystem.h"
#include "engine/control/PointerTrackerSystem.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TweenerSystem.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/SpawnerSystem.h"
#include "engine/movement/PositionLimiterSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/cameras/CameraPannerSystem.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/presentation/MusicDirectorSystem.h"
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


te::Scene::Systems menuScreenSystems() {
    return {runtime::make<te::game::SpawnerSystem>(),
            runtime::make<te::movement::PositionLimiterSystem>(),
            runtime::make<te::physics::PhysicsSystem>(128.0),
            runtime::make<te::core::GarbageCollectorSystem>(),
            runtime::make<te::control::PointerSystem>(),
            runtime::make<te::control::PointerStateResetSystem>(),
            runtime::make<te::control::PointerTrackerSystem>(),
            runtime::make<te::control::ClickAndSelectSystem>(),
            runtime::make<te::control::PointerDragSystem>(),
            runtime::make<te::audio::AudioSystem>(),
            runtime::make<te::game::TimerDestroyerSystem>(),
            runtime::make<te::core::TweenerSystem>(),
            runtime::make<te::rendering::PixelTextSystem>(),
            runtime::make<te::rendering::CameraPannerSystem>(),
            runtime::make<systems::MusicDirectorSystem>()};
}

}  // namespace vesker::scenes
