#include "engine/rendering/cameras/CameraPannerSystem.h"

#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/services/GameServices.h"
#include "runtime/GeomValues.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using core::TransformComponent;
using core::TweenerComponent;
using runtime::Value;

QUENDREL_DEFINE_NODE(CameraPannerNode, transform, panner, tweener)

namespace {
// The number of targets; a missing list has none.
int targetCount(const CameraPannerComponent& panner) {
    auto* a = panner.targets.as<runtime::Array>();
    return a ? a->length() : 0;
}

// The world position of a target, or nothing for a value that has none.
bool targetPosition(const Value& target, geom::Vec2& out) {
    if (auto* entity = target.as<ecs::core::Entity>()) {
        auto* t = entity->get<TransformComponent>();
        if (!t) return false;
        out = t->get_position();
        return true;
    }
    if (auto* t = target.as<TransformComponent>()) {
        out = t->get_position();
        return true;
    }
    if (auto* r = target.as<runtime::Record>()) {
        const Value* x = r->find("x");
        const Value* y = r->find("y");
        if (!x || !y || !x->isNumber() || !y->isNumber()) return false;
        out = {x->asNumber(), y->asNumber()};
        return true;
    }
    return false;
}
}  // namespace

void CameraPannerSystem::updateNode(CameraPannerNode* node, double time) {
    CameraPannerComponent& panner = *node->panner;
    TweenerComponent& tweener = *node->tweener;
    if (!panner.enabled() || tweener.isTweening()) return;
    // A tour whose list went missing holds no target: it ends like a tour without targets.
    if (panner.currentTargetIndex >= 0 && panner.currentTargetIndex < targetCount(panner)) {
        // `game` may be null: the framework's systems also run on a bare engine, without the
        // game's services (as in the framework's tests).
        panner.timeAtCurrentTarget +=
            panner.useUnadjustedFrameTime ? (game ? game->getUnadjustedFrameTime() : 0.0) : time;
        if (panner.timeAtCurrentTarget >= panner.timePerTarget) pickNewTarget(node);
        return;
    }
    if (pickNewTarget(node)) {
        if (!tweener.enabled()) tweener.set_enabled(true);
        return;
    }
    // The points handed to the tweener are plain values: nothing to give back to a pool.
    tweener.set_values(Value());
    tweener.set_enabled(false);
}

bool CameraPannerSystem::pickNewTarget(CameraPannerNode* node) {
    CameraPannerComponent& panner = *node->panner;
    TweenerComponent& tweener = *node->tweener;
    const int length = targetCount(panner);
    if (length == 0) {
        panner.currentTargetIndex = -1;
        return false;
    }
    if (panner.currentTargetIndex >= length - 1 && !panner.loop) {
        panner.currentTargetIndex = -1;
        panner.targets = Value();
        return false;
    }
    panner.currentTargetIndex = panner.currentTargetIndex < 0 || panner.currentTargetIndex >= length - 1
                                    ? 0
                                    : panner.currentTargetIndex + 1;
    tweener.duration = panner.duration;
    tweener.set_values(Value());
    geom::Vec2 target;
    if (!targetPosition(panner.targets.as<runtime::Array>()->get(panner.currentTargetIndex), target)) return false;
    const geom::Vec2 start = node->transform->get_position();
    tweener.set_values(Value(runtime::newArray({runtime::toValue(start), runtime::toValue(target)})));
    tweener.set_component("TransformComponent");
    tweener.field = "position";
    panner.timeAtCurrentTarget = 0;
    return true;
}

QUENDREL_DEFINE_CLASS(CameraPannerSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CameraPannerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CameraPannerSystem>(); });
                      })

}  // namespace tarnwick::engine::rendering
