// The physics kit: the engine's rigid-body vocabulary (spaces, bodies, circle and polygon
// shapes, materials, interaction filters and listeners, joints, ray casts, area queries),
// backed by Box2D. Nothing above this header sees Box2D.
//
// Units. Kit lengths are whatever the caller works in: the physics system uses game units
// times `meter` (128 pixels to the game unit) in the world space and game units in the
// screen space. Box2D's tolerances (linear slop, skin, the per-step translation cap, sleep
// thresholds) are made for sizes near 1, so each `Space` has a length scale (kit units per
// Box2D unit) and converts at its edge: Box2D runs in game units, callers see kit units
// everywhere. Masses are the kit's (density times area in kit units squared), so impulses
// and forces are kit mass times kit length per second (squared). Angles are radians,
// counter-clockwise in the kit's axes; a body's local vector v is R(rotation)·v in the world.
//
// What the kit guarantees on top of Box2D:
// - BEGIN once when two shapes of different bodies start interacting (collision or sensing),
//   END once when they stop, per pair of kit shapes, however many convex pieces a shape was
//   split into. Listeners run at the end of `step`, once the step is over, in the order in
//   which the step found the contacts: the contacts they report are those of the bodies where
//   the step left them. A listener may add and remove bodies, shapes and joints; the ENDs its
//   removals cause are delivered after the step's own events. Nothing may enter or leave a
//   space during the step itself (asserted).
// - Sensing between two bodies of which neither is dynamic (Box2D makes no contact there):
//   a kinematic body's sensor shapes sense static and kinematic shapes. Static shapes never
//   interact with each other.
// - A body's pose written through the kit wakes it. A persistent `force` acts in every step
//   until changed. A ray may hit a shape from inside (`inner`). Polygons of more than 8
//   vertices and concave outlines are split into convex pieces.
// - A body lives outside any space with its whole state (pose, velocities, shapes); it can
//   leave and re-enter spaces, and outlives a destroyed space. The END of the pairs of a body
//   or shape that leaves the simulation between steps is delivered as soon as it has left.
//
// Ownership: a space holds its bodies and constraints; a body holds its shapes. Back-links
// (shape to body, body to space, body to constraints) do not own.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/physics/fwd.h"
#include "geom/Vec2.h"
#include "runtime/Bind.h"

class b2Body;
class b2Fixture;
class b2Joint;

namespace tarnwick::engine::physics::kit {

using geom::Vec2;

class Body;
class Space;
class Constraint;
struct SpaceImpl;

enum class BodyType : std::uint8_t { STATIC, DYNAMIC, KINEMATIC };
enum class CbEvent : std::uint8_t { BEGIN, END };
enum class InteractionType : std::uint8_t { ANY, COLLISION, SENSOR };

// Which shapes interact. Two shapes collide when each one's collision group shares a bit with
// the other's collision mask; they sense each other (when at least one is a sensor) when the
// sensor groups and masks agree the same way. Ray casts and area queries admit a shape when
// the query filter and the shape's filter pass the collision test.
struct InteractionFilter {
    std::int32_t collisionGroup = 1;
    std::int32_t collisionMask = -1;
    std::int32_t sensorGroup = 1;
    std::int32_t sensorMask = -1;

    bool shouldCollide(const InteractionFilter& o) const noexcept {
        return (collisionGroup & o.collisionMask) != 0 && (o.collisionGroup & collisionMask) != 0;
    }
    bool shouldSense(const InteractionFilter& o) const noexcept {
        return (sensorGroup & o.sensorMask) != 0 && (o.sensorGroup & sensorMask) != 0;
    }
    friend bool operator==(const InteractionFilter&, const InteractionFilter&) = default;
};

// Surface and mass settings of a shape. Rolling friction is carried but has no effect.
struct Material {
    double elasticity = 0.0;
    double dynamicFriction = 1.0;
    double staticFriction = 2.0;
    double density = 1.0;
    double rollingFriction = 0.001;
    friend bool operator==(const Material&, const Material&) = default;
};

// An axis-aligned box: (x, y) is the corner of the smallest coordinates.
struct AABB {
    double x = 0, y = 0, width = 0, height = 0;
};

// A ray: it starts at `origin`, runs along `direction` (any non-zero length) and reaches
// `maxDistance` kit units.
struct Ray {
    Vec2 origin;
    Vec2 direction;
    double maxDistance = std::numeric_limits<double>::infinity();
};

class Shape;

// The nearest hit of a ray. `normal` has unit length and faces the ray's origin side;
// `inner` marks a hit on a shape that contains the origin (its exit point).
struct RayResult {
    Vec2 normal;
    double distance = 0;
    bool inner = false;
    runtime::Ref<Shape> shape;
    void dispose() { shape = nullptr; }
};

// --- Shapes ---------------------------------------------------------------------------------

// A circle or a polygon. Its geometry is kept in kit units in the frame of its body (or its
// own frame while it belongs to none). Changing geometry, material, filter or sensor flag of a
// shape in a simulated body takes effect at once.
class Shape : public runtime::Object {
    QUENDREL_CLASS(Shape)
public:
    enum class Type : std::uint8_t { CIRCLE, POLYGON };
    ~Shape() override;

    Type type() const noexcept { return type_; }
    bool isCircle() const noexcept { return type_ == Type::CIRCLE; }
    Body* body() const noexcept { return body_; }

    // The centre of mass in the body's frame; setting it moves the shape there.
    Vec2 localCOM() const;
    void setLocalCOM(const Vec2& p);
    void translate(const Vec2& d);
    // Turns about the frame's origin.
    void rotate(double angle);
    // Scales about the frame's origin. A circle takes |sx·sy|^½ as its radius factor.
    void scale(double sx, double sy);
    double area() const;
    // The box around the shape in its body's frame.
    AABB localBounds() const;

    const Material& material() const noexcept { return material_; }
    void setMaterial(const Material& m);
    const InteractionFilter& filter() const noexcept { return filter_; }
    void setFilter(const InteractionFilter& f);
    bool sensorEnabled() const noexcept { return sensor_; }
    void setSensorEnabled(bool on);

    // A new shape with the same geometry, material, filter, sensor flag and callback types; in
    // no body, with no node.
    virtual runtime::Ref<Shape> copy() const = 0;
    // The point in world kit units when the shape is in a body, in its own frame otherwise.
    bool contains(const Vec2& point) const;

    // User data "node": the physics node the shape belongs to; null for shapes of no entity.
    PhysicsNode* node = nullptr;
    // Callback types: opaque tags carried with the shape and its copies.
    std::vector<runtime::Value> cbTypes;

protected:
    explicit Shape(Type t) : type_(t) {}
    void copyCommonTo(Shape& s) const;
    void geometryChanged();

private:
    friend class Body;
    friend class Space;
    friend struct SpaceImpl;
    Type type_;
    Body* body_ = nullptr;
    Material material_;
    InteractionFilter filter_;
    bool sensor_ = false;
    std::vector<b2Fixture*> fixtures_;  // while the body is simulated
    std::uint32_t queryStamp_ = 0;      // de-duplication of area queries
};

class Circle final : public Shape {
    QUENDREL_CLASS(Circle)
public:
    explicit Circle(double radius, const Vec2& localCentre = {});
    double radius() const noexcept { return radius_; }
    const Vec2& centre() const noexcept { return centre_; }
    runtime::Ref<Shape> copy() const override;

private:
    friend class Shape;
    double radius_;
    Vec2 centre_;
};

class Polygon final : public Shape {
    QUENDREL_CLASS(Polygon)
public:
    // The outline through the points in order (either winding; concave outlines allowed).
    explicit Polygon(std::vector<Vec2> outline);
    // A width by height rectangle centred on the origin.
    static runtime::Ref<Polygon> box(double width, double height);
    const std::vector<Vec2>& outline() const noexcept { return outline_; }
    // The convex pieces (each at most 8 vertices, counter-clockwise) the outline splits
    // into; empty for a degenerate outline.
    const std::vector<std::vector<Vec2>>& convexPieces() const;
    runtime::Ref<Shape> copy() const override;

private:
    friend class Shape;
    std::vector<Vec2> outline_;
    mutable std::vector<std::vector<Vec2>> pieces_;
    mutable bool piecesValid_ = false;
};

// --- Bodies ---------------------------------------------------------------------------------

class Body : public runtime::Object {
    QUENDREL_CLASS(Body)
public:
    explicit Body(BodyType type = BodyType::DYNAMIC, const Vec2& position = {});
    ~Body() override;

    BodyType type() const noexcept { return type_; }
    bool isDynamic() const noexcept { return type_ == BodyType::DYNAMIC; }
    bool isStatic() const noexcept { return type_ == BodyType::STATIC; }
    bool isKinematic() const noexcept { return type_ == BodyType::KINEMATIC; }

    // Pose and motion in kit units; writing the pose or a velocity wakes the body.
    Vec2 position() const;
    void setPosition(const Vec2& p);
    double rotation() const;
    void setRotation(double angle);
    Vec2 velocity() const;
    void setVelocity(const Vec2& v);
    double angularVel() const;
    void setAngularVel(double w);
    // The persistent force at the centre of mass, applied in every step until changed.
    const Vec2& force() const noexcept { return force_; }
    void setForce(const Vec2& f);
    // At the centre of mass; wakes the body.
    void applyImpulse(const Vec2& impulse);
    void applyAngularImpulse(double impulse);
    // Changes the angular velocity by `dw` (an angular impulse per unit of inertia), whatever
    // the body weighs; wakes it. Nothing for a body that is not dynamic.
    void kickAngular(double dw);
    Vec2 localVectorToWorld(const Vec2& v) const;
    Vec2 localPointToWorld(const Vec2& p) const;
    Vec2 worldPointToLocal(const Vec2& p) const;

    // Σ density × area of the shapes (kit units); 0 without shapes.
    double mass() const;
    // The moment of inertia about the body's origin (kit units), each shape taken as a disc of
    // its own area and mass at its centre of mass (exact for circles); 0 without shapes.
    double inertia() const;
    void scaleShapes(double sx, double sy);
    bool isBullet() const noexcept { return bullet_; }
    void setBullet(bool on);
    bool allowRotation() const noexcept { return allowRotation_; }
    void setAllowRotation(bool on);
    // True when the body rests in a space and is not simulated; false outside a space.
    bool isSleeping() const;
    // The body's own velocity drag per second (Box2D damping) in place of its space's, for a
    // body that must coast where the world's drag would stop it at once (a swinging gate).
    void setOwnDrag(double linear, double angular);

    const std::vector<runtime::Ref<Shape>>& shapes() const noexcept { return shapes_; }
    // A shape in another body leaves it first.
    void addShape(Shape* shape);
    void removeShape(Shape* shape);
    // The constraints in a space that join this body.
    const std::vector<Constraint*>& constraints() const noexcept { return constraints_; }

    Space* space() const noexcept { return space_; }
    // Moves the body into the space (out of its previous one); null only removes it.
    void setSpace(Space* space);

private:
    friend class Shape;
    friend class Space;
    friend struct SpaceImpl;
    friend class Constraint;
    friend class DistanceJoint;
    void capture();       // copies the simulated state into the body's own fields
    void createNative();  // the Box2D body and fixtures in the space's world
    void destroyNative();
    void createFixtures(Shape& s);
    void destroyFixtures(Shape& s);
    void updateMass();

    BodyType type_;
    Vec2 position_;
    double rotation_ = 0;
    Vec2 velocity_;
    double angularVel_ = 0;
    Vec2 force_;
    bool bullet_ = false;
    bool allowRotation_ = true;
    std::optional<std::pair<double, double>> ownDrag_;  // linear, angular
    std::vector<runtime::Ref<Shape>> shapes_;
    std::vector<Constraint*> constraints_;
    Space* space_ = nullptr;
    b2Body* native_ = nullptr;  // while in a space
};

// --- Constraints ----------------------------------------------------------------------------

// A joint between two bodies. It lives in a space; it acts while it is active and both
// bodies are in that space, and waits otherwise (so bodies and joint may arrive in any
// order). Its Box2D joint exists only while it acts.
class Constraint : public runtime::Object {
    QUENDREL_CLASS(Constraint)
public:
    ~Constraint() override;
    Body* body1() const noexcept { return body1_.get(); }
    Body* body2() const noexcept { return body2_.get(); }
    const Vec2& anchor1() const noexcept { return anchor1_; }
    const Vec2& anchor2() const noexcept { return anchor2_; }
    Space* space() const noexcept { return space_; }
    void setSpace(Space* space);
    // Switched on by default; switching to the flag it has does nothing.
    bool active() const noexcept { return active_; }
    void setActive(bool on);
    // True while Box2D simulates the joint.
    bool simulated() const noexcept { return native_ != nullptr; }

protected:
    Constraint(Body* b1, Body* b2, const Vec2& a1, const Vec2& a2);
    virtual b2Joint* createNative(SpaceImpl& space, b2Body* a, b2Body* b) = 0;
    // Work of the kit's own before each step of the space, while simulated.
    virtual void beforeStep(SpaceImpl&) {}
    // Builds the Box2D joint anew after a setting it is made with changed.
    void rebuild();

    runtime::Ref<Body> body1_, body2_;
    Vec2 anchor1_, anchor2_;  // in each body's frame, kit units

private:
    friend class Body;
    friend class Space;
    void activate();
    void deactivate();
    Space* space_ = nullptr;
    b2Joint* native_ = nullptr;
    bool active_ = true;
};

// Holds body2 at body1's anchor1 by its anchor2, with body2's rotation equal to body1's
// plus `phase`.
class WeldJoint final : public Constraint {
    QUENDREL_CLASS(WeldJoint)
public:
    WeldJoint(Body* b1, Body* b2, const Vec2& anchor1, const Vec2& anchor2, double phase = 0);
    double phase() const noexcept { return phase_; }

private:
    b2Joint* createNative(SpaceImpl& space, b2Body* a, b2Body* b) override;
    double phase_;
};

// Pins body2's anchor2 to body1's anchor1; both turn freely.
class PivotJoint final : public Constraint {
    QUENDREL_CLASS(PivotJoint)
public:
    PivotJoint(Body* b1, Body* b2, const Vec2& anchor1, const Vec2& anchor2);

private:
    b2Joint* createNative(SpaceImpl& space, b2Body* a, b2Body* b) override;
};

// Keeps the distance between body1's anchor1 and body2's anchor2 within [jointMin,
// jointMax]. Stiff (the default), Box2D's distance joint holds it. Soft, it is a damped
// spring of `frequency` (Hz) and `damping` (the damping ratio) pulling toward the window,
// whose force the kit computes and applies before each step, capped at `maxForce`: Box2D's
// distance joint has no force cap. `maxForce` is per unit of the joint's effective mass (kit
// length per second squared), so one value gives the same feel whatever the bodies weigh.
class DistanceJoint final : public Constraint {
    QUENDREL_CLASS(DistanceJoint)
public:
    DistanceJoint(Body* b1, Body* b2, const Vec2& anchor1, const Vec2& anchor2, double jointMin, double jointMax);
    double jointMin() const noexcept { return min_; }
    double jointMax() const noexcept { return max_; }
    bool stiff() const noexcept { return stiff_; }
    void setStiff(bool on);
    double frequency() const noexcept { return frequency_; }
    void setFrequency(double hz) { frequency_ = hz; }
    double damping() const noexcept { return damping_; }
    void setDamping(double ratio) { damping_ = ratio; }
    double maxForce() const noexcept { return maxForce_; }
    void setMaxForce(double f) { maxForce_ = f; }

private:
    b2Joint* createNative(SpaceImpl& space, b2Body* a, b2Body* b) override;
    void beforeStep(SpaceImpl& space) override;
    double min_, max_;
    bool stiff_ = true;
    double frequency_ = 10, damping_ = 1;
    double maxForce_ = std::numeric_limits<double>::infinity();
};

// Keeps body2's rotation minus body1's (times `ratio`) within [jointMin, jointMax]. Box2D
// has no joint that limits the angle alone, so the kit's never acts: it holds the window for
// whoever reads it and no Box2D joint.
class AngleJoint final : public Constraint {
    QUENDREL_CLASS(AngleJoint)
public:
    AngleJoint(Body* b1, Body* b2, double jointMin, double jointMax, double ratio = 1);
    double jointMin() const noexcept { return min_; }
    double jointMax() const noexcept { return max_; }
    double ratio() const noexcept { return ratio_; }

private:
    b2Joint* createNative(SpaceImpl&, b2Body*, b2Body*) override { return nullptr; }
    double min_, max_, ratio_;
};

// --- Listeners ------------------------------------------------------------------------------

struct InteractionCallback {
    Shape* int1 = nullptr;
    Shape* int2 = nullptr;
};

// Called with both interacting shapes (every interaction type, any shape on either side).
class InteractionListener : public runtime::Object {
    QUENDREL_CLASS(InteractionListener)
public:
    using Handler = std::function<void(const InteractionCallback&)>;
    InteractionListener(CbEvent event, InteractionType type, Handler handler)
        : event(event), interactionType(type), handler(std::move(handler)) {}
    const CbEvent event;
    const InteractionType interactionType;
    Handler handler;
};

// --- Spaces ---------------------------------------------------------------------------------

struct SpaceImpl;

// Where the shapes a filter admitted lay when it was taken (Space::footprint): a grid over
// their bounds, each cell marked that the bounds of one of them overlap. It answers many
// anyShapeNear questions against a space that has not changed since, each in a few reads.
class ShapeFootprint {
public:
    // True only when anyShapeNear(box, filter) would answer false, in the space as it was
    // taken; false says nothing, and the space must be asked.
    bool surelyNoneNear(const AABB& box) const;

private:
    friend class Space;
    int cellIndex(double coordinate, double origin, int cells) const;
    double inv_ = 1;  // the space's Box2D units per kit unit
    double originX_ = 0, originY_ = 0, cell_ = 1;  // in Box2D units
    int width_ = 0, height_ = 0;  // in cells; none: no shape admitted
    bool unknown_ = false;        // a shape without finite bounds: every answer is false
    // Marked cells summed from the grid's corner: (width_ + 1) × (height_ + 1), row by row.
    std::vector<int> sums_;
};

class Space : public runtime::Object {
    QUENDREL_CLASS(Space)
public:
    // `lengthScale`: kit units per Box2D unit (the physics system passes its meter for the
    // world and 1 for the screen).
    explicit Space(const Vec2& gravity = {}, double lengthScale = 1.0);
    // The bodies leave (keeping their state) and the constraints go.
    ~Space() override;

    double lengthScale() const noexcept;
    Vec2 gravity() const;
    void setGravity(const Vec2& g);
    // Velocity drag per second of every body in the space (Box2D damping).
    double worldLinearDrag() const noexcept;
    void setWorldLinearDrag(double d);
    double worldAngularDrag() const noexcept;
    void setWorldAngularDrag(double d);

    // Advances by dt seconds, then, with the step over, delivers its BEGIN and END events to
    // the listeners.
    void step(double dt, int velocityIterations = 8, int positionIterations = 3);
    bool stepping() const noexcept;

    // Listeners in order of addition.
    void addListener(InteractionListener* l);
    void removeListener(InteractionListener* l);
    void clearListeners();
    const std::vector<runtime::Ref<InteractionListener>>& listeners() const noexcept;

    const std::vector<runtime::Ref<Body>>& bodies() const noexcept;
    // The space's static world body, at the origin without shapes, for joints to the world;
    // made and put into the space on first use (again after `clear`).
    Body* world();
    // Every body leaves and every constraint goes.
    void clear();

    // The nearest hit of the shapes the filter admits (null: every shape) within the ray's
    // reach. With `inner`, a shape containing the origin is hit where the ray leaves it.
    std::optional<RayResult> rayCast(const Ray& ray, bool inner = false,
                                     const InteractionFilter* filter = nullptr);
    // The same without bringing the broadphase up to date first. Box2D's broadphase follows
    // every pose write at once, so the two agree.
    std::optional<RayResult> rayCastNoSync(const Ray& ray, bool inner = false,
                                           const InteractionFilter* filter = nullptr);
    void syncBroadphase() {}

    // Shapes whose exact outline overlaps the circle or the box (touching counts), each once,
    // appended to `out`.
    void shapesInCircle(const Vec2& centre, double radius, const InteractionFilter* filter,
                        std::vector<Shape*>& out);
    void shapesInAABB(const AABB& box, const InteractionFilter* filter, std::vector<Shape*>& out);
    // Whether a shape the filter admits has bounds, at its body's present pose, that overlap
    // the box grown a little beyond float rounding. False means no ray within the box, inner
    // or not, meets an admitted shape; true says nothing more than that some shape is near.
    bool anyShapeNear(const AABB& box, const InteractionFilter* filter);
    // The footprint of the shapes the filter admits at their bodies' present poses, in cells of
    // about `cellSize` (kit units; coarser where the shapes spread over more than 1024 cells).
    // It holds while no shape comes, goes, moves or changes its filter.
    ShapeFootprint footprint(const InteractionFilter* filter, double cellSize);

private:
    friend class Body;
    friend class Shape;
    friend class Constraint;
    friend struct SpaceImpl;
    SpaceImpl* impl_;
};

void registerKitClasses();

}  // namespace tarnwick::engine::physics::kit
