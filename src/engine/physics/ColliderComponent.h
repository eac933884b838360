// The collision outline of an entity and what touches it: kit shapes in game units relative
// to the entity's origin (belonging to no body: the rigid body copies them onto its body),
// the collision categories it belongs to, collides with and senses, and
// `collidingWithEntities`, kept by the physics system's contact listeners.
//
// Filters: `collisionGroup` is both the collision and the sensor group of every body shape;
// the entries of `collidesWith` OR-ed give the collision mask, those of `senses` the sensor
// mask. Two entities collide when each lists a category of the other in `collidesWith`.
//
// Shape frame: the kit's axes, so polygon points from data have their y negated; an offset o
// places every shape's centre of mass at −o.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ecs/Component.h"
#include "ecs/fwd.h"
#include "engine/core/ComponentViews.h"
#include "engine/physics/kit/Kit.h"

namespace tarnwick::engine::physics {

class ColliderComponent : public Component, public core::ColliderView {
    QUENDREL_CLASS(ColliderComponent)
public:
    using Vec2 = geom::Vec2;
    using ShapeList = std::vector<runtime::Ref<kit::Shape>>;

    ColliderComponent() = default;

    int collisionGroup = 0;
    std::vector<int> collidesWith;
    std::vector<int> senses;
    // One entry per touching shape pair (repeats allowed), symmetric between partners;
    // appended at the end, removed first-equal-first. The engine owns the entities.
    std::vector<ecs::core::Entity*> collidingWithEntities;
    std::vector<runtime::Value> cbTypes;
    ShapeList shapes;
    double _radius = 0.0;  // the largest circle radius or box half-extent added
    std::optional<Vec2> _offset;
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool flipX = false;
    bool flipY = false;
    bool flipXY = false;

    void reuse() override {}
    std::string toString() const override;
    Bounds colliderBounds() const override { return {minX, maxX, minY, maxY}; }

    virtual double get_radius();
    virtual double get_width();
    virtual double get_height();
    virtual std::optional<Vec2> get_offset();
    // A value with x and y (missing ones 0), or null to clear the offset.
    virtual runtime::Value set_offset(const runtime::Value& value);
    void setOffset(const std::optional<Vec2>& offset);
    virtual void offsetFromValues(double x, double y);
    virtual double set_offsetX(double x);
    virtual double set_offsetY(double y);
    // A list of points (one polygon) or a list of such lists (one polygon each).
    virtual runtime::Value set_vertices(const runtime::Value& value);
    virtual void addCircle(double radius);
    virtual void addBox(double width, double height);
    // What the points of `addPolygon` are: plain points in data axes (the vertex negates y),
    // or kit vectors, which become the vertices as they are. The bounds take (x, -y) of both.
    enum class Points { Plain, Kit };
    virtual void addPolygon(const std::vector<Vec2>& points, Points kind = Points::Plain);
    // Kit vertices, taken as they are.
    virtual void addPolygonFromVec2List(const std::vector<Vec2>& vertices);
    virtual void addShape(kit::Shape* shape);
    // The nearest listed entity (by its transform's world position) within maxDistance that
    // passes the predicate; null when none does.
    virtual ecs::core::Entity* getNearestEntityCollidingWith(
        const Vec2& position, double maxDistance = 100000.0,
        const std::function<bool(ecs::core::Entity*)>& predicate = {});
    // Whether a shape of the collider contains the point (in the collider's frame).
    virtual bool contains(const Vec2& point);
    // The group, categories, offset and mirror flags, and copies of the shapes (already offset
    // and mirrored). The callback types, the radius and the bounds are not carried: the clone
    // reports radius 0 and empty bounds whatever its shapes. It is enabled and touches nothing.
    // The category arrays are equal copies; since they are plain values that nothing changes
    // in place (a read by name gives a copy, a write replaces them), a shared array could not
    // be told from them.
    virtual runtime::Ref<ColliderComponent> clone();

    // Definition values of `radius`, `width` and `height`, used once by construction.
    runtime::Value _definitionRadius, _definitionWidth, _definitionHeight;

protected:
    void constructed() override;

private:
    void place(kit::Shape& s) const;
    void widen(double x, double y);
};

}  // namespace tarnwick::engine::physics
