// The physics of a scene: two kit spaces, `worldSpace` for the world layers (kit units =
// game units × `meter`) and `screenSpace` for the user-interface layer (scale 1). Each frame
// it steps both, copies moved bodies into their transforms and, between the two steps,
// places the screen bodies that follow world bodies through the current and screen cameras.
// A transform moved by game code pushes its pose into its body at once. Priority 9.
//
// Entities: an entity with a rigid body, a collider and a transform gets a body in the space
// its layer names ("physics": "world" or "screen"); a child entity joins its parent's body
// as extra shapes (a shape child: dynamic, sensor, density 0) or by a weld or pivot joint,
// whichever of the two arrives first. Contacts are kept in each collider's
// `collidingWithEntities` (symmetric, one entry per touching shape pair). Ray casts,
// line-of-sight tests and area queries work on the world space, in game units by default.
//
// Sections of the implementation: PhysicsSystem.cpp (spaces, stepping, synchronisation),
// PhysicsBodies.cpp (bodies, compound children, joints, contacts), PhysicsQueries.cpp (rays,
// line of sight, area queries).
#pragma once

#include <optional>
#include <vector>

#include "ecs/tools/ListIteratingSystem.h"
#include "engine/physics/PhysicsNode.h"
#include "engine/physics/WrappedRayResult.h"
#include "engine/physics/kit/Kit.h"

namespace tarnwick::engine::physics {

class PhysicsSystem : public ecs::tools::ListIteratingSystemOf<PhysicsNode> {
    QUENDREL_CLASS(PhysicsSystem)
public:
    using Vec2 = geom::Vec2;
    using EntityList = std::vector<ecs::core::Entity*>;
    using Opt = std::optional<double>;

    // Every argument optional: meter, world gravity x and y, world linear and angular drag,
    // screen gravity x and y, screen linear and angular drag (gravities in game units / s²).
    explicit PhysicsSystem(Opt meter = {}, Opt worldGravityX = {}, Opt worldGravityY = {},
                           Opt worldLinearDrag = {}, Opt worldAngularDrag = {}, Opt screenGravityX = {},
                           Opt screenGravityY = {}, Opt screenLinearDrag = {}, Opt screenAngularDrag = {});
    ~PhysicsSystem() override;

    // --- Engine hooks ----------------------------------------------------------------------
    void addToEngine(ecs::core::Engine& engine, GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    int getSystemPriority() override { return 9; }
    void nodeAdded(PhysicsNode* node) override;
    void nodeRemoved(PhysicsNode* node) override;

    // --- Listeners of the world space ------------------------------------------------------
    void addInteractionListener(kit::InteractionListener* listener);
    void removeInteractionListener(kit::InteractionListener* listener);

    // --- Bodies, children and joints -------------------------------------------------------
    PhysicsNode* findNodeByTransform(const core::TransformComponent* transform) const;
    PhysicsNode* findNodeByEntity(const ecs::core::Entity* entity) const;
    kit::Body* createBody(PhysicsNode* node, kit::Space* space);
    void createJoint(PhysicsNode* parent, PhysicsNode* child, kit::Space* space);
    void addNodeAsShapesToParent(PhysicsNode* parent, PhysicsNode* child, const Vec2* offset = nullptr,
                                 double rotationOffset = 0);
    void addNodeAsBodyAndCreateJoints(PhysicsNode* node);
    bool nodesOnSameLayer(PhysicsNode* a, PhysicsNode* b) const;
    // True for a node that lends its collider's shapes to its parent's body.
    static bool isShapeChild(const PhysicsNode* node);

    // --- Synchronisation -------------------------------------------------------------------
    void transformChanged(core::TransformComponent* transform);
    void updateTransforms(const std::vector<PhysicsNode*>& nodes);
    void copyValues(const std::vector<PhysicsNode*>& nodes);

    // --- Rays and line of sight (world space) ----------------------------------------------
    // `from` and `to` in game units (kit units with scaleByMeter false); a null filter admits
    // every shape; `inner` lets a shape containing `from` block.
    bool canSee(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter, double radius = 0,
                bool inner = false, bool scaleByMeter = true, bool noSync = false);
    bool _canSee(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter, bool inner = false,
                 bool scaleByMeter = true, bool noSync = false);
    // True when no shape the filter admits comes near the corridor that canSee casts with
    // these arguments: canSee then answers true, whatever its `inner` and `noSync`. One box
    // query in place of three rays; false says nothing, and the rays must be cast.
    bool corridorSurelyClear(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter,
                             double radius = 0, bool scaleByMeter = true);
    // The same asked of a footprint of the world space's shapes (taken with that filter and
    // still holding): a few reads in place of the box query; false says nothing.
    bool corridorSurelyClear(const Vec2& from, const Vec2& to, const kit::ShapeFootprint& footprint,
                             double radius = 0, bool scaleByMeter = true) const;
    // The nearest hit, or null; the caller owns the record.
    runtime::Ref<WrappedRayResult> rayCast(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter,
                                           bool inner = false, bool scaleByMeter = true, bool noSync = false,
                                           double lengthMultiplier = 0);

    // --- Space settings --------------------------------------------------------------------
    void setWorldPhysicsProperties(Opt gravityX = {}, Opt gravityY = {}, Opt linearDrag = {},
                                   Opt angularDrag = {});
    void setScreenPhysicsProperties(Opt gravityX = {}, Opt gravityY = {}, Opt linearDrag = {},
                                    Opt angularDrag = {});

    // --- Area queries (world space, game units) --------------------------------------------
    // Found entities go to the front of `output` (later finds first); `useTopParent` reports
    // each entity's outermost ancestor; `unique` reports each entity once, counting what
    // `output` already held. The caller's box is not changed.
    EntityList& getEntitiesWithinAABB(const kit::AABB& aabb, EntityList& output, bool useTopParent = false,
                                      const kit::InteractionFilter* filter = nullptr, bool unique = true);
    EntityList getEntitiesWithinAABB(const kit::AABB& aabb, bool useTopParent = false,
                                     const kit::InteractionFilter* filter = nullptr, bool unique = true);
    EntityList& getEntitiesWithinCircle(const Vec2& position, double radius, EntityList& output,
                                        bool useTopParent = false, const kit::InteractionFilter* filter = nullptr,
                                        bool unique = true);
    EntityList getEntitiesWithinCircle(const Vec2& position, double radius, bool useTopParent = false,
                                       const kit::InteractionFilter* filter = nullptr, bool unique = true);
    EntityList& getEntitiesWithinShapes(const std::vector<kit::Shape*>& shapes, EntityList& output,
                                        bool useTopParent = false, bool unique = true);

    // --- State -----------------------------------------------------------------------------
    runtime::Ref<kit::Space> worldSpace;   // between addToEngine and removeFromEngine
    runtime::Ref<kit::Space> screenSpace;
    double meter = 100.0;  // kit units per game unit in the world space (scenes pass 128)
    int velocityIterations = 8;
    int positionIterations = 3;
    std::optional<Vec2> worldGravity;  // kit units / s²
    double worldLinearDrag = 4.0;
    double worldAngularDrag = 8.0;
    std::optional<Vec2> screenGravity;
    double screenLinearDrag = 4.0;
    double screenAngularDrag = 8.0;
    double minimumTimeStep = 0.000001;
    std::vector<PhysicsNode*> worldSpaceTransformsToUpdate;
    std::vector<PhysicsNode*> screenSpaceTransformsToUpdate;
    std::vector<PhysicsNode*> screenSpaceRigidBodiesThatNeedCopy;
    std::optional<kit::Ray> reusableRay;  // re-aimed by every cast
    bool temporarilyDisableCopyingFromTransformToRigidBody = false;
    RigidBodyComponent* rigidBody = nullptr;  // the last one transformChanged fetched

private:
    void beginHandler(const kit::InteractionCallback& cb);
    void endHandler(const kit::InteractionCallback& cb);
    // The "physics" setting of a layer ("world", "screen", or empty for none).
    std::string layerPhysics(int layer) const;
    kit::Space* spaceOfLayer(int layer) const;
    static void eraseNode(std::vector<PhysicsNode*>& list, PhysicsNode* node);

    std::vector<runtime::Ref<kit::InteractionListener>> listeners_;
    std::vector<kit::Shape*> shapeScratch_;
    EntityList foundScratch_;
};

// Registers the kit's classes, the rigid body, mover record and collider components, the ray
// result and the physics system. Safe to call again.
void registerPhysicsClasses();

}  // namespace tarnwick::engine::physics
