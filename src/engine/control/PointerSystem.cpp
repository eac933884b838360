/*
 * Collects stage input into shared pointer records and derives per-frame values from them. Event
 * handlers write raw positions and flags as events arrive; `update` then turns these into world
 * positions, the press offset and pinch data. Records are created when the system joins the
 * engine, but listeners are attached later, from `update`. Handlers index the records directly, so
 * listeners must not outlive them.
 */
#include "engine/control/PointerSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/Package.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/services/GameServices.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"
#include "platform/Multitouch.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

namespace ev = platform::events;
using platform::StageEvent;

// The number of records fixes the mode: two where touch events are supported, otherwise one.
// Clearing first keeps a repeated add from piling up records.
void PointerSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    System::addToEngine(e, g, c);
    const int count = platform::multitouch::supportsTouchEvents() ? TOUCH_POINTERS : 1;
    pointers.clear();
    for (int i = 0; i < count; ++i) pointers.push_back(std::make_shared<Pointer>());
}

void PointerSystem::removeFromEngine(ecs::core::Engine& e) {
    // Listeners go first, because their callbacks capture this system and dereference
    // `pointers[0]`, which the next line removes.
    unregisterEventHandlers();
    pointers.clear();
    cameraSystem = nullptr;
    camera = nullptr;
    System::removeFromEngine(e);
}

void PointerSystem::init() {
    System::init();
    cameraSystem = engine->getSystem<rendering::CameraSystem>();
}

// Wraps a member handler in a callback and keeps its id for removal. The type is stored as a view,
// so the string passed in must live as long as the registration.
void PointerSystem::listen(std::string_view type, void (PointerSystem::*handler)(const StageEvent&)) {
    listeners_.emplace_back(type, stage_->addEventListener(type, [this, handler](const StageEvent& e) {
                                (this->*handler)(e);
                            }));
}

// Builds a handler that sets flag `a` to `value` and, if given, raises the edge flag `b`.
// `MOUSE_UP` passes `down` with false and `up`, so one event gives `down` = false and `up` = true.
// Click events have no second flag and pass null.
void PointerSystem::listenFlag(std::string_view type, bool Pointer::*a, bool Pointer::*b, bool value,
                               bool pressUpdate) {
    listeners_.emplace_back(type, stage_->addEventListener(type, [this, a, b, value, pressUpdate](const StageEvent& e) {
                                if (pressUpdate) updateFromMouseEvent(e);
                                Pointer& p = *pointers[0];
                                p.*a = value;
                                if (b) p.*b = true;
                            }));
}

void PointerSystem::registerEventHandlers() {
    if (!listeners_.empty()) return;  // already attached
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    stage_ = game ? game->get_mainStage() : nullptr;
    // Leaves the listener list empty, so the next update tries again.
    if (!stage_ || pointers.empty()) return;
    if (platform::multitouch::supportsTouchEvents() && pointers.size() >= TOUCH_POINTERS) {
        listen(ev::TOUCH_BEGIN, &PointerSystem::onTouchBegin);
        listen(ev::TOUCH_MOVE, &PointerSystem::onTouchMove);
        listen(ev::TOUCH_END, &PointerSystem::onTouchEnd);
        return;
    }
    listen(ev::MOUSE_MOVE, &PointerSystem::onMouseMove);
    // Where the mouse rests now: the moves before the listeners came are not heard again.
    Pointer& mouse = *pointers[0];
    const geom::Vec2 resting{stage_->mouseX(), stage_->mouseY()};
    if (mouse.currentPosition != resting) {
        mouse.currentPosition = resting;
        mouse.positionChanged = true;
    }
    listenFlag(ev::CLICK, &Pointer::clicked, nullptr, true, false);
    listenFlag(ev::MOUSE_DOWN, &Pointer::down, &Pointer::pressed, true, true);
    listenFlag(ev::MOUSE_UP, &Pointer::down, &Pointer::up, false, false);
    listenFlag(ev::RIGHT_CLICK, &Pointer::secondaryClicked, nullptr, true, false);
    listenFlag(ev::RIGHT_MOUSE_DOWN, &Pointer::secondaryDown, &Pointer::secondaryPressed, true, true);
    listenFlag(ev::RIGHT_MOUSE_UP, &Pointer::secondaryDown, &Pointer::secondaryUp, false, false);
    listenFlag(ev::MIDDLE_CLICK, &Pointer::middleClicked, nullptr, true, false);
    listenFlag(ev::MIDDLE_MOUSE_DOWN, &Pointer::middleDown, &Pointer::middlePressed, true, true);
    listenFlag(ev::MIDDLE_MOUSE_UP, &Pointer::middleDown, &Pointer::middleUp, false, false);
}

void PointerSystem::unregisterEventHandlers() {
    if (stage_)
        for (const auto& [type, id] : listeners_) stage_->removeEventListener(type, id);
    listeners_.clear();
    stage_ = nullptr;
}

// `previousPosition` is left alone, so several moves between two updates add up to one movement
// from the last update's position to the newest one.
void PointerSystem::onMouseMove(const StageEvent& e) {
    Pointer& p = *pointers[0];
    p.currentPosition = {e.stageX, e.stageY};
    p.positionChanged = true;
}

// Restarts the movement at the press point. If the last update left the mouse at x 100 and it
// moves to 130, is pressed there and moves on to 135, the next update sees a movement of 5, not
// 35.
void PointerSystem::updateFromMouseEvent(const StageEvent& e) {
    Pointer& p = *pointers[0];
    p.previousPosition = {e.stageX, e.stageY};
    p.downPosition = {e.stageX, e.stageY};
}

// The primary touch point goes to record 0 whatever its id. Others are looked up by id from record
// 1 on, and only a beginning touch may claim a free record, so moves and ends of an ignored touch
// return null.
Pointer* PointerSystem::touchPointer(const StageEvent& e, bool begin) {
    if (e.isPrimaryTouchPoint) {
        pointers[0]->touchPointID = e.touchPointID;
        return pointers[0].get();
    }
    for (std::size_t i = 1; i < pointers.size(); ++i)
        if (pointers[i]->touchPointID == e.touchPointID) return pointers[i].get();
    if (!begin) return nullptr;
    for (std::size_t i = 1; i < pointers.size(); ++i)
        if (pointers[i]->touchPointID < 0 && !pointers[i]->down) {
            pointers[i]->touchPointID = e.touchPointID;
            return pointers[i].get();
        }
    return nullptr;  // more touch points than records
}

void PointerSystem::onTouchBegin(const StageEvent& e) {
    Pointer* p = touchPointer(e, true);
    if (!p) return;
    const geom::Vec2 at{e.stageX, e.stageY};
    p->downPosition = at;
    p->previousPosition = at;
    p->currentPosition = at;
    // A touch counts as a click from its beginning, and `onTouchMove` takes the click back if the
    // finger moves before the flags are reset.
    p->positionChanged = p->down = p->pressed = p->clicked = true;
    Pointer& p0 = *pointers[0];
    Pointer& p1 = *pointers[1];
    // Seeds all three distances when the second finger lands, so the new pinch does not compare
    // itself with the distance left by an earlier one.
    if (p0.down && p1.down) {
        const double d = geom::Vec2::distance(p0.currentPosition, p1.currentPosition);
        for (Pointer* q : {&p1, &p0}) q->previousDistanceToPointer = q->distanceToPointer = q->initialDistanceToPointer = d;
    }
}

void PointerSystem::onTouchMove(const StageEvent& e) {
    Pointer* p = touchPointer(e, false);
    if (!p) return;
    p->currentPosition = {e.stageX, e.stageY};
    p->positionChanged = true;
    p->clicked = false;
}

void PointerSystem::onTouchEnd(const StageEvent& e) {
    Pointer* p = touchPointer(e, false);
    if (!p) return;
    p->down = false;
    p->up = true;
    // Frees the record for another touch point; its positions stay as they were.
    p->touchPointID = -1;
}

void PointerSystem::update(double) {
    // `frame` starts at 1, so the first update only counts and the second attaches the listeners.
    // Later calls return at once while listeners exist.
    if (frame < 2) {
        ++frame;
    } else {
        registerEventHandlers();
    }
    if (pointers.empty()) return;
    Pointer& p0 = *pointers[0];
    // Measured from the last press in stage pixels, and still updated after the release. The
    // offset and the modifier keys are derived for pointer 0 only.
    p0.offset = p0.currentPosition - p0.downPosition;
    if (const platform::KeyPoll* keys = game ? game->get_keyPoll() : nullptr) {
        p0.shiftKey = keys->isDown(platform::Keyboard::SHIFT);
        p0.ctrlKey = keys->isDown(platform::Keyboard::CONTROL);
        p0.altKey = keys->isDown(platform::Keyboard::ALTERNATE);
        p0.commandKey = keys->isDown(platform::Keyboard::COMMAND);
    }
    // Read again on each update, so a change of the current camera takes effect here.
    camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    for (auto& ptr : pointers) {
        Pointer& p = *ptr;
        if (camera) {
            // Both positions go through the same camera in the same update, so a camera that moves
            // between frames does not show up as pointer movement. This must come before
            // `previousPosition` is moved up, or the two world positions would be equal.
            camera->screenToWorld(p.previousWorldPosition, p.previousPosition);
            camera->screenToWorld(p.worldPosition, p.currentPosition);
        }
        p.previousPosition = p.currentPosition;
    }
    if (pointers.size() < TOUCH_POINTERS) return;
    Pointer& p1 = *pointers[1];
    if (!p0.down || !p1.down) return;
    // Last update's distance becomes the previous one before the new one is measured: fingers
    // going from 200 to 250 pixels apart leave 200 and 250, a ratio of 1.25.
    const double prev = p0.distanceToPointer;
    p1.previousDistanceToPointer = p0.previousDistanceToPointer = prev;
    const double d = geom::Vec2::distance(p0.currentPosition, p1.currentPosition);
    p1.distanceToPointer = p0.distanceToPointer = d;
    if (!p0.pressed && !p1.pressed) {
        p0.previousTouchCenter = (p0.previousWorldPosition + p1.previousWorldPosition) * 0.5;
        p0.touchCenter = (p0.worldPosition + p1.worldPosition) * 0.5;
    } else {
        // In the update of a press the previous centre is set equal to the new one, so a landing
        // finger does not shift what the pinch moves.
        p0.touchCenter = (p0.worldPosition + p1.worldPosition) * 0.5;
        p0.previousTouchCenter = p0.touchCenter;
    }
}

QUENDREL_DEFINE_CLASS(PointerSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<PointerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PointerSystem>(); });
                      })

}  // namespace tarnwick::engine::control
