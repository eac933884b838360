/*
 * Runs markers that point at targets: the frame update hides a marker or places and turns it, and
 * a click on one sends the camera panner to its target. Markers are entities with an
 * OffscreenAlertComponent, and the "offscreenAlert" plan step makes them too. When one is added,
 * its target is settled and its click area and children are built; its removal undoes those links.
 * A target is a live transform or a fixed position, and the first turns into the second when the
 * target's entity leaves the engine. The frame update and the plan step need the camera system
 * that init looks up.
 */
#include "heist/ui/OffscreenAlertSystem.h"

#include <algorithm>
#include <array>
#include <memory>

#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraPannerComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/services/GameServices.h"
#include "heist/tables/CollisionCategories.h"
#include "heist/ui/Package.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "runtime/Objects.h"

namespace vesker::ui {

using ecs::core::Entity;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
using tarnwick::engine::rendering::SpriteComponent;
namespace te = tarnwick::engine;

QUENDREL_DEFINE_CLASS(OffscreenAlertSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<OffscreenAlertSystem>& b) {
                          QUENDREL_FIELDS(b, viewportTL, viewportBR, tl, br);
                          b.constructor([](runtime::Args) { return runtime::make<OffscreenAlertSystem>(); });
                      })

namespace {

// One component of an entity definition: its class under "c", its field values under "d".
Value entry(const runtime::Class& cls, Ref<runtime::Record> fields) {
    auto e = runtime::newRecord();
    e->set("c", Value(runtime::ClassValue::of(cls)));
    e->set("d", Value(std::move(fields)));
    return Value(e);
}

Value definitionOfEntries(std::initializer_list<Value> entries) {
    auto d = runtime::newRecord();
    d->set("components", Value(runtime::newArray(entries)));
    return Value(d);
}

// A poolable entity of the definition (an empty one without), with a transform either way.
Ref<Entity> childOf(const Value& definition, Entity* alert) {
    Ref<Entity> child = definition.isNull() ? Entity::construct() : Entity::create(definition, nullptr, true);
    if (!child->has<TransformComponent>()) child->add(Component::create<TransformComponent>());
    child->set_parent(alert);
    return child;
}

}  // namespace

void OffscreenAlertSystem::init() {
    ListIteratingSystemOf::init();
    cameraSystem = engine->getSystem<te::rendering::CameraSystem>();
    // Without a camera system nothing is hooked up, and the null pointer also keeps update and
    // alertClicked from doing anything.
    if (!cameraSystem) return;
    engine->entityRemoved.add<&OffscreenAlertSystem::targetLeft>(this);
    auto* ais = engine->getSystem<te::ai::AISystem>();
    // The AI system is optional: without it markers still work, and only the plan step is missing.
    if (ais)
        planner.bind(*ais, *this)
            .step("offscreenAlert", &OffscreenAlertSystem::offscreenAlertAction)
            .node(&OffscreenAlertSystem::handleOffscreenAlertAINode);
}

// Markers still in the engine drop their links now (a marker's component holds its own
// entity), as their removal would.
void OffscreenAlertSystem::removeFromEngine(ecs::core::Engine& e) {
    // Runs before the base class lets go of the engine, while the node list can still be walked.
    for (OffscreenAlertNode* node : nodes()) nodeRemoved(node);
    planner.release();
    // A non-null cameraSystem means init got as far as subscribing, so this must come before the
    // pointer is cleared below.
    if (cameraSystem) e.entityRemoved.remove<&OffscreenAlertSystem::targetLeft>(this);
    ListIteratingSystemOf::removeFromEngine(e);
    cameraSystem = nullptr;
    camera = nullptr;
    spawned.clear();
    // Its callback holds the old life_ token. If the definition were kept, markers built after the
    // system is added again would ignore their clicks.
    clickDefinition = Value();
    life_ = std::make_shared<int>(0);  // the markers' click callbacks go quiet
}

void OffscreenAlertSystem::update(double time) {
    // With no markers or no current camera the frame ends here, and markers keep the place and
    // visibility they had.
    if (!nodeList || !nodeList->head || !cameraSystem || !cameraSystem->current) return;
    camera = cameraSystem->current.get();
    camera->viewportToWorld(viewportTL, tl);
    camera->viewportToWorld(viewportBR, br);
    ListIteratingSystemOf::update(time);
}

void OffscreenAlertSystem::updateNode(OffscreenAlertNode* node, double) {
    OffscreenAlertComponent& alert = *node->alert;
    if (!alert.targetTransform && !alert.targetPosition) return;
    // A live transform wins over a stored position and is read again each frame, so the marker
    // follows a moving target.
    const geom::Vec2 p = alert.targetTransform ? alert.targetTransform->get_position() : *alert.targetPosition;
    const bool inside = viewportTL.x <= p.x && p.x <= viewportBR.x && viewportBR.y <= p.y && p.y <= viewportTL.y;
    if (inside) {
        // targetVisible remembers the last state, so sprite and body are switched only when it
        // changes, not on every frame.
        if (!alert.targetVisible) setShown(*node, false);
        return;
    }
    if (alert.targetVisible) setShown(*node, true);
    node->transform->positionFromValues(std::max(viewportTL.x, std::min(p.x, viewportBR.x)),
                                        std::max(viewportBR.y, std::min(p.y, viewportTL.y)));
    // Turned after the move, because the direction to the target depends on where the marker now
    // stands.
    node->transform->lookAt(p);
}

// Hidden: invisible and out of the physics space, so the pointer cannot hit it.
void OffscreenAlertSystem::setShown(OffscreenAlertNode& node, bool shown) {
    // The flag is about the target, not the marker, hence the inversion: a hidden marker has
    // targetVisible true.
    node.alert->targetVisible = !shown;
    SpriteComponent::setVisibility(node.entity, shown);
    if (auto* body = node.entity->get<te::physics::RigidBodyComponent>()) body->set_enabled(shown);
}

void OffscreenAlertSystem::nodeAdded(OffscreenAlertNode* node) {
    OffscreenAlertComponent& alert = *node->alert;
    Entity* parent = node->entity->parent();
    if (alert.useParentAsTarget && parent)
        alert.targetTransform = Ref<TransformComponent>(parent->get<TransformComponent>());
    // Also reached when the parent has no transform: the marker then points at the spot where it
    // was placed itself.
    if (!alert.targetTransform && !alert.targetPosition) alert.targetPosition = node->transform->get_position();
    // Detaching waits until the target is settled. The parent is still handed on, because
    // buildParts may copy its sprite even for a detached marker.
    if (alert.detachFromParent && parent) node->entity->set_parent(nullptr);
    buildParts(*node, parent);
}

// The click area, the timed removal and the two children; the engine adds the children with
// the alert entity, whose node is being added now.
void OffscreenAlertSystem::buildParts(OffscreenAlertNode& node, Entity* parent) {
    OffscreenAlertComponent& alert = *node.alert;
    Entity* self = node.entity;
    // Built for the first marker and shared by the later ones, so the callback captures no marker
    // and takes the clicked entity from its first argument.
    if (clickDefinition.isNull()) {
        auto click = runtime::newRecord();
        // The weak token lets a callback that outlives the system's time in the engine, or the
        // system itself, return before it touches `this`.
        click->set("callback", Value(runtime::newFunction([this, alive = std::weak_ptr<int>(life_)](runtime::Args a) {
            if (!alive.expired()) alertClicked(runtime::argAt(a, 0).as<Entity>());
            return Value();
        })));
        auto collider = runtime::newRecord();
        collider->set("radius", Value(0.25));
        collider->set("collisionGroup", Value(categories::CC_UI));
        collider->set("senses", Value(runtime::newArray({Value(categories::CC_MOUSE)})));
        auto body = runtime::newRecord();
        body->set("layer", Value(te::rendering::layers::LAYER_IN_GAME_UI));
        body->set("isSensor", Value(true));
        clickDefinition = definitionOfEntries({entry(te::control::ClickableComponent::staticClass(), click),
                                               entry(te::physics::ColliderComponent::staticClass(), collider),
                                               entry(te::physics::RigidBodyComponent::staticClass(), body)});
    }
    self->addComponentsFromDefinition(clickDefinition);
    // A lifetime of 0 or less adds no timer, so the marker stays until something else removes it.
    if (alert.lifetime > 0) {
        auto timer = Component::create<te::game::TimerDestroyerComponent>();
        timer->lifetime = alert.lifetime;
        self->add(timer);
    }
    // The base child exists even without a definition, as an empty entity, while the icon child is
    // made only when it has one. That is why the sprite is checked before tinting.
    Ref<Entity> base = childOf(alert.baseDefinition, self);
    auto* baseSprite = base->get<SpriteComponent>();
    if (alert.baseTint != 0xFFFFFF && baseSprite) baseSprite->set_tint(alert.baseTint);
    Ref<Entity> icon;
    if (!alert.iconDefinition.isNull()) {
        icon = childOf(alert.iconDefinition, self);
        // updateNode turns the alert entity toward the target. The base turns with it, but the
        // icon must keep its own angle to stay readable.
        icon->get<TransformComponent>()->ignoreParentRotation = true;
        auto* from = parent ? parent->get<SpriteComponent>() : nullptr;
        auto* to = icon->get<SpriteComponent>();
        // Lets the icon show the same picture as the entity the marker was attached to; it needs a
        // sprite on both sides, otherwise the icon keeps its definition's look.
        if (alert.copyParentSpriteSheetAndName && from && to) {
            to->set_name(from->get_name());
            to->sheet = from->sheet;
        }
    }
    // This makes a reference cycle, entity to component and back, which lasts until nodeRemoved
    // clears the link.
    alert.mainEntity = Ref<Entity>(self);
    alert.baseEntity = base;
    alert.iconEntity = icon;
}

// The children, back in their pools with the engine's removal, leave the alert entity (which
// may be freed while they wait there) and, when the marker was hidden, are shown again, so
// the next marker that takes them starts shown.
void OffscreenAlertSystem::nodeRemoved(OffscreenAlertNode* node) {
    OffscreenAlertComponent& alert = *node->alert;
    for (Entity* child : {alert.baseEntity.get(), alert.iconEntity.get()}) {
        if (!child) continue;
        if (alert.targetVisible) SpriteComponent::setVisibility(child, true);
        // A child that has been moved under another parent in the meantime is left there.
        if (child->parent() == node->entity) child->set_parent(nullptr);
    }
    alert.targetVisible = false;
    alert.targetTransform = nullptr;
    // nodeAdded keeps a target it finds already set, so one left here would carry over if the
    // component were used again.
    alert.targetPosition.reset();
    alert.mainEntity = nullptr;
    alert.baseEntity = nullptr;
    alert.iconEntity = nullptr;
}

// Called for each entity that leaves the engine, so entities that are no marker's target must pass
// through without effect. Several markers may share one target, hence no early exit from the loop.
void OffscreenAlertSystem::targetLeft(Entity* entity) {
    auto* transform = entity->get<TransformComponent>();
    if (!transform || !nodeList) return;
    for (OffscreenAlertNode* node : nodes()) {
        OffscreenAlertComponent& alert = *node->alert;
        if (alert.targetTransform.get() != transform) continue;
        // Copied before the link is dropped, as that link may be the last thing keeping the
        // transform alive. The marker goes on pointing at this last place.
        alert.targetPosition = transform->get_position();
        alert.targetTransform = nullptr;
    }
}

// A string is looked up by name in the game's entity definitions; other values, null included,
// pass through unchanged. Without a definitions table a name gives null.
Value OffscreenAlertSystem::definitionOf(const Value& given) const {
    if (!given.isString()) return given;
    runtime::Record* definitions = game->get_entityDefinitions();
    return definitions ? runtime::content::get(Value(definitions), given.asString()) : Value();
}

std::optional<te::ai::StepResult> OffscreenAlertSystem::offscreenAlertAction(const Value& params, Entity* entity,
                                                                          Entity* other) {
    const Value given = runtime::content::get(params, "target");
    // The target named in the parameters comes first, then the other entity, then the entity
    // running the plan.
    Entity* target = !given.isNull() ? given.as<Entity>() : other ? other : entity;
    te::ai::StepResult result;
    result.nodes.push_back(runtime::make<OffscreenAlertAINode>(
        Ref<Entity>(target), definitionOf(runtime::content::get(params, "baseDefinition")),
        definitionOf(runtime::content::get(params, "iconDefinition"))));
    result.needsPhysicalNode = false;
    return result;
}

bool OffscreenAlertSystem::handleOffscreenAlertAINode(OffscreenAlertAINode& step, te::ai::AIComponentNode&, double) {
    auto* target = step.target ? step.target->get<TransformComponent>() : nullptr;
    // A step without a base definition or a target transform makes no marker, yet returns the same
    // result as one that does. A missing icon definition is no obstacle.
    if (step.baseDefinition.isNull() || !target || !engine) return true;
    // The bare definition is made once and reused; what differs between markers is set on the
    // component below.
    if (alertBase.isNull())
        alertBase = definitionOfEntries({entry(OffscreenAlertComponent::staticClass(), runtime::newRecord())});
    const geom::Vec2 p = target->get_position();
    Ref<Entity> marker = spawned.create(alertBase, p.x, p.y);
    auto* alert = marker->get<OffscreenAlertComponent>();
    // These fields must be set before addEntity, because nodeAdded reads them to settle the target
    // and build the children.
    alert->targetTransform = Ref<TransformComponent>(target);
    alert->iconDefinition = step.iconDefinition;
    alert->baseDefinition = step.baseDefinition;
    engine->addEntity(marker.get());
    return true;
}

void OffscreenAlertSystem::alertClicked(Entity* clicked) {
    te::rendering::CameraComponent* current = cameraSystem ? cameraSystem->current.get() : nullptr;
    Entity* rig = current ? current->entity : nullptr;
    if (!rig) return;
    // The panner is looked for on the root of the camera's hierarchy, not on the camera's own
    // entity.
    rig = rig->getRootEntity();
    auto* panner = rig->get<te::rendering::CameraPannerComponent>();
    // The clicked entity may have died or lost its alert by the time the callback runs, in which
    // case the click does nothing.
    auto* alert = clicked && clicked->alive ? clicked->get<OffscreenAlertComponent>() : nullptr;
    if (!panner || !alert || (!alert->targetTransform && !alert->targetPosition)) return;
    const geom::Vec2 p = alert->targetTransform ? alert->targetTransform->get_position() : *alert->targetPosition;
    // The panner gets the target's position at the moment of the click as its single target,
    // replacing any list it had; a target that moves afterwards is not followed.
    panner->targets = Value(runtime::newArray({runtime::Convert<geom::Vec2>::to(p)}));
    panner->currentTargetIndex = -1;
    panner->set_enabled(true);
    panner->loop = false;
}

}  // namespace vesker::ui
