/*
 * Starts or restarts a shake on a camera's entity as soon as a request's node is added. It only
 * writes the ShakeComponent there; the movement itself comes from ShakeSystem, which picks that
 * component up.
 */
#include "engine/movement/CameraShakeSystem.h"

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/movement/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"

namespace tarnwick::engine::movement {

using runtime::Value;

QUENDREL_DEFINE_NODE(CameraShakerNode, shaker)

void CameraShakeSystem::nodeAdded(CameraShakerNode* node) { initiateShake(node); }

void CameraShakeSystem::initiateShake(CameraShakerNode* node) {
    CameraShakerComponent& shaker = *node->shaker;
    rendering::CameraComponent* camera = shaker.camera.get();
    if (!camera && engine) {
        if (auto* cameras = engine->getSystem<rendering::CameraSystem>()) camera = cameras->current.get();
    }
    // A camera that is not on an entity has nothing to move, so it counts as no camera.
    if (!camera || !camera->entity) return;
    ecs::core::Entity& target = *camera->entity;
    if (auto* shake = target.get<ShakeComponent>()) {
        // Also revives a shake that has run out, since its component stays on the entity;
        // ShakeSystem then captures the position afresh.
        shake->elapsed = 0;
        shake->duration = shaker.duration;
        shake->magnitude = shaker.magnitude;
        shake->useUnadjustedFrameTime = shaker.useUnadjustedFrameTime;
        return;
    }
    // The keys must match the field names that ShakeComponent registers.
    auto params = runtime::newRecord();
    params->set("duration", Value(shaker.duration));
    params->set("magnitude", Value(shaker.magnitude));
    params->set("useUnadjustedFrameTime", Value(shaker.useUnadjustedFrameTime));
    target.add(Component::create<ShakeComponent>(Value(params)));
}

QUENDREL_DEFINE_CLASS(CameraShakeSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CameraShakeSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CameraShakeSystem>(); });
                      })

}  // namespace tarnwick::engine::movement
