/*
 * Applies the player's input to each camera rig once per update: reset first, then the menu check,
 * panning and zooming. Wheel events arrive between updates through a stage listener, which gathers
 * them in wheelAmount and mouseCoords for updateNode to use. The listener lives from init to
 * removeFromEngine and holds a pointer to the system, so the two must stay paired. An early return
 * skips the steps after it, so their order decides which input wins.
 */
#include "engine/control/CameraControlSystem.h"

#include <algorithm>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/Package.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/services/GameServices.h"
#include "platform/KeyPoll.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

using geom::Vec2;

QUENDREL_DEFINE_NODE(CameraControlNode, control, transform)

void CameraControlSystem::init() {
    ListIteratingSystemOf::init();
    cameraSystem = engine->getSystem<rendering::CameraSystem>();
    mouseCoords = {0, 0};
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    stage_ = game ? game->get_mainStage() : nullptr;
    if (stage_)
        wheelListener_ = stage_->addEventListener(platform::events::MOUSE_WHEEL,
                                                  [this](const platform::StageEvent& e) { onMouseWheel(e); });
}

void CameraControlSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    cameraSystem = nullptr;
    mouseCoords = {0, 0};
    // The stage kept from init is used, so the listener is taken off the same stage it was put on.
    if (stage_) stage_->removeEventListener(platform::events::MOUSE_WHEEL, wheelListener_);
    stage_ = nullptr;
    wheelListener_ = 0;
}

// Turns add up until an update uses them, and updateNode looks at the sign alone: three events of
// +1 give one zoom step, and +1 with -1 gives none.
void CameraControlSystem::onMouseWheel(const platform::StageEvent& event) {
    wheelAmount += event.delta;
    mouseCoords = {event.stageX, event.stageY};
}

bool CameraControlSystem::isDown(const runtime::Value& keyCodes) {
    const auto* list = keyCodes.as<runtime::Array>();
    const platform::KeyPoll* keys = game ? game->get_keyPoll() : nullptr;
    if (!list || !keys) return false;
    for (const runtime::Value& code : list->items)
        if (code.isNumber() && keys->isDown(static_cast<int>(code.asNumber()))) return true;
    return false;
}

void CameraControlSystem::updateNode(CameraControlNode* node, double) {
    CameraControlComponent& c = *node->control;
    core::TransformComponent& t = *node->transform;
    rendering::CameraComponent* camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (!camera) return;
    // An empty array passes this check. The two rotate lists are left out because this update does
    // not read them.
    for (const runtime::Value* list : {&c.leftKeyCodes, &c.rightKeyCodes, &c.upKeyCodes, &c.downKeyCodes,
                                       &c.zoomInKeyCodes, &c.zoomOutKeyCodes, &c.resetKeyCodes})
        if (!list->as<runtime::Array>()) return;  // broken data: leave the rig where it is

    // While a reset key is held the rig stays at its start pose, since the return skips panning
    // and zooming.
    if (isDown(c.resetKeyCodes)) {
        t.localPositionFromValues(0, 0);
        t.set_position(Vec2(0, 0));
        t.localScaleFromValues(1, 1);
        t.set_rotation(0);
        return;
    }
    auto* tracker = node->entity->get<PointerTrackerComponent>();
    // An open menu stops the rig and its own pointer tracker; the first update after it closes
    // enables the tracker again below.
    if (game && game->get_menuShowing()) {
        if (tracker && tracker->enabled()) tracker->set_enabled(false);
        return;
    }
    if (tracker && !tracker->enabled()) tracker->set_enabled(true);

    const Vec2 scale = t.get_localScale();
    Vec2 newScale = scale;
    // Opposite keys cancel to 0. An edge zone adds to the same count, but the sign alone is used
    // below, so a left key with the left edge (-2) pans no faster than either.
    int h = (isDown(c.leftKeyCodes) ? -1 : 0) + (isDown(c.rightKeyCodes) ? 1 : 0);
    int v = (isDown(c.upKeyCodes) ? -1 : 0) + (isDown(c.downKeyCodes) ? 1 : 0);
    // A held button turns edge scrolling off, so a drag that reaches the window's edge does not
    // also pan.
    if (edgeScroll && c.edgeScroll && tracker && stage_ && !tracker->down && !tracker->secondaryDown &&
        !tracker->middleDown) {
        const auto* list = c.edgeScrollThresholds.as<runtime::Array>();
        // A missing or non-numeric threshold counts as 0, which leaves just the outermost border
        // as the zone.
        auto threshold = [list](std::size_t i) {
            return list && i < list->items.size() && list->items[i].isNumber() ? list->items[i].asNumber() : 0.0;
        };
        const double mx = stage_->mouseX(), my = stage_->mouseY();
        const int w = game->get_w(), hgt = game->get_h();
        if (mx <= threshold(3)) --h;
        else if (mx >= w - threshold(1)) ++h;
        if (my <= threshold(0)) --v;
        else if (my >= hgt - threshold(2)) ++v;
    }
    // Dividing by the scale keeps the pan speed the same on the screen at any zoom: at scale 2 a
    // rate of 1 moves the rig 0.5.
    if (h != 0) t.translateWithValues(h < 0 ? -c.panningRate / scale.x : c.panningRate / scale.x, 0);
    if (v != 0) t.translateWithValues(0, v < 0 ? c.panningRate / scale.y : -c.panningRate / scale.y);

    // Each line starts again from the old scale, so steps do not multiply and the last that
    // applies wins: from 100, a zoom key (1.01) and a wheel turn (1.2) give 120.
    if (isDown(c.zoomInKeyCodes)) newScale = scale * c.zoomRate;
    if (isDown(c.zoomOutKeyCodes)) newScale = scale * (1.0 / c.zoomRate);
    if (wheelAmount > 0) newScale = scale * c.wheelZoomRate;
    if (wheelAmount < 0) newScale = scale * (1.0 / c.wheelZoomRate);
    // The limits grow with the display: width 1920 over a reference of 960 gives f = 2, so maxZoom
    // 1 and minZoom 0.25 allow scales from 64 to 256.
    if (limitZooming && c.referenceZoomDisplayArea > 0) {
        const double f = static_cast<double>(camera->screenWidth) / c.referenceZoomDisplayArea;
        const double hi = c.maxZoom * f * 128, lo = c.minZoom * f * 128;
        newScale.x = std::max(std::min(newScale.x, hi), lo);
        newScale.y = std::max(std::min(newScale.y, hi), lo);
    }
    // At a limit the clamp can give back the old scale; the turn is then dropped, so it neither
    // moves the rig nor waits for a later update.
    if (newScale == scale) {
        wheelAmount = 0;
        return;
    }
    t.localScaleFromValues(newScale.x, newScale.y);
    if (wheelAmount < 0) {
        wheelAmount = 0;
        return;
    }
    // mouseCoords is where the last wheel event happened. A point 10 to the right of the rig moves
    // it 2 to the right.
    Vec2 p;
    camera->screenToWorld(p, mouseCoords);
    const Vec2 d = p - t.get_position();
    t.translateWithValues(0.2 * d.x, 0.2 * d.y);
    wheelAmount = 0;
}

QUENDREL_DEFINE_CLASS(CameraControlSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CameraControlSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CameraControlSystem>(); });
                      })

}  // namespace tarnwick::engine::control
