/*
 * Carries one selected entity along with the pointer by adding a tracker component to it and
 * removing that tracker when the drag ends. Each update reads the first dragger node's copied
 * button flags: a release ends the drags, a press may start one, and otherwise a carried entity
 * that has lost its selection is put down. The per-entity `currentlyDragged` flag marks who is
 * carried, while the system's `currentlyDragging` marks a press already handled.
 */
#include "engine/control/PointerDragSystem.h"

#include <algorithm>
#include <vector>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::control {

QUENDREL_DEFINE_NODE(DraggerNode, collider, mouse)

QUENDREL_DEFINE_NODE(DraggableNode, collider, selectable, draggable)

void PointerDragSystem::init() {
    ListIteratingSystemOf::init();
    draggerNodes = engine->getNodeList(DraggerNode::nodeClass());
}

void PointerDragSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    draggerNodes = nullptr;
}

// Direct follow puts the entity on the pointer's position instead of moving it by the pointer's
// movement, and with scaling off a second touch cannot resize what is being carried.
void PointerDragSystem::startDragging(DraggableNode* node) {
    auto tracker = Component::create<PointerTrackerComponent>();
    tracker->allowScaling = false;
    tracker->directFollow = true;
    node->entity->add(tracker);
    node->draggable->currentlyDragged = true;
}

void PointerDragSystem::stopDragging(DraggableNode* node) {
    node->draggable->currentlyDragged = false;
    node->entity->remove<PointerTrackerComponent>();
}

void PointerDragSystem::stopOngoingDrags() {
    currentlyDragging = false;
    // Removing a tracker changes other node lists, not this one; walk a snapshot all the same.
    std::vector<DraggableNode*> carried;
    for (DraggableNode* n : nodes())
        if (n->draggable->currentlyDragged) carried.push_back(n);
    for (DraggableNode* n : carried) stopDragging(n);
}

void PointerDragSystem::update(double) {
    auto* dragger = draggerNodes ? static_cast<DraggerNode*>(draggerNodes->head) : nullptr;
    if (!dragger) return;
    // The release is tested before the press, so if both edges arrive in one update the release
    // wins and nothing is picked up.
    if (dragger->mouse->up) {
        stopOngoingDrags();
        return;
    }
    if (!currentlyDragging && dragger->mouse->pressed) {
        // Set even when the press hits nothing, and cleared in `stopOngoingDrags`. An entity that
        // loses its selection in mid-drag therefore does not free the system for another pick
        // before the release.
        currentlyDragging = true;
        const auto& touching = dragger->collider->collidingWithEntities;
        for (DraggableNode* n : nodes()) {
            if (!n->selectable->selected || n->draggable->currentlyDragged) continue;
            if (std::find(touching.begin(), touching.end(), n->entity) == touching.end()) continue;
            // One entity per press: the first in node order that is selected, not yet carried and
            // touching the dragger's collider.
            startDragging(n);
            return;
        }
        return;
    }
    std::vector<DraggableNode*> lost;
    for (DraggableNode* n : nodes())
        if (!n->selectable->selected && n->draggable->currentlyDragged) lost.push_back(n);
    for (DraggableNode* n : lost) stopDragging(n);
}

QUENDREL_DEFINE_CLASS(DraggableComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<DraggableComponent>& b) {
                          QUENDREL_FIELD(b, currentlyDragged);
                          b.constructor(componentConstructor<DraggableComponent>());
                      })

QUENDREL_DEFINE_CLASS(PointerDragSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<PointerDragSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<PointerDragSystem>(); });
                      })

}  // namespace tarnwick::engine::control
