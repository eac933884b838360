// Spaces, stepping and synchronisation between transforms and bodies.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/TransformComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/Package.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {
}

QUENDREL_DEFINE_NODE(PhysicsNode, rigidBody, collider, transform)

PhysicsSystem::PhysicsSystem(Opt meter_, Opt wgx, Opt wgy, Opt wld, Opt wad, Opt sgx, Opt sgy, Opt sld, Opt sad) {
    // Comes first because the world gravity below is multiplied by the meter. No space exists yet,
    // so the settings are only stored until addToEngine.
    if (meter_) meter = *meter_;
    setWorldPhysicsProperties(wgx, wgy, wld, wad);
    setScreenPhysicsProperties(sgx, sgy, sld, sad);
}

PhysicsSystem::~PhysicsSystem() = default;

// --- Space settings -------------------------------------------------------------------------

// Gravity is scaled by the meter of the space it acts in: the world's meter in the world, 1 on
// the screen, whose bodies use scale 1. Drags are rates per second, the same in every unit.
void PhysicsSystem::setWorldPhysicsProperties(Opt gx, Opt gy, Opt linearDrag, Opt angularDrag) {
    // Only the values given are changed; the others keep what was set before. With a meter of 50,
    // a gy of 10 is stored as 500. The product is what is kept, so a later change of `meter` does
    // not rescale it.
    if (!worldGravity) worldGravity = Vec2();
    if (gx) worldGravity->x = *gx * meter;
    if (gy) worldGravity->y = *gy * meter;
    if (linearDrag) worldLinearDrag = *linearDrag;
    if (angularDrag) worldAngularDrag = *angularDrag;
    // Outside an engine the values wait in the members, and addToEngine hands them to the new
    // space.
    if (!worldSpace) return;
    worldSpace->setGravity(*worldGravity);
    worldSpace->setWorldLinearDrag(worldLinearDrag);
    worldSpace->setWorldAngularDrag(worldAngularDrag);
}

void PhysicsSystem::setScreenPhysicsProperties(Opt gx, Opt gy, Opt linearDrag, Opt angularDrag) {
    if (!screenGravity) screenGravity = Vec2();
    if (gx) screenGravity->x = *gx;
    if (gy) screenGravity->y = *gy;
    if (linearDrag) screenLinearDrag = *linearDrag;
    if (angularDrag) screenAngularDrag = *angularDrag;
    // As for the world: without a space the settings are just remembered.
    if (!screenSpace) return;
    screenSpace->setGravity(*screenGravity);
    screenSpace->setWorldLinearDrag(screenLinearDrag);
    screenSpace->setWorldAngularDrag(screenAngularDrag);
}

// --- Engine hooks ---------------------------------------------------------------------------

void PhysicsSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    // Both spaces are built anew on each arrival, from the stored settings; a gravity never set,
    // or reset on removal, becomes zero.
    worldSpace = runtime::make<kit::Space>(worldGravity.value_or(Vec2()), meter);
    worldSpace->setWorldLinearDrag(worldLinearDrag);
    worldSpace->setWorldAngularDrag(worldAngularDrag);
    worldSpaceTransformsToUpdate.clear();
    screenSpace = runtime::make<kit::Space>(screenGravity.value_or(Vec2()), 1.0);
    screenSpace->setWorldLinearDrag(screenLinearDrag);
    screenSpace->setWorldAngularDrag(screenAngularDrag);
    screenSpaceTransformsToUpdate.clear();
    screenSpaceRigidBodiesThatNeedCopy.clear();
    reusableRay = kit::Ray{};

    using Handler = kit::InteractionListener::Handler;
    // The handlers capture this system, so the listeners must not fire after it is gone;
    // removeFromEngine takes them off both spaces.
    const Handler begin = [this](const kit::InteractionCallback& cb) { beginHandler(cb); };
    const Handler end = [this](const kit::InteractionCallback& cb) { endHandler(cb); };
    // Four listeners, a BEGIN and an END for each space, with the owning references kept here.
    // addInteractionListener reaches the world space only, so the screen's are added to it
    // directly.
    listeners_.clear();
    listeners_.push_back(runtime::make<kit::InteractionListener>(kit::CbEvent::BEGIN, kit::InteractionType::ANY, begin));
    addInteractionListener(listeners_.back().get());
    listeners_.push_back(runtime::make<kit::InteractionListener>(kit::CbEvent::BEGIN, kit::InteractionType::ANY, begin));
    screenSpace->addListener(listeners_.back().get());
    listeners_.push_back(runtime::make<kit::InteractionListener>(kit::CbEvent::END, kit::InteractionType::ANY, end));
    addInteractionListener(listeners_.back().get());
    listeners_.push_back(runtime::make<kit::InteractionListener>(kit::CbEvent::END, kit::InteractionType::ANY, end));
    screenSpace->addListener(listeners_.back().get());

    // Last, so spaces, lists and listeners exist before the first body is made.
    ListIteratingSystemOf::addToEngine(e, g, c);
}

void PhysicsSystem::removeFromEngine(ecs::core::Engine& e) {
    // The nodes get no nodeRemoved, but the transforms outlive this system and the node
    // list: they stop calling it, and the bodies stop naming nodes that go with the list.
    for (PhysicsNode* node : nodes()) {
        // Undoes the subscription made in createBody; a transform changed later would otherwise
        // call into a system that has left.
        node->transform->globalTransformChanged.remove<&PhysicsSystem::transformChanged>(this);
        if (node->rigidBody->body)
            for (const Ref<kit::Shape>& s : node->rigidBody->body->shapes()) s->node = nullptr;
    }
    ListIteratingSystemOf::removeFromEngine(e);
    // Gravity is forgotten here while the drags stay, so a system added again starts without
    // gravity unless it is set anew.
    worldGravity.reset();
    screenGravity.reset();
    // Listeners are cleared before the bodies leave, so that emptying a space calls no contact
    // handler.
    for (Ref<kit::Space>* space : {&worldSpace, &screenSpace}) {
        if (!*space) continue;
        (*space)->clearListeners();
        (*space)->clear();  // the bodies leave; their components keep them
        *space = nullptr;
    }
    listeners_.clear();
    worldSpaceTransformsToUpdate.clear();
    screenSpaceTransformsToUpdate.clear();
    screenSpaceRigidBodiesThatNeedCopy.clear();
    reusableRay.reset();
    auto& list = e.getNodeList(PhysicsNode::nodeClass());
    list->nodeAdded.removeAll();
    list->nodeRemoved.removeAll();
    e.releaseNodeList(PhysicsNode::nodeClass());
}

// One frame in a fixed order: step the world, write its poses to the transforms, place the screen
// bodies that follow world bodies, then step the screen. Followers thus use this frame's world
// positions, and the screen step sees them in their new place.
void PhysicsSystem::update(double time) {
    // Frames shorter than the minimum are stretched to it: with a minimum of 0.01, a time of 0.002
    // steps 0.01. There is no upper limit here.
    const double step = std::max(time, minimumTimeStep);
    // The writes to the transforms below would come back through transformChanged and set the
    // bodies again. While this is on, every transform change is ignored by the bodies, including
    // one made by a contact listener during a step.
    temporarilyDisableCopyingFromTransformToRigidBody = true;
    worldSpace->step(step, velocityIterations, positionIterations);
    updateTransforms(worldSpaceTransformsToUpdate);
    copyValues(screenSpaceRigidBodiesThatNeedCopy);
    screenSpace->step(step, velocityIterations, positionIterations);
    updateTransforms(screenSpaceTransformsToUpdate);
    temporarilyDisableCopyingFromTransformToRigidBody = false;
}

// --- Synchronisation ------------------------------------------------------------------------

void PhysicsSystem::updateTransforms(const std::vector<PhysicsNode*>& nodes) {
    for (PhysicsNode* node : nodes) {
        RigidBodyComponent& rb = *node->rigidBody;
        // A sleeping body has not moved, so its transform is still right and the write, with the
        // change signal it may set off, is saved. Dead entities and disabled bodies keep their
        // last pose.
        if (!node->entity->alive || !rb._enabled || !rb.body || rb.body->isSleeping()) continue;
        core::TransformComponent& t = *node->transform;
        // The kit angle runs against the transform's and is half a turn off. transformChanged
        // turns a transform angle of 0 into a body angle of pi, and this line turns pi into -2 pi:
        // the same direction, one full turn lower.
        t.set_rotation(-rb.body->rotation() - std::numbers::pi);
        const Vec2 p = rb.body->position();
        // rb.meter was chosen by layer in nodeAdded: the system's meter in the world, 1 on the
        // screen. At 50, a body at x = 100 puts its transform at 2.
        t.positionFromValues(p.x / rb.meter, p.y / rb.meter);
    }
}

// --- Screen bodies following world bodies -----------------------------------------------------

namespace {

using rendering::CameraComponent;

// The camera system's `current` (world) and `screen` (user-interface) cameras.
bool camerasOf(ecs::core::Engine* engine, CameraComponent*& current, CameraComponent*& screen) {
    // Succeeds only if both cameras exist and the world camera has a transform; the screen
    // camera's transform is not needed. The out parameters may be set even when the answer is
    // false.
    auto* cameras = engine->getSystem<rendering::CameraSystem>();
    if (!cameras) return false;
    current = cameras->current.get();
    screen = cameras->screen.get();
    return current && screen && current->transform;
}

}  // namespace

void PhysicsSystem::copyValues(const std::vector<PhysicsNode*>& nodes) {
    CameraComponent* current = nullptr;
    CameraComponent* screen = nullptr;
    // Without usable cameras nothing is copied, not even rotations, and the followers keep their
    // pose.
    if (nodes.empty() || !camerasOf(engine, current, screen)) return;
    const Vec2 P = current->transform->get_position();
    const Vec2 S = current->transform->get_scale();
    // The screen camera's offset of its viewport in the stage and its virtual resolution.
    const double ox = std::trunc(screen->screenWidth * 0.5 - screen->halfWidth);
    const double oy = std::trunc(screen->screenHeight * 0.5 - screen->halfHeight);
    // Factors from the screen camera's size to its virtual resolution, for example 800 / 1600 =
    // 0.5. The cast keeps the fraction should both getters return integers.
    const double kx = static_cast<double>(screen->get_virtualWidth()) / screen->get_width();
    const double ky = static_cast<double>(screen->get_virtualHeight()) / screen->get_height();
    for (PhysicsNode* node : nodes) {
        RigidBodyComponent& rb = *node->rigidBody;
        if (!rb.body) continue;
        // A source without a body (not yet simulated, or on a layer without physics) is skipped.
        if (rb.copyPositionFrom && rb.copyPositionFrom->body) {
            // The source body's position is in kit units, so the camera's position is multiplied
            // by the source's meter before subtracting, and the difference is divided by it again.
            // With m = 10, camera x 3, scale 2, body x 50 and half width 400, sx = 2 * (50 - 30) /
            // 10 + 400 = 404; with ox = 4 and kx = 0.5, x is 200. The y difference is taken the
            // other way round because the two axes point in opposite directions.
            const Vec2 p = rb.copyPositionFrom->body->position();
            const double m = rb.copyPositionFrom->meter;
            const double sx = S.x * (p.x - P.x * m) / m + current->halfWidth;
            const double sy = S.y * (P.y * m - p.y) / m + current->halfHeight;
            const double x = (sx - ox) * kx;
            const double y = (sy - oy) * ky;
            // Body and transform take the same numbers because nodes on the copy list are on a
            // screen layer, whose meter is 1.
            rb.body->setPosition({x, y});
            node->transform->positionFromValues(x, y);
        }
        // Independent of the position: a body may follow one source for its place, another for its
        // angle, or just one of the two.
        if (rb.copyRotationFrom && rb.copyRotationFrom->body) {
            const double angle = rb.copyRotationFrom->body->rotation();
            rb.body->setRotation(angle);
            // The transform has to be written here as well: createBody puts a node either on this
            // list or on the one updateTransforms walks for the screen, not on both.
            node->transform->set_rotation(-angle - std::numbers::pi);
        }
    }
}

// Carries a pose set from outside the simulation into the body, the reverse of updateTransforms.
// Only the pose changes; the body's velocity is left as it is.
void PhysicsSystem::transformChanged(core::TransformComponent* transform) {
    if (temporarilyDisableCopyingFromTransformToRigidBody) return;
    RigidBodyComponent* rb = nullptr;
    // A transform that names its entity leads straight to the component; one that does not is
    // looked up by scanning the node list.
    if (transform->entity) {
        rb = transform->entity->get<RigidBodyComponent>();
    } else if (PhysicsNode* node = findNodeByTransform(transform)) {
        rb = node->rigidBody;
    }
    // Remembers the component of the latest change, and becomes null when none was found.
    rigidBody = rb;
    if (!rb || !rb->body) return;
    // The inverse of the conversion in updateTransforms, up to a full turn: a transform angle of
    // pi/2 gives pi - pi/2 = pi/2.
    rb->body->setRotation(std::numbers::pi - transform->get_rotation());
    const Vec2& p = transform->get_position();
    rb->body->setPosition({p.x * rb->meter, p.y * rb->meter});
}

// Defined in PhysicsQueries.cpp; declared here for the class registration below.
void registerPhysicsQueryMembers(runtime::ClassBuilder<PhysicsSystem>& b);

// --- Class registration -----------------------------------------------------------------------

QUENDREL_DEFINE_CLASS(PhysicsSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<PhysicsSystem>& b) {
                          using T = PhysicsSystem;
                          // Null whenever the system is not in an engine.
                          b.field("worldSpace", [](T& s) { return Value(s.worldSpace); });
                          b.field("screenSpace", [](T& s) { return Value(s.screenSpace); });
                          QUENDREL_FIELDS(b, meter, velocityIterations, positionIterations, worldLinearDrag,
                                          worldAngularDrag, screenLinearDrag, screenAngularDrag,
                                          minimumTimeStep, temporarilyDisableCopyingFromTransformToRigidBody);
                          registerPhysicsQueryMembers(b);
                          b.constructor([](runtime::Args a) {
                              // Anything that is not a number counts as not given, so the system
                              // keeps its own default for that setting.
                              auto opt = [&a](std::size_t i) -> Opt {
                                  const Value& v = runtime::argAt(a, i);
                                  return v.isNumber() ? Opt(v.asNumber()) : std::nullopt;
                              };
                              return runtime::make<PhysicsSystem>(opt(0), opt(1), opt(2), opt(3), opt(4), opt(5),
                                                                  opt(6), opt(7), opt(8));
                          });
                      })

void registerPhysicsClasses() {
    // Each staticClass call is made for its effect of creating the class; the returned value is
    // not needed.
    kit::registerKitClasses();
    (void)RigidBodyComponent::staticClass();
    (void)RigidBodyMoverComponent::staticClass();
    (void)ColliderComponent::staticClass();
    (void)WrappedRayResult::staticClass();
    (void)PhysicsSystem::staticClass();
}

}  // namespace tarnwick::engine::physics
