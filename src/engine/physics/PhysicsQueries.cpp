// Ray casts, line of sight and area queries, all in the world space.
#include <algorithm>
#include <cmath>

#include "ecs/core/Entity.h"
#include "engine/physics/PhysicsSystem.h"
#include "runtime/GeomValues.h"

namespace tarnwick::engine::physics {

using geom::Vec2;
using runtime::Ref;
using runtime::Value;

namespace {
// Guards the queries that need the ray: both members are set in addToEngine and dropped in
// removeFromEngine, so a query made outside that span raises a null reference instead of
// dereferencing nothing.
void requireWorld(const PhysicsSystem& s) {
    if (!s.worldSpace || !s.reusableRay) runtime::raise(Value(runtime::kNullObjectReference));
}
}  // namespace

// --- Rays -------------------------------------------------------------------------------------

Ref<WrappedRayResult> PhysicsSystem::rayCast(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter,
                                             bool inner, bool scaleByMeter, bool noSync, double lengthMultiplier) {
    // Casts the shared ray from `from` towards `to` and wraps the first hit; null means that
    // nothing was hit or that the points coincide. Points come in game units and are multiplied by
    // the meter only when scaleByMeter is set; without it they must already be in kit units.
    requireWorld(*this);
    // Equal points give no direction to cast along, so they count as no hit.
    if (from == to) return nullptr;
    const double scale = scaleByMeter ? meter : 1.0;
    double length = std::sqrt(Vec2::dsq(from, to)) * scale;
    // Zero or a negative multiplier leaves the ray ending at `to`; a larger one lets it reach
    // past. With a meter of 10, (0,0) to (3,4) gives 5 * 10 = 50, and a multiplier of 2 makes it
    // 100.
    if (lengthMultiplier > 0) length *= lengthMultiplier;
    // The one ray serves every cast, so origin, direction and maxDistance must all be written each
    // time, or a value from the previous cast would leak into this one.
    kit::Ray& ray = *reusableRay;
    ray.origin.setxy(from.x * scale, from.y * scale);
    ray.direction.setxy((to.x - from.x) * scale, (to.y - from.y) * scale);
    ray.maxDistance = length;
    std::optional<kit::RayResult> hit =
        noSync ? worldSpace->rayCastNoSync(ray, inner, filter) : worldSpace->rayCast(ray, inner, filter);
    if (!hit) return nullptr;
    return runtime::make<WrappedRayResult>(std::move(*hit), meter);
}

bool PhysicsSystem::_canSee(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter, bool inner,
                            bool scaleByMeter, bool noSync) {
    // The multiplier 0 stops the ray at `to`, so shapes behind the target do not block the view.
    // Coinciding points yield no hit and therefore count as visible.
    Ref<WrappedRayResult> hit = rayCast(from, to, filter, inner, scaleByMeter, noSync, 0);
    if (!hit) return true;
    // Only the fact of the hit matters here, so the result is disposed of at once.
    hit->dispose();
    return false;
}

bool PhysicsSystem::canSee(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter, double radius,
                           bool inner, bool scaleByMeter, bool noSync) {
    // Written as a negation so that NaN, like zero and negative radii, falls back to the single
    // centre ray.
    if (!(radius > 0)) return _canSee(from, to, filter, inner, scaleByMeter, noSync);
    // Must come before the division by d.length() below, which would be zero for equal points.
    if (from == to) return true;
    const Vec2 d = to - from;
    // The perpendicular (-d.y, d.x) is as long as d, so the factor brings it to exactly `radius`.
    // From (0,0) to (10,0) with radius 2 it is (0,10) * 0.2 = (0,2), and the rays run at y = -2, 0
    // and 2. It stays in the caller's units; rayCast scales it with the points.
    const Vec2 offset = Vec2(-d.y, d.x) * (radius / d.length());
    // All three rays must be free; the first blocked one ends the test and spares the remaining
    // casts.
    return _canSee(from - offset, to - offset, filter, inner, scaleByMeter, noSync) &&
           _canSee(from, to, filter, inner, scaleByMeter, noSync) &&
           _canSee(from + offset, to + offset, filter, inner, scaleByMeter, noSync);
}

namespace {
// The box in kit units that holds canSee's three rays: the side rays are moved by a
// perpendicular of length `radius`, each axis by no more.
kit::AABB corridorBox(const Vec2& from, const Vec2& to, double radius, double scale) {
    // Mirrors canSee, where a radius that is not positive means the centre ray alone.
    const double r = radius > 0 ? radius : 0;
    // With (0,0) to (10,0), radius 2 and scale 10, x runs from -2 to 12 and y from -2 to 2, which
    // gives the box {-20, -20, 140, 40}.
    const double x0 = std::min(from.x, to.x) - r, x1 = std::max(from.x, to.x) + r;
    const double y0 = std::min(from.y, to.y) - r, y1 = std::max(from.y, to.y) + r;
    return {x0 * scale, y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale};
}
}  // namespace

// A cheap test to make before canSee with the same arguments. Only true is conclusive: false may
// come from a shape that lies inside the box but misses all three rays, so the rays must then be
// cast.
bool PhysicsSystem::corridorSurelyClear(const Vec2& from, const Vec2& to, const kit::InteractionFilter* filter,
                                        double radius, bool scaleByMeter) {
    requireWorld(*this);
    return !worldSpace->anyShapeNear(corridorBox(from, to, radius, scaleByMeter ? meter : 1.0), filter);
}

// The same test against a footprint instead of the space. It needs no world space and so makes no
// requireWorld check; the footprint has to be in kit units, as the box is.
bool PhysicsSystem::corridorSurelyClear(const Vec2& from, const Vec2& to, const kit::ShapeFootprint& footprint,
                                        double radius, bool scaleByMeter) const {
    return footprint.surelyNoneNear(corridorBox(from, to, radius, scaleByMeter ? meter : 1.0));
}

// --- Area queries -------------------------------------------------------------------------

PhysicsSystem::EntityList& PhysicsSystem::getEntitiesWithinShapes(const std::vector<kit::Shape*>& shapes,
                                                                  EntityList& output, bool useTopParent, bool unique) {
    // New finds go to the front, later finds first: collected in order, then put in front
    // reversed in one move.
    foundScratch_.clear();
    // Turns shapes into entities through the node each shape carries. Shapes whose node was
    // cleared, as happens when an entity is removed, are passed over.
    for (kit::Shape* s : shapes) {
        PhysicsNode* node = s->node;
        ecs::core::Entity* e = node ? node->entity : nullptr;
        if (!e) continue;
        // Climbs to the root of the hierarchy, so hits on different children of one parent become
        // the same entity.
        if (useTopParent)
            while (e->parent()) e = e->parent();
        // Checks this call's finds as well as what the caller's list already held. Without
        // `unique`, an entity appears once for each of its shapes found.
        if (unique && (std::find(foundScratch_.begin(), foundScratch_.end(), e) != foundScratch_.end() ||
                       std::find(output.begin(), output.end(), e) != output.end()))
            continue;
        foundScratch_.push_back(e);
    }
    // With A already in the list and B then C found, the scratch list is B, C and the output
    // becomes C, B, A.
    output.insert(output.begin(), foundScratch_.rbegin(), foundScratch_.rend());
    foundScratch_.clear();
    return output;
}

// Adds to `output` without clearing it. Position and radius are always in game units here; there
// is no switch such as the ray casts' scaleByMeter.
PhysicsSystem::EntityList& PhysicsSystem::getEntitiesWithinCircle(const Vec2& position, double radius,
                                                                  EntityList& output, bool useTopParent,
                                                                  const kit::InteractionFilter* filter, bool unique) {
    if (!worldSpace) runtime::raise(Value(runtime::kNullObjectReference));
    shapeScratch_.clear();
    worldSpace->shapesInCircle(position * meter, radius * meter, filter, shapeScratch_);
    getEntitiesWithinShapes(shapeScratch_, output, useTopParent, unique);
    // Emptied again so that the member keeps no shape pointers between queries.
    shapeScratch_.clear();
    return output;
}

PhysicsSystem::EntityList PhysicsSystem::getEntitiesWithinCircle(const Vec2& position, double radius,
                                                                 bool useTopParent,
                                                                 const kit::InteractionFilter* filter, bool unique) {
    // Starts from an empty list, so `unique` compares only the finds of this query.
    EntityList out;
    getEntitiesWithinCircle(position, radius, out, useTopParent, filter, unique);
    return out;
}

PhysicsSystem::EntityList& PhysicsSystem::getEntitiesWithinAABB(const kit::AABB& aabb, EntityList& output,
                                                                bool useTopParent,
                                                                const kit::InteractionFilter* filter, bool unique) {
    // A box without area finds nothing, and returns before the world check, so it does not raise
    // even when there is no world space.
    if (aabb.width == 0 || aabb.height == 0) return output;
    if (!worldSpace) runtime::raise(Value(runtime::kNullObjectReference));
    // Converted into a copy: the caller's box stays in game units.
    const kit::AABB box{aabb.x * meter, aabb.y * meter, aabb.width * meter, aabb.height * meter};
    shapeScratch_.clear();
    worldSpace->shapesInAABB(box, filter, shapeScratch_);
    getEntitiesWithinShapes(shapeScratch_, output, useTopParent, unique);
    shapeScratch_.clear();
    return output;
}

PhysicsSystem::EntityList PhysicsSystem::getEntitiesWithinAABB(const kit::AABB& aabb, bool useTopParent,
                                                               const kit::InteractionFilter* filter, bool unique) {
    EntityList out;
    getEntitiesWithinAABB(aabb, out, useTopParent, filter, unique);
    return out;
}

// --- By-name members ----------------------------------------------------------------------

namespace {

// A filter from a value with the four filter fields (missing ones keep the kit's defaults);
// null admits every shape.
std::optional<kit::InteractionFilter> filterOf(const Value& v) {
    if (!v.isObject()) return std::nullopt;
    kit::InteractionFilter f;
    // A field that fails to read or is not a number leaves the default in place, so a value
    // holding only collisionMask changes just that one field.
    auto read = [&v](const char* name, std::int32_t& into) {
        try {
            const Value x = runtime::getField(v, name);
            if (x.isNumber()) into = runtime::fromValue<int>(x);
        } catch (const runtime::Failure&) {
        }
    };
    read("collisionGroup", f.collisionGroup);
    read("collisionMask", f.collisionMask);
    read("sensorGroup", f.sensorGroup);
    read("sensorMask", f.sensorMask);
    return f;
}

Value entitiesValue(const PhysicsSystem::EntityList& list) {
    auto a = runtime::newArray();
    for (ecs::core::Entity* e : list) a->push(Value(e));
    return Value(a);
}

// Lets callers by name leave a flag null and get the default given by the registration.
bool flag(runtime::Args a, std::size_t i, bool otherwise) {
    const Value& v = runtime::argAt(a, i);
    return v.isNull() ? otherwise : runtime::fromValue<bool>(v);
}

}  // namespace

void registerPhysicsQueryMembers(runtime::ClassBuilder<PhysicsSystem>& b) {
    using runtime::argAt;
    using runtime::Args;
    using T = PhysicsSystem;
    // Points are mandatory, unlike the filter and the flags: a null one raises a null reference.
    auto vec = [](Args a, std::size_t i) {
        if (argAt(a, i).isNull()) runtime::raise(Value(runtime::kNullObjectReference));
        return runtime::fromValue<Vec2>(argAt(a, i));
    };
    // Arguments by position: from, to, filter, inner, scaleByMeter (true unless given), noSync,
    // length multiplier. The filter is a local that outlives the call, so passing its address is
    // sound.
    b.methodRaw("rayCast", [vec](T& s, Args a) {
        const auto f = filterOf(argAt(a, 2));
        const Value& lm = argAt(a, 6);
        return Value(s.rayCast(vec(a, 0), vec(a, 1), f ? &*f : nullptr, flag(a, 3, false), flag(a, 4, true),
                               flag(a, 5, false), lm.isNumber() ? lm.asNumber() : 0.0));
    });
    b.methodRaw("_canSee", [vec](T& s, Args a) {
        const auto f = filterOf(argAt(a, 2));
        return Value(s._canSee(vec(a, 0), vec(a, 1), f ? &*f : nullptr, flag(a, 3, false), flag(a, 4, true),
                               flag(a, 5, false)));
    });
    // The radius sits at position 3, which moves the flags one place on from those of _canSee.
    b.methodRaw("canSee", [vec](T& s, Args a) {
        const auto f = filterOf(argAt(a, 2));
        const Value& r = argAt(a, 3);
        return Value(s.canSee(vec(a, 0), vec(a, 1), f ? &*f : nullptr, r.isNumber() ? r.asNumber() : 0.0,
                              flag(a, 4, false), flag(a, 5, true), flag(a, 6, false)));
    });
    // Position 2, where the C++ overload takes its output list, is not read; the finds come back
    // in a new array.
    b.methodRaw("getEntitiesWithinCircle", [vec](T& s, Args a) {
        const auto f = filterOf(argAt(a, 4));
        return entitiesValue(s.getEntitiesWithinCircle(vec(a, 0), runtime::fromValue<double>(argAt(a, 1)),
                                                       flag(a, 3, false), f ? &*f : nullptr, flag(a, 5, true)));
    });
    b.methodRaw("getEntitiesWithinAABB", [](T& s, Args a) {
        const Value& box = argAt(a, 0);
        if (!box.isObject()) runtime::raise(Value(runtime::kNullObjectReference));
        // Unlike filterOf, nothing is caught here: a failure to read one of the box's four fields
        // reaches the caller.
        auto num = [&box](const char* n) { return runtime::fromValue<double>(runtime::getField(box, n)); };
        const auto f = filterOf(argAt(a, 3));
        return entitiesValue(s.getEntitiesWithinAABB({num("x"), num("y"), num("width"), num("height")},
                                                     flag(a, 2, false), f ? &*f : nullptr, flag(a, 4, true)));
    });
}

}  // namespace tarnwick::engine::physics
