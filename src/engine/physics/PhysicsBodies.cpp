// Bodies, compound children, joints and the contact lists.
//
// A child entity joins its parent's body as extra shapes (a shape child) or with a joint of
// its own body. A shape child's shapes belong to the child: they carry its node, they leave
// the parent's body when the child leaves, and they come back when it returns. Entities
// below a shape child have no body to join and are refused with a trace line.
#include <algorithm>
#include <numbers>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/services/GameServices.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {

void eraseFirst(std::vector<ecs::core::Entity*>& list, ecs::core::Entity* e) {
    if (auto it = std::find(list.begin(), list.end(), e); it != list.end()) list.erase(it);
}
}  // namespace

// --- Layers ---------------------------------------------------------------------------------

std::string PhysicsSystem::layerPhysics(int layer) const {
    // `game` may be null: the framework's systems also run on a bare engine, without the
    // game's services (as in the framework's tests).
    runtime::IntMap* defs = game ? game->get_layerDefinitions() : nullptr;
    const Value* entry = defs ? defs->map.find(layer) : nullptr;
    if (!entry || !entry->isObject()) {
        runtime::trace::write("no layer definition for layer " + std::to_string(layer) +
                              ": the entity gets no physics");
        return {};
    }
    try {
        const Value v = runtime::getField(*entry, "physics");
        return v.isString() ? v.asString() : std::string();
    } catch (const runtime::Failure&) {
        return {};
    }
}

kit::Space* PhysicsSystem::spaceOfLayer(int layer) const {
    const std::string physics = layerPhysics(layer);
    if (physics == "world") return worldSpace.get();
    if (physics == "screen") return screenSpace.get();
    return nullptr;
}

bool PhysicsSystem::nodesOnSameLayer(PhysicsNode* a, PhysicsNode* b) const {
    return layerPhysics(a->rigidBody->layer) == layerPhysics(b->rigidBody->layer);
}

bool PhysicsSystem::isShapeChild(const PhysicsNode* node) {
    const RigidBodyComponent& rb = *node->rigidBody;
    return !rb.isKinematic && rb.isDynamic && rb.isSensor && rb.density == 0;
}

PhysicsNode* PhysicsSystem::findNodeByTransform(const core::TransformComponent* transform) const {
    for (PhysicsNode* n : nodes())
        if (n->transform == transform) return n;
    return nullptr;
}

PhysicsNode* PhysicsSystem::findNodeByEntity(const ecs::core::Entity* entity) const {
    for (PhysicsNode* n : nodes())
        if (n->entity == entity) return n;
    return nullptr;
}

void PhysicsSystem::eraseNode(std::vector<PhysicsNode*>& list, PhysicsNode* node) {
    if (auto it = std::find(list.begin(), list.end(), node); it != list.end()) list.erase(it);
}

// --- Arrival --------------------------------------------------------------------------------

void PhysicsSystem::nodeAdded(PhysicsNode* node) {
    RigidBodyComponent& rb = *node->rigidBody;
    rb.meter = layerPhysics(rb.layer) == "world" ? meter : 1.0;
    if (!isShapeChild(node)) {
        addNodeAsBodyAndCreateJoints(node);
        return;
    }
    ecs::core::Entity* parent = node->entity->parent();
    PhysicsNode* parentNode = parent ? findNodeByEntity(parent) : nullptr;
    if (!parentNode || !nodesOnSameLayer(node, parentNode)) return;  // the parent attaches it later
    if (isShapeChild(parentNode)) {
        runtime::trace::write("a shape child's own children get no physics: " + node->entity->toString());
        return;
    }
    addNodeAsShapesToParent(parentNode, node, nullptr, 0);
}

void PhysicsSystem::addNodeAsBodyAndCreateJoints(PhysicsNode* node) {
    kit::Space* space = spaceOfLayer(node->rigidBody->layer);
    if (!space) return;
    createBody(node, space);

    ecs::core::Entity* parent = node->entity->parent();
    if (parent && node->rigidBody->isDynamic) {
        PhysicsNode* parentNode = findNodeByEntity(parent);
        if (parentNode && nodesOnSameLayer(node, parentNode)) {
            if (isShapeChild(parentNode))
                runtime::trace::write("a shape child's own children get no physics: " + node->entity->toString());
            else
                createJoint(parentNode, node, space);
        }
    }
    for (const Ref<ecs::core::Entity>& child : node->entity->children()) {
        PhysicsNode* childNode = findNodeByEntity(child.get());
        if (!childNode) continue;
        if (node->rigidBody->isDynamic && !childNode->rigidBody->isDynamic) continue;
        if (!nodesOnSameLayer(node, childNode)) continue;
        if (isShapeChild(childNode))
            addNodeAsShapesToParent(node, childNode, nullptr, 0);
        else
            createJoint(node, childNode, space);
    }
}

kit::Body* PhysicsSystem::createBody(PhysicsNode* node, kit::Space* space) {
    RigidBodyComponent& rb = *node->rigidBody;
    core::TransformComponent& t = *node->transform;
    if (rb.body) {
        // Back after a removal: the same body and shapes, at the transform's pose, at rest.
        for (const Ref<kit::Shape>& s : rb.body->shapes()) {
            if (s->body() != rb.body.get()) rb.body->addShape(s.get());
            s->node = node;
        }
        rb.body->setVelocity({});
        rb.body->setAngularVel(0);
        const Vec2& p = t.get_position();
        rb.tempVec.setxy(p.x * rb.meter, p.y * rb.meter);
        rb.body->setPosition(rb.tempVec);
        rb.body->setRotation(std::numbers::pi - t.get_rotation());
    } else {
        rb.createBody(t.get_position(), t.get_rotation());
        rb.addShapesFromCollider(*node->collider, rb, node);
    }
    const bool usable = !rb.body->shapes().empty() && !(rb.body->isDynamic() && rb.body->mass() == 0);
    if (usable) {
        rb.set_space(space);
        if (rb.isDynamic || rb.isKinematic) {
            if (space == worldSpace.get())
                worldSpaceTransformsToUpdate.push_back(node);
            else if (space == screenSpace.get())
                (rb.copyPositionFrom || rb.copyRotationFrom ? screenSpaceRigidBodiesThatNeedCopy
                                                            : screenSpaceTransformsToUpdate)
                    .push_back(node);
        }
    }
    t.globalTransformChanged.add<&PhysicsSystem::transformChanged>(this);
    return rb.body.get();
}

void PhysicsSystem::createJoint(PhysicsNode* parent, PhysicsNode* child, kit::Space* space) {
    kit::Body* pb = parent->rigidBody->body.get();
    kit::Body* cb = child->rigidBody->body.get();
    if (!pb || !cb || !pb->space() || !cb->space()) return;
    if (!parent->rigidBody->isDynamic && !child->rigidBody->isDynamic) return;
    const Vec2 p = child->transform->get_localPosition();
    const double m = parent->rigidBody->meter;
    Ref<kit::Constraint> joint;
    if (!child->transform->ignoreParentRotation)
        joint = runtime::make<kit::WeldJoint>(pb, cb, p * (-0.5 * m), p * (0.5 * m), 0.0);
    else
        joint = runtime::make<kit::PivotJoint>(pb, cb, Vec2(), p * m);
    joint->setSpace(space);
}

void PhysicsSystem::addNodeAsShapesToParent(PhysicsNode* parent, PhysicsNode* child, const Vec2* offset,
                                            double rotationOffset) {
    RigidBodyComponent& prb = *parent->rigidBody;
    if (!prb.body) return;
    // A second arrival replaces the child's earlier shapes instead of doubling them.
    for (std::size_t i = prb.body->shapes().size(); i-- > 0;) {
        kit::Shape* s = prb.body->shapes()[i].get();
        if (s->node == child) prb.body->removeShape(s);
    }
    // The child sits at −meter × p in the parent body's frame, turned by minus its local
    // rotation (the kit angle runs against the transform's).
    Vec2 p = child->transform->get_localPosition();
    if (offset) p += *offset;
    const double rotation = -(child->transform->get_localRotation() + rotationOffset);
    prb.addPlacedShapesFromCollider(*child->collider, *child->rigidBody, child, rotation, p * -prb.meter);
}

// --- Departure ------------------------------------------------------------------------------

void PhysicsSystem::nodeRemoved(PhysicsNode* node) {
    ColliderComponent& collider = *node->collider;
    for (ecs::core::Entity* other : collider.collidingWithEntities)
        if (auto* c = other->get<ColliderComponent>()) eraseFirst(c->collidingWithEntities, node->entity);
    collider.collidingWithEntities.clear();

    RigidBodyComponent& rb = *node->rigidBody;
    // Taken off the copy list whether or not it still names a source: an owner may clear the
    // source just before removing the entity, and a listed node must never outlive its entity.
    eraseNode(screenSpaceRigidBodiesThatNeedCopy, node);
    if (rb.body) {
        if (rb._space == worldSpace.get()) eraseNode(worldSpaceTransformsToUpdate, node);
        if (rb._space == screenSpace.get()) eraseNode(screenSpaceTransformsToUpdate, node);
        // The node lets go of its own shapes before the body leaves, so the END the kit
        // delivers on leaving changes no list twice. A shape child's shapes keep its node:
        // their END takes the child's contacts off both sides.
        for (const Ref<kit::Shape>& s : rb.body->shapes())
            if (s->node == node) s->node = nullptr;
        rb.set_space(nullptr);
        while (!rb.body->constraints().empty()) rb.body->constraints().front()->setSpace(nullptr);
        // Shape children's shapes leave with the body; each child brings them back when it is
        // attached again.
        for (std::size_t i = rb.body->shapes().size(); i-- > 0;) {
            kit::Shape* s = rb.body->shapes()[i].get();
            if (s->node) {
                s->node = nullptr;
                rb.body->removeShape(s);
            }
        }
    } else if (isShapeChild(node)) {
        // A shape child leaving alone takes its shapes out of its parent's body.
        ecs::core::Entity* parent = node->entity->parent();
        PhysicsNode* parentNode = parent ? findNodeByEntity(parent) : nullptr;
        if (parentNode && parentNode->rigidBody->body) {
            kit::Body& body = *parentNode->rigidBody->body;
            for (std::size_t i = body.shapes().size(); i-- > 0;) {
                kit::Shape* s = body.shapes()[i].get();
                if (s->node != node) continue;
                s->node = nullptr;
                body.removeShape(s);
            }
        }
    }
    node->transform->globalTransformChanged.remove<&PhysicsSystem::transformChanged>(this);
}

// --- Contacts -------------------------------------------------------------------------------

void PhysicsSystem::addInteractionListener(kit::InteractionListener* listener) { worldSpace->addListener(listener); }

void PhysicsSystem::removeInteractionListener(kit::InteractionListener* listener) {
    worldSpace->removeListener(listener);
}

void PhysicsSystem::beginHandler(const kit::InteractionCallback& cb) {
    PhysicsNode* a = cb.int1 ? cb.int1->node : nullptr;
    PhysicsNode* b = cb.int2 ? cb.int2->node : nullptr;
    if (!a || !b) return;
    a->collider->collidingWithEntities.push_back(b->entity);
    b->collider->collidingWithEntities.push_back(a->entity);
}

void PhysicsSystem::endHandler(const kit::InteractionCallback& cb) {
    PhysicsNode* a = cb.int1 ? cb.int1->node : nullptr;
    PhysicsNode* b = cb.int2 ? cb.int2->node : nullptr;
    if (!a || !b) return;
    eraseFirst(a->collider->collidingWithEntities, b->entity);
    eraseFirst(b->collider->collidingWithEntities, a->entity);
}

}  // namespace tarnwick::engine::physics
