/*
 * Follows the camera entity's pointer tracker and the dragger's button flags, and enables the
 * tracker for the length of a camera drag. The base's node list reports trackers through nodeAdded
 * and nodeRemoved, which keep cameraNode up to date, while update reads the buttons and moves
 * currentlyDragging between its two states. It works by edges, pressed and released, so it has to
 * run in the frame in which the flags are set.
 */
#include "engine/control/CameraTrackerRemover.h"

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/Package.h"
#include "engine/control/PointerDragSystem.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_NODE(CurrentlyDraggedNode, draggable, pointerTracker)

void CameraTrackerRemover::init() {
    ListIteratingSystemOf::init();
    draggedNodes = engine->getNodeList(CurrentlyDraggedNode::nodeClass());
    draggerNodes = engine->getNodeList(DraggerNode::nodeClass());
}

void CameraTrackerRemover::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    cameraNode = nullptr;
    draggedNodes = nullptr;
    draggerNodes = nullptr;
}

void CameraTrackerRemover::nodeAdded(PointerTrackerNode* node) {
    if (node->entity->get<rendering::CameraComponent>()) cameraNode = node;
}

void CameraTrackerRemover::nodeRemoved(PointerTrackerNode* node) {
    // cameraNode is a raw pointer into the list and must not outlive its node; other trackers
    // leaving change nothing.
    if (node == cameraNode) cameraNode = nullptr;
}

void CameraTrackerRemover::temporarilyDisableCameraTracking() {
    if (!cameraNode) return;
    currentlyDragging = false;
    cameraNode->pointer->set_enabled(false);
}

void CameraTrackerRemover::update(double) {
    // While an entity is being dragged nothing below runs, so its press cannot start a camera
    // drag.
    if (!cameraNode || !draggerNodes || !draggerNodes->head || (draggedNodes && draggedNodes->head)) return;
    const PointerTrackerComponent& mouse = *static_cast<DraggerNode*>(draggerNodes->head)->mouse;
    bool released = false, pressed = false;
    switch (cameraNode->pointer->translateOnlyWhenDown) {
        case PointerTrackerComponent::PRIMARY: released = mouse.up, pressed = mouse.pressed; break;
        case PointerTrackerComponent::MIDDLE: released = mouse.middleUp, pressed = mouse.middlePressed; break;
        case PointerTrackerComponent::SECONDARY: released = mouse.secondaryUp, pressed = mouse.secondaryPressed; break;
        // A tracker bound to none of the three buttons is never switched here.
        default: return;
    }
    // The release is checked before the press, so a frame that has both ends the running drag and
    // starts no new one.
    if (released && currentlyDragging) {
        temporarilyDisableCameraTracking();
        return;
    }
    if (!released && currentlyDragging) return;  // the camera drag goes on
    if (pressed) {
        currentlyDragging = true;
        cameraNode->pointer->set_enabled(true);
    }
}

QUENDREL_DEFINE_CLASS(CameraTrackerRemover,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<CameraTrackerRemover>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<CameraTrackerRemover>(); });
                      })

}  // namespace tarnwick::engine::control
