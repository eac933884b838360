/*
 * Moves each tracker's entity by its pointer and then refreshes the tracker's copy of that
 * pointer's state. The platform's touch support selects between a mouse path and a touch path, and
 * both read the records owned by the pointer system. Movement comes before the copy because
 * screen-space following needs the screen position saved at the previous refresh.
 */
#include "engine/control/PointerTrackerSystem.h"

#include "ecs/core/Engine.h"
#include "engine/control/Package.h"
#include "engine/control/PointerSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "platform/Multitouch.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

using rendering::CameraComponent;

QUENDREL_DEFINE_NODE(PointerTrackerNode, transform, pointer)

namespace {
// True only with a camera set on the tracker whose projection is screen-based; otherwise the world
// positions are used.
bool screenSpace(const PointerTrackerComponent& c) { return c.camera && c.camera->screenProjection; }
}  // namespace

void PointerTrackerSystem::init() {
    ListIteratingSystemOf::init();
    // `record` uses this pointer without a null test, so nodes may be handled only between `init`
    // and `removeFromEngine`.
    pointerSystem = &requireSystem<PointerSystem>();
}

void PointerTrackerSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    pointerSystem = nullptr;
}

// Null for the second record in mouse mode, and for both once the pointer system has cleared its
// records.
const Pointer* PointerTrackerSystem::record(std::size_t index) const {
    if (index >= pointerSystem->pointers.size()) return nullptr;
    return pointerSystem->pointers[index].get();
}

// Fills the copy as soon as the tracker joins, so one added in mid-frame already holds positions
// and button state, and its first screen movement is measured from where the pointer is now.
void PointerTrackerSystem::nodeAdded(PointerTrackerNode* node) {
    // A tracker of a record the platform does not have (the second touch on a mouse) stays
    // empty until its first update.
    const Pointer* p = record(node->pointer->trackPrimary ? 0 : 1);
    if (!p) return;
    if (platform::multitouch::supportsTouchEvents())
        updateTouchProperties(node, *p);
    else
        updateMouseProperties(node, *p);
}

void PointerTrackerSystem::nodeRemoved(PointerTrackerNode* node) { node->pointer->camera = nullptr; }

void PointerTrackerSystem::updateNode(PointerTrackerNode* node, double) {
    PointerTrackerComponent& c = *node->pointer;
    // A disabled tracker is not refreshed either: it keeps the positions and flags of its last
    // refresh.
    if (!c.enabled()) return;
    const Pointer* p0 = record(0);
    if (!p0) return;
    if (!platform::multitouch::supportsTouchEvents()) {
        // Runs even when the pointer rests, because a moving camera changes the world position
        // under a resting pointer.
        if (c.directFollow) {
            setPositionToMousePosition(node, *p0);
        } else if (p0->positionChanged) {
            bool holds = false;
            // `NONE` follows without a button, and an unknown value does not move at all. The
            // buttons are read from the record, not from the tracker's copy, so Ctrl emulation
            // does not change which button moves the entity.
            switch (c.translateOnlyWhenDown) {
                case PointerTrackerComponent::NONE: holds = true; break;
                case PointerTrackerComponent::PRIMARY: holds = p0->down; break;
                case PointerTrackerComponent::MIDDLE: holds = p0->middleDown; break;
                case PointerTrackerComponent::SECONDARY: holds = p0->secondaryDown; break;
                default: break;
            }
            if (holds) updatePosition(node, *p0);
        }
        updateMouseProperties(node, *p0);
        return;
    }
    const Pointer* p1 = record(1);
    // A tracker of the second touch only copies state; its entity is not moved here.
    if (!c.trackPrimary) {
        if (p1) updateTouchProperties(node, *p1);
        return;
    }
    if (c.directFollow) {
        setPositionToMousePosition(node, *p0);
    } else if (p0->positionChanged && (c.translateOnlyWhenDown == PointerTrackerComponent::PRIMARY || p0->down)) {
        // Scaling needs both touches down and both moved in this update. If only the first one
        // moved, the entity is translated without scaling.
        if (c.allowScaling && p1 && p1->positionChanged && p0->down && p1->down)
            updatePositionAndScale(node, *p0);
        else
            updatePosition(node, *p0);
    }
    updateTouchProperties(node, *p0);
}

PointerTrackerNode* PointerTrackerSystem::getPrimaryPointer() {
    return nodeList ? static_cast<PointerTrackerNode*>(nodeList->tail) : nullptr;
}

namespace {
void copyPositions(PointerTrackerComponent& c, const Pointer& p) {
    c.screenPosition = p.currentPosition;
    c.downPosition = p.downPosition;
    c.worldPosition = p.worldPosition;
    c.offset = p.offset;
    c.hasPointer = true;
}
}  // namespace

void PointerTrackerSystem::updateMouseProperties(PointerTrackerNode* node, const Pointer& p) {
    PointerTrackerComponent& c = *node->pointer;
    // While Ctrl is held, the primary button's flags are delivered as the secondary button's: a
    // press gives `secondaryPressed` true and `pressed` false, and the real secondary button is
    // not read. The choice is made at each refresh, so letting go of Ctrl with the button still
    // held switches `secondaryDown` to `down` without a new press edge.
    if (p.ctrlKey && c.emulateRightClickByCtrlClicking) {
        c.clicked = c.pressed = c.down = c.up = false;
        c.secondaryClicked = p.clicked;
        c.secondaryPressed = p.pressed;
        c.secondaryDown = p.down;
        c.secondaryUp = p.up;
    } else {
        c.clicked = p.clicked;
        c.pressed = p.pressed;
        c.down = p.down;
        c.up = p.up;
        c.secondaryClicked = p.secondaryClicked;
        c.secondaryPressed = p.secondaryPressed;
        c.secondaryDown = p.secondaryDown;
        c.secondaryUp = p.secondaryUp;
    }
    c.middleClicked = p.middleClicked;
    c.middlePressed = p.middlePressed;
    c.middleDown = p.middleDown;
    c.middleUp = p.middleUp;
    copyPositions(c, p);
    c.ctrlKey = p.ctrlKey;
    c.shiftKey = p.shiftKey;
    c.altKey = p.altKey;
    c.commandKey = p.commandKey;
    c.lastScreenPosition = p.currentPosition;
    c.hasLastScreenPosition = true;
}

// Copies only the primary button's flags; the secondary, middle and modifier flags keep their
// values. The pinch distance is copied here and not in the mouse path.
void PointerTrackerSystem::updateTouchProperties(PointerTrackerNode* node, const Pointer& p) {
    PointerTrackerComponent& c = *node->pointer;
    c.clicked = p.clicked;
    c.pressed = p.pressed;
    c.down = p.down;
    c.up = p.up;
    copyPositions(c, p);
    c.distanceToPointer = p.distanceToPointer;
    c.lastScreenPosition = p.currentPosition;
    c.hasLastScreenPosition = true;
}

void PointerTrackerSystem::setPositionToMousePosition(PointerTrackerNode* node, const Pointer& p) {
    const PointerTrackerComponent& c = *node->pointer;
    double x = p.worldPosition.x, y = p.worldPosition.y;
    if (screenSpace(c)) {
        CameraComponent& cam = *c.camera;
        // The left and top edges of a view centred on the screen, cut to whole pixels. With a
        // screen width of 800 and a half width of 300, `left` is 100. A pointer at 400 is then 300
        // into the view, and a virtual width of 1200 over a `_width` of 600 gives x = 600.
        const int left = static_cast<int>(cam.screenWidth * 0.5 - cam.halfWidth);
        const int top = static_cast<int>(cam.screenHeight * 0.5 - cam.halfHeight);
        x = (p.currentPosition.x - left) * (static_cast<double>(cam.get_virtualWidth()) / cam._width);
        y = (p.currentPosition.y - top) * (static_cast<double>(cam.get_virtualHeight()) / cam._height);
    }
    node->transform->localPositionFromValues(x, y);
}

// Moves the entity by the pointer's movement, so it keeps its distance from the pointer. The
// factors scale each axis: a movement of 4 with a factor of 0.5 moves it by 2, and a factor of 0
// holds that axis still. In screen space, a tracker without a saved position does not move.
void PointerTrackerSystem::updatePosition(PointerTrackerNode* node, const Pointer& p) {
    const PointerTrackerComponent& c = *node->pointer;
    geom::Vec2 d = p.worldPosition - p.previousWorldPosition;
    if (screenSpace(c)) {
        // The pointer system has already moved previousPosition up to currentPosition: the
        // frame's screen movement is measured against this tracker's own previous copy.
        d = c.hasLastScreenPosition ? p.currentPosition - c.lastScreenPosition : geom::Vec2();
    }
    node->transform->translateWithValues(c.translateFactorX * d.x, c.translateFactorY * d.y);
}

// Translates by the movement of the pinch centre and multiplies the current scale by this update's
// distance ratio. The ratios build up over the gesture: 200 to 250 to 300 pixels gives 1.25 and
// then 1.2, together 1.5, which is 300 / 200. It must therefore run at most once per update for
// each entity.
void PointerTrackerSystem::updatePositionAndScale(PointerTrackerNode* node, const Pointer& p) {
    const PointerTrackerComponent& c = *node->pointer;
    // Two touches at one point have no distance to compare: such a pinch does not scale.
    const double ratio = p.previousDistanceToPointer != 0 ? p.distanceToPointer / p.previousDistanceToPointer : 1.0;
    const geom::Vec2 scale = node->transform->get_localScale();
    const geom::Vec2 d = p.touchCenter - p.previousTouchCenter;
    node->transform->translateWithValues(c.translateFactorX * d.x, c.translateFactorY * d.y);
    node->transform->localScaleFromValues(scale.x * ratio, scale.y * ratio);
}

QUENDREL_DEFINE_CLASS(PointerTrackerSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<PointerTrackerSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PointerTrackerSystem>(); });
                      })

}  // namespace tarnwick::engine::control
