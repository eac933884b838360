// Hover, clicks and the crew selection. Priority 11: after pointer tracking (8) and physics
// (9), before the player's commands (12).
//
// Selectors are the entities that stand for the pointer in the world (transform, collider
// and pointer tracker). A selector is over a clickable when the clickable's collider lists
// the selector among the entities it touches; no geometry of its own is tested. Each frame,
// while a selector exists:
//   1. the selected selectables count their selected time (a disabled one reads not selected
//      from then on, but keeps its place in the selection and its indicator);
//   2. the hover pass settles every clickable's `over`, then calls the enter and leave
//      callbacks of those that changed, in the reverse of the clickables' list order;
//   3. a click of an enabled selector is resolved to one clickable: the higher click layer
//      (the sprite's layer, else the rigid body's, else 0), then the higher zIndex, then the
//      nearer origin; on a complete tie the later clickable. Its callback runs, then the
//      selection changes (Shift adds or removes), then its secondary callback on a secondary
//      click; the selector's click flags are then cleared for the systems after this one. A
//      plain primary click on nothing clears the selection;
//   4. each selector's rubber band (while `allowPaintSelect`): a box dragged with the
//      tracker's paint button selects, on release, the selectable clickables whose origin
//      lies inside it (replacing the selection unless Shift is held); it is drawn on the
//      canvas in the system's display container while it is being dragged.
//
// Selecting an entity already selected again, without Shift and within its
// `centerWhenReselectedWithin`, centres the current camera's topmost ancestor on it.
//
// Callbacks may add and remove clickables, selectables and selectors: a clickable removed
// before its turn in the hover callbacks gets none, and the click pass keeps the clicked
// entity and its selector's tracker alive until it is done with them.
#pragma once

#include <memory>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/control/SelectableComponent.h"
#include "engine/control/SelectionVisualizationSprite.h"
#include "engine/core/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::control {

struct SelectorNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    physics::ColliderComponent* collider = nullptr;
    PointerTrackerComponent* mouse = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct SelectableNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    physics::ColliderComponent* collider = nullptr;
    SelectableComponent* selectable = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct ClickableNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    physics::ColliderComponent* collider = nullptr;
    ClickableComponent* clickable = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class ClickAndSelectSystem : public ecs::tools::ListIteratingSystemOf<ClickableNode> {
    QUENDREL_CLASS(ClickAndSelectSystem)
public:
    explicit ClickAndSelectSystem(bool allowPaintSelect = true);
    ~ClickAndSelectSystem() override;

    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 11; }
    void nodeRemoved(ClickableNode* node) override;

    // Makes the selectable's indicator when it has a definition and none yet, then brings
    // the node to the state its `selected` says.
    virtual void selectableNodeAdded(ecs::core::Node* node);
    // Out of the selection, deselected, its indicator removed.
    virtual void selectableNodeRemoved(ecs::core::Node* node);
    // Shift is held.
    virtual bool isAdditive();
    // The selection rule of a click or quick key: selects the entity; when it is selected
    // already, `additive` deselects it and otherwise it is reselected (see above). Without
    // `additive` every other selectable is deselected.
    virtual void toggleSelection(ecs::core::Entity* entity, bool additive = false);
    // Adds the entity to the selection, whatever its state; nothing without a selectable node.
    virtual void select(ecs::core::Entity* entity);
    // Takes the entity out of the selection; nothing when it is not in it.
    virtual void deselect(ecs::core::Entity* entity);
    // Steps the selection to the selectable after the last selected one, wrapping to the
    // first; the first when none is selected.
    virtual void selectNext(bool additive = false);
    // Only the selectable's state and indicator.
    virtual void _select(ecs::core::Entity* entity, SelectableComponent& selectable);
    virtual void _deselect(ecs::core::Entity* entity, SelectableComponent& selectable);
    virtual void clear();
    // The first selector, or null.
    virtual SelectorNode* getSelector();
    virtual void handleEnterAndLeave();
    virtual void handleClicks();
    virtual void handlePaintSelection();
    virtual void handlePaintSelectionForSelectorNode(SelectorNode* node);
    // Selects the selectable clickables whose origin lies in the box with corners a and b,
    // edges included; unless Shift is held, the selection is cleared first.
    virtual void selectEntitiesWithin(const geom::Vec2& a, const geom::Vec2& b);
    virtual void createSelectionVisualizationSprite();
    virtual void removeSelectionVisualizationSprite();

    std::shared_ptr<ecs::core::NodeList> selectorNodes;
    std::shared_ptr<ecs::core::NodeList> selectableNodes;
    std::vector<SelectableNode*> selectedNodes;  // in the order they were selected here
    std::unique_ptr<SelectionVisualizationSprite> canvas;
    rendering::CameraSystem* cameraSystem = nullptr;
    bool allowPaintSelect = true;
    bool anyClicksThisFrame = false;
    // The clickables whose `over` changed in the latest hover pass, in list order; entries of
    // clickables that leave meanwhile are null.
    std::vector<ClickableNode*> fireCallbacksFor;
    bool isAnyPaintButtonPressed = false;
    double selectionSquaredDistance = 0;
    geom::Vec2 paintMin, paintMax;  // the latest box

private:
    void centreCameraOn(ecs::core::Entity& entity);
    void addToSelection(SelectableNode* node);
    void unselect(SelectableNode* node);  // out of selectedNodes
};

}  // namespace tarnwick::engine::control
