/*
 * Turns the overlap of pointer entities (selectors) with colliders into hover, click and
 * selection. Each update ages the selected entities, fires enter and leave callbacks, gives a
 * click to one winning entity, and then handles the rubber band. Being selected is recorded twice,
 * in the component's flag and in selectedNodes, so code that changes one has to pair _select or
 * _deselect with the matching list change. Callbacks may remove entities or take the system out of
 * its engine, which is why lists are checked again and components held around them.
 */
#include "engine/control/ClickAndSelectSystem.h"

#include <algorithm>
#include <array>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/control/Package.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/KeyCodes.h"
#include "platform/KeyPoll.h"
#include "runtime/Reflect.h"
#include "runtime/SafeCall.h"

namespace tarnwick::engine::control {

using ecs::core::Entity;
using ecs::core::NodeClass;
using ecs::core::NodesOf;
using geom::Vec2;
using rendering::SpriteComponent;

QUENDREL_DEFINE_NODE(SelectorNode, transform, collider, mouse)

QUENDREL_DEFINE_NODE(SelectableNode, transform, collider, selectable)

QUENDREL_DEFINE_NODE(ClickableNode, transform, collider, clickable)

namespace {

// The contacts come from the collider's own list, so hover and clicks are as fresh as the last
// collision pass.
bool touches(const physics::ColliderComponent& collider, const Entity* entity) {
    const auto& list = collider.collidingWithEntities;
    return std::find(list.begin(), list.end(), entity) != list.end();
}

// Left squared because it is just compared: (0,0) to (3,4) gives 25, and the order of distances is
// the same without a root.
double squaredDistance(const Vec2& a, const Vec2& b) {
    const Vec2 d = b - a;
    return d.dot(d);
}

// The sprite's layer, else the rigid body's, else 0.
int clickLayer(const Entity& entity) {
    if (const auto* sprite = entity.get<SpriteComponent>()) return sprite->layer;
    if (const auto* body = entity.get<physics::RigidBodyComponent>()) return body->layer;
    return 0;
}

// Whether the layer is drawn on the screen, over the whole world (its physics is the screen's).
// The layers' numbers do not say it: the characters' world layer is numbered above the
// screen's.
bool onScreenLayer(const GameServices* game, int layer) {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    const runtime::IntMap* table = game ? game->get_layerDefinitions() : nullptr;
    // Any missing link in the chain of table, layer record and "physics" entry gives false, so an
    // undefined layer counts as part of the world.
    const runtime::Value* settings = table ? table->map.find(layer) : nullptr;
    const auto* record = settings ? settings->as<runtime::Record>() : nullptr;
    const runtime::Value* physics = record ? record->find("physics") : nullptr;
    return physics && physics->isString() && runtime::toString(*physics) == "screen";
}

// `field` names the callback in the trace line of a failure.
void call(const runtime::Value& callback, Entity* entity, std::string_view field) {
    if (callback.isNull()) return;
    const std::array<runtime::Value, 1> args{runtime::Value(entity)};
    runtime::callSafely(callback, args, field);
}

}  // namespace

// init reads the flag to decide whether to build the canvas. If it is turned on later there is no
// canvas, and the band then selects without being drawn.
ClickAndSelectSystem::ClickAndSelectSystem(bool paintSelect) : allowPaintSelect(paintSelect) {}

ClickAndSelectSystem::~ClickAndSelectSystem() = default;

void ClickAndSelectSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    selectorNodes = e.getNodeList(SelectorNode::nodeClass());
    selectableNodes = e.getNodeList(SelectableNode::nodeClass());
    selectedNodes.clear();
    for (ecs::core::Node* n = selectableNodes->head; n;) {
        // Taken before the call, because handling a node may add an indicator entity to the engine
        // and so change node lists.
        ecs::core::Node* next = n->next;
        selectableNodeAdded(n);
        n = next;
    }
    // Connected after the loop, so nodes already listed are handled by the loop and later ones by
    // the signal.
    selectableNodes->nodeAdded.add<&ClickAndSelectSystem::selectableNodeAdded>(this);
    selectableNodes->nodeRemoved.add<&ClickAndSelectSystem::selectableNodeRemoved>(this);
}

void ClickAndSelectSystem::init() {
    ListIteratingSystemOf::init();
    cameraSystem = engine->getSystem<rendering::CameraSystem>();
    if (allowPaintSelect) createSelectionVisualizationSprite();
}

void ClickAndSelectSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    // The handlers must come off while the list is still held; it can outlive this system's share
    // of it. The components' selected flags are not cleared here, so addToEngine lists those
    // entities again.
    if (selectableNodes) {
        selectableNodes->nodeAdded.remove<&ClickAndSelectSystem::selectableNodeAdded>(this);
        selectableNodes->nodeRemoved.remove<&ClickAndSelectSystem::selectableNodeRemoved>(this);
    }
    selectorNodes = nullptr;
    selectableNodes = nullptr;
    selectedNodes.clear();
    fireCallbacksFor.clear();
    removeSelectionVisualizationSprite();
    cameraSystem = nullptr;
}

void ClickAndSelectSystem::nodeRemoved(ClickableNode* node) {
    // Overwritten with null, not erased: handleEnterAndLeave may be walking this list by index,
    // and erasing would shift the entries still to come.
    std::replace(fireCallbacksFor.begin(), fireCallbacksFor.end(), node, static_cast<ClickableNode*>(nullptr));
}

void ClickAndSelectSystem::update(double time) {
    if (!selectorNodes || selectorNodes->empty()) return;
    for (SelectableNode* n : NodesOf<SelectableNode>(*selectableNodes)) {
        SelectableComponent& s = *n->selectable;
        // selectedTime grows only while the entity is selected and enabled; toggleSelection uses
        // it to recognise a quick second click.
        if (!s.selected) continue;
        if (s.enabled())
            s.selectedTime += time;
        else
            s.selected = false;
    }
    handleEnterAndLeave();
    if (!selectorNodes) return;  // a callback took the system out of the engine
    anyClicksThisFrame = false;
    for (SelectorNode* s : NodesOf<SelectorNode>(*selectorNodes)) {
        if (s->mouse->enabled() && (s->mouse->clicked || s->mouse->secondaryClicked)) {
            anyClicksThisFrame = true;
            break;
        }
    }
    // The band is drawn anew each update, so clearing here also removes it after the button is let
    // go.
    if (allowPaintSelect && canvas) canvas->clear();
    // Clicks come before the band. If the release that ends a band also counts as a click on empty
    // ground, the click clears the old selection first and the band's selection stays.
    if (anyClicksThisFrame) handleClicks();
    if (allowPaintSelect) handlePaintSelection();
}

// --- Hover and clicks ---------------------------------------------------------------------

void ClickAndSelectSystem::handleEnterAndLeave() {
    fireCallbacksFor.clear();
    if (!selectorNodes) return;
    for (ClickableNode* n : nodes()) {
        bool atLeastOneIn = false;
        for (SelectorNode* s : NodesOf<SelectorNode>(*selectorNodes)) {
            if (touches(*n->collider, s->entity)) {
                atLeastOneIn = true;
                break;
            }
        }
        ClickableComponent& c = *n->clickable;
        // A disabled clickable counts as not hovered, so disabling one under the pointer fires its
        // leaveCallback on the next update.
        const bool over = c.enabled() && atLeastOneIn;
        // Callbacks fire on a change alone; a pointer resting on the entity causes no more calls.
        if (over == c.over) continue;
        c.over = over;
        fireCallbacksFor.push_back(n);
    }
    // Every `over` is settled; the callbacks run in the reverse of the list order. One that
    // removes a clickable still waiting here takes it out (nodeRemoved).
    for (std::size_t i = fireCallbacksFor.size(); i-- > 0;) {
        if (i >= fireCallbacksFor.size()) break;  // the system left the engine meanwhile
        ClickableNode* n = fireCallbacksFor[i];
        if (!n) continue;
        const ClickableComponent& c = *n->clickable;
        if (c.over)
            call(c.enterCallback, n->entity, "ClickableComponent.enterCallback");
        else
            call(c.leaveCallback, n->entity, "ClickableComponent.leaveCallback");
    }
}

// Picks one winner among the clickables under a clicking selector: screen before world, then the
// higher layer, the higher zIndex, and the shorter distance to the selector. Only after the whole
// list is searched do callbacks run, so they cannot disturb the search.
void ClickAndSelectSystem::handleClicks() {
    if (!selectorNodes) return;
    ClickableNode* clickedNode = nullptr;
    SelectorNode* clickedSelectorNode = nullptr;
    // This start value is no limit: the first candidate is taken without a comparison and replaces
    // it with its own squared distance.
    double maxDistance = 1000.0;
    for (ClickableNode* n : nodes()) {
        if (!n->clickable->enabled()) continue;
        SelectorNode* by = nullptr;
        for (SelectorNode* s : NodesOf<SelectorNode>(*selectorNodes)) {
            if ((s->mouse->clicked || s->mouse->secondaryClicked) && touches(*n->collider, s->entity)) {
                by = s;
                break;
            }
        }
        if (!by) continue;
        const double distance = squaredDistance(by->transform->get_position(), n->transform->get_position());
        if (clickedNode) {
            const int bestLayer = clickLayer(*clickedNode->entity), layer = clickLayer(*n->entity);
            // What is drawn on the screen lies over the world: a screen element under the click
            // wins over a world entity under it (a store tile over a crew member), whatever the
            // layer numbers; between two of the same kind the layers decide.
            const bool bestOnScreen = onScreenLayer(game, bestLayer), onScreen = onScreenLayer(game, layer);
            if (bestOnScreen && !onScreen) continue;
            // A screen element replaces a world one at once, without a look at layer, zIndex or
            // distance.
            if (onScreen && !bestOnScreen) {
                clickedNode = n;
                clickedSelectorNode = by;
                maxDistance = distance;
                continue;
            }
            if (bestLayer > layer) continue;
            if (bestLayer == layer) {
                // With equal layers and zIndex, squared distances of 25 and then 9 let the second
                // win. An exact tie also goes to the later node in the list.
                const int bestZ = clickedNode->transform->zIndex, z = n->transform->zIndex;
                if (bestZ > z || (bestZ == z && distance > maxDistance)) continue;
            }
        }
        clickedNode = n;
        clickedSelectorNode = by;
        maxDistance = distance;
    }

    if (!clickedNode) {
        // A click on empty ground clears the selection, except while SHIFT is held, so a missed
        // click does not lose a group being gathered.
        if (isAdditive()) return;
        for (SelectorNode* s : NodesOf<SelectorNode>(*selectorNodes)) {
            // A secondary click on empty ground keeps the selection.
            if (s->mouse->clicked && !s->mouse->secondaryClicked) {
                clear();
                return;
            }
        }
        return;
    }
    // The callbacks may remove the entity or the selector: hold what is read after them.
    const runtime::Ref<Entity> entity(clickedNode->entity);
    const runtime::Ref<ClickableComponent> clickable(clickedNode->clickable);
    const runtime::Ref<PointerTrackerComponent> tracker(clickedSelectorNode->mouse);
    if (tracker->clicked) {
        call(clickable->callback, entity.get(), "ClickableComponent.callback");
        // Looked up after the callback, which may have added or removed the component.
        if (const auto* selectable = entity->get<SelectableComponent>()) {
            if (!isAdditive())
                toggleSelection(entity.get(), false);
            else if (selectable->selected)
                deselect(entity.get());
            else
                toggleSelection(entity.get(), true);
        }
    }
    // Not an else: when both buttons clicked in one update, both callbacks run, the primary one
    // first.
    if (tracker->secondaryClicked)
        call(clickable->secondaryCallback, entity.get(), "ClickableComponent.secondaryCallback");
    // Uses up the click, so it is not handled twice. Just the winning selector's flags are reset;
    // a click that hit nothing keeps its flags.
    tracker->clicked = false;
    tracker->secondaryClicked = false;
}

// --- Selection ----------------------------------------------------------------------------

bool ClickAndSelectSystem::isAdditive() {
    const platform::KeyPoll* keys = game ? game->get_keyPoll() : nullptr;
    return keys && keys->isDown(platform::Keyboard::SHIFT);
}

void ClickAndSelectSystem::addToSelection(SelectableNode* node) {
    // A selectable that was disabled while selected kept its place: it is not listed twice.
    if (std::find(selectedNodes.begin(), selectedNodes.end(), node) == selectedNodes.end())
        selectedNodes.push_back(node);
}

// Changes the list alone; the caller also has to run _deselect for the flag and the indicator.
void ClickAndSelectSystem::unselect(SelectableNode* node) { std::erase(selectedNodes, node); }

// Without additive, the entity ends up selected alone, and a second call keeps it selected. With
// additive, it flips this entity and leaves the others as they are.
void ClickAndSelectSystem::toggleSelection(Entity* entity, bool additive) {
    if (!selectableNodes) return;
    for (SelectableNode* n : NodesOf<SelectableNode>(*selectableNodes)) {
        SelectableComponent& s = *n->selectable;
        // A disabled entity does not match, so a call without additive deselects it along with the
        // rest.
        if (s.enabled() && n->entity == entity) {
            if (!s.selected) {
                _select(entity, s);
                addToSelection(n);
            } else if (additive) {
                _deselect(entity, s);
                unselect(n);
            } else {
                // A quick second click centres the camera: with a limit of 0.3, a selectedTime of
                // 0.2 does and 0.4 does not. A limit of 0 turns this off. The timer then restarts,
                // so a third click is measured from the second.
                if (s.selectedTime < s.centerWhenReselectedWithin) centreCameraOn(*entity);
                s.selectedTime = 0;
            }
        } else if (!additive) {
            // Runs for unselected nodes too, which simply sets their indicators to the deselected
            // look again.
            _deselect(n->entity, s);
            unselect(n);
        }
    }
}

// Adds to the selection without touching the others and without asking whether the selectable is
// enabled. On an entity already selected it restarts selectedTime.
void ClickAndSelectSystem::select(Entity* entity) {
    if (!selectableNodes) return;
    for (SelectableNode* n : NodesOf<SelectableNode>(*selectableNodes)) {
        if (n->entity != entity) continue;
        _select(entity, *n->selectable);
        addToSelection(n);
        return;
    }
}

void ClickAndSelectSystem::deselect(Entity* entity) {
    const auto it = std::find_if(selectedNodes.begin(), selectedNodes.end(),
                                 [entity](const SelectableNode* n) { return n->entity == entity; });
    // An entity that is not in selectedNodes is left alone, even if its flag is set.
    if (it == selectedNodes.end()) return;
    SelectableNode* n = *it;
    selectedNodes.erase(it);
    _deselect(entity, *n->selectable);
}

void ClickAndSelectSystem::selectNext(bool additive) {
    if (!selectableNodes || selectableNodes->empty()) return;
    ecs::core::Node* last = nullptr;
    // Keeps the last selected node in list order, so with several selected the step starts from
    // the one nearest the end.
    for (SelectableNode* n : NodesOf<SelectableNode>(*selectableNodes))
        if (n->selectable->selected) last = n;
    if (!last) {
        toggleSelection(selectableNodes->head->entity, additive);
        return;
    }
    // Wraps around: in a list A, B, C, B leads to C and C leads to A. A lone selected node leads
    // to itself and is left as it is.
    ecs::core::Node* next = last->next ? last->next : selectableNodes->head;
    if (next != last) toggleSelection(next->entity, additive);
}

void ClickAndSelectSystem::clear() {
    // _deselect does not itself edit selectedNodes, so the loop may run over the list, which is
    // emptied afterwards.
    for (SelectableNode* n : selectedNodes) _deselect(n->entity, *n->selectable);
    selectedNodes.clear();
}

SelectorNode* ClickAndSelectSystem::getSelector() {
    return selectorNodes ? static_cast<SelectorNode*>(selectorNodes->head) : nullptr;
}

void ClickAndSelectSystem::_select(Entity*, SelectableComponent& s) {
    s.selected = true;
    s.selectedTime = 0;
    Entity* indicator = s.indicator.get();
    if (!indicator) return;
    // A deselectedAlpha of 0 means the indicator is hidden when unselected, so it is switched by
    // visibility. With any other value, such as 0.3, it stays visible and goes between 0.3 and 1.
    if (s.deselectedAlpha == 0) {
        SpriteComponent::setVisibility(indicator, true);
        return;
    }
    if (auto* sprite = indicator->get<SpriteComponent>(); sprite && sprite->get_alpha() != 1.0) sprite->set_alpha(1.0);
    if (auto* tween = indicator->get<core::TweenerComponent>()) tween->reset(0);
}

void ClickAndSelectSystem::_deselect(Entity*, SelectableComponent& s) {
    s.selected = false;
    s.selectedTime = 0;
    Entity* indicator = s.indicator.get();
    if (!indicator) return;
    if (s.deselectedAlpha == 0) {
        SpriteComponent::setVisibility(indicator, false);
        return;
    }
    // The alpha is written just when it differs, since this runs for every unselected node on a
    // plain click.
    if (auto* sprite = indicator->get<SpriteComponent>(); sprite && sprite->get_alpha() != s.deselectedAlpha)
        sprite->set_alpha(s.deselectedAlpha);
}

void ClickAndSelectSystem::selectableNodeAdded(ecs::core::Node* node) {
    auto* n = static_cast<SelectableNode*>(node);
    SelectableComponent& s = *n->selectable;
    // An indicator the component already has is kept, so it is not built twice.
    if (!s.indicatorDefinition.isNull() && !s.indicator) {
        s.indicator = Entity::create(s.indicatorDefinition, n->entity);
        engine->addEntity(s.indicator.get());
    }
    // An entity can arrive with its flag already set. It then goes into selectedNodes; otherwise
    // _deselect gives the new indicator its unselected look.
    if (s.selected) {
        addToSelection(n);
        _select(n->entity, s);
    } else {
        _deselect(n->entity, s);
    }
}

void ClickAndSelectSystem::selectableNodeRemoved(ecs::core::Node* node) {
    auto* n = static_cast<SelectableNode*>(node);
    SelectableComponent& s = *n->selectable;
    // The node is leaving, so its raw pointer must go from selectedNodes before anything else uses
    // that list.
    unselect(n);
    _deselect(n->entity, s);
    if (!s.indicator) return;
    // An indicator that is no longer alive is not removed from the engine again, just cut loose
    // from its parent.
    if (s.indicator->alive)
        engine->removeEntity(s.indicator.get());
    else
        s.indicator->set_parent(nullptr);
    // Letting go here makes a later return of the entity build a new indicator from the
    // definition.
    s.indicator = nullptr;
}

void ClickAndSelectSystem::centreCameraOn(Entity& entity) {
    rendering::CameraComponent* camera = cameraSystem ? cameraSystem->current.get() : nullptr;
    if (!camera || !camera->entity) return;
    // The camera may hang below other entities, so the topmost parent is moved and carries the
    // camera with it. The move is a jump to the target's position.
    Entity* top = camera->entity;
    while (top->parent()) top = top->parent();
    auto* rig = top->get<core::TransformComponent>();
    auto* target = entity.get<core::TransformComponent>();
    if (rig && target) rig->set_position(target->get_position());
}

// --- Rubber band --------------------------------------------------------------------------

void ClickAndSelectSystem::handlePaintSelection() {
    if (!selectorNodes) return;
    for (SelectorNode* s : NodesOf<SelectorNode>(*selectorNodes)) handlePaintSelectionForSelectorNode(s);
}

void ClickAndSelectSystem::handlePaintSelectionForSelectorNode(SelectorNode* node) {
    PointerTrackerComponent& t = *node->mouse;
    if (t.paintSelectWhenDown == PointerTrackerComponent::NONE) return;
    const Vec2 p = node->transform->get_position();
    // Comes before the button check, so the update in which the button is released still measures
    // and draws the final rectangle.
    if (t.hasPaintStart) {
        selectionSquaredDistance = squaredDistance(t._paintStartCoordinates, p);
        // The threshold is squared too: with 25, a drag from (0,0) to (3,4) just starts the band.
        // Once started, it goes on even if the pointer returns to its start.
        if (!t._paintingStarted && selectionSquaredDistance >= t.minSelectionSquaredDistance) t._paintingStarted = true;
        if (t._paintingStarted && canvas)
            canvas->drawSelection(t._paintStartCoordinates, p, t.paintSelectColor, t.paintSelectThickness);
    }
    switch (t.paintSelectWhenDown) {
        case PointerTrackerComponent::PRIMARY: isAnyPaintButtonPressed = t.down; break;
        case PointerTrackerComponent::MIDDLE: isAnyPaintButtonPressed = t.middleDown; break;
        case PointerTrackerComponent::SECONDARY: isAnyPaintButtonPressed = t.secondaryDown; break;
        default: isAnyPaintButtonPressed = false; break;
    }
    if (!isAnyPaintButtonPressed) {
        if (!t.hasPaintStart) return;
        // A press that never moved far enough selects nothing here, so a plain click is not also
        // taken as a tiny band.
        if (t._paintingStarted) selectEntitiesWithin(t._paintStartCoordinates, p);
        t._paintingStarted = false;
        t.hasPaintStart = false;
        return;
    }
    // The first update with the button down only stores the corner; measuring begins with the
    // next.
    if (!t.hasPaintStart) {
        t.hasPaintStart = true;
        t._paintStartCoordinates = p;
    }
}

void ClickAndSelectSystem::selectEntitiesWithin(const Vec2& a, const Vec2& b) {
    // Sorts the corners, so a drag may go in any direction: (5,1) to (2,4) gives lo (2,1) and hi
    // (5,4).
    const Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    paintMin = lo;
    paintMax = hi;
    // Done before the search, so a band around nothing empties the selection unless SHIFT is held.
    if (!isAdditive()) clear();
    for (ClickableNode* n : nodes()) {
        if (!n->clickable->enabled()) continue;
        const Vec2& q = n->transform->get_position();
        // An entity counts by its position alone, not by its collider's size, and a position right
        // on the border is inside.
        if (q.x < lo.x || q.x > hi.x || q.y < lo.y || q.y > hi.y) continue;
        const auto* selectable = n->entity->get<SelectableComponent>();
        // Skipping those already selected keeps their selectedTime running when the band adds to a
        // selection.
        if (!selectable || selectable->selected) continue;
        select(n->entity);
    }
}

void ClickAndSelectSystem::createSelectionVisualizationSprite() {
    // The sprite is given cameraSystem, so init has to look that up first. Without a container the
    // canvas exists but is not attached to anything.
    canvas = std::make_unique<SelectionVisualizationSprite>(cameraSystem, game ? game->get_context() : nullptr);
    if (container) container->addChild(*canvas);
}

void ClickAndSelectSystem::removeSelectionVisualizationSprite() {
    // Returns early when no canvas was built, as with paint selection off, so removeFromEngine can
    // call this in either case.
    if (!canvas) return;
    if (container) container->removeChild(*canvas);
    canvas->dispose();
    canvas.reset();
}

QUENDREL_DEFINE_CLASS(ClickAndSelectSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<ClickAndSelectSystem>& b) {
                          QUENDREL_FIELDS(b, allowPaintSelect, anyClicksThisFrame);
                          QUENDREL_METHODS(b, isAdditive, toggleSelection, select, deselect, selectNext,
                                           clear);
                          b.constructor([](runtime::Args a) {
                              // Without an argument, or with null, paint selection is on; turning
                              // it off takes an explicit false.
                              return runtime::make<ClickAndSelectSystem>(a.empty() || a[0].isNull() ||
                                                                         runtime::Convert<bool>::from(a[0]));
                          });
                      })

}  // namespace tarnwick::engine::control
