// The target points of the fog-of-war area renderer: the shared deduplicated list and each
// observer's lists, culled to its view, sorted by direction and thinned.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/game/Package.h"
#include "runtime/Content.h"
#include "runtime/GeomValues.h"
#include "util/CompareSlope.h"

namespace tarnwick::engine::game {

using geom::Vec2;
using runtime::Value;

namespace {
constexpr double kThinning = 0.05;  // default points closer than this to the last kept one go
}  // namespace

// The zero vector is answered here because std::atan2 would give π, not 0, for (−0.0, 0.0).
double angleOf(const Vec2& v) { return v.x == 0 && v.y == 0 ? 0.0 : std::atan2(v.y, v.x); }

// Moves the angle into (−π, π] one whole turn at a time: 3π/2 becomes −π/2, and −π itself becomes
// π. The angle must be finite for the loops to end.
double wrappedAngle(double a) {
    while (a <= -std::numbers::pi) a += 2 * std::numbers::pi;
    while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
    return a;
}

QUENDREL_DEFINE_CLASS(RaySourceComponent, &Component::staticClass(), [](runtime::ClassBuilder<RaySourceComponent>& b) {
    b.constructor(componentConstructor<RaySourceComponent>());
})

// "targets" (a list of {x, y}, a missing coordinate reading 0) appends one offset per
// element in order; read by name it is the offsets.
QUENDREL_DEFINE_CLASS(RayTargetComponent, &Component::staticClass(), [](runtime::ClassBuilder<RayTargetComponent>& b) {
    QUENDREL_FIELD(b, leaveOnlyIfDuplicate);
    auto offsets = [](RayTargetComponent& c) {
        std::vector<Value> out;
        for (const Vec2& v : c.targetVecs) out.push_back(runtime::toValue(v));
        return Value(runtime::newArray(std::move(out)));
    };
    b.field("targetVecs", offsets);
    b.field("targets", offsets, [](RayTargetComponent& c, const Value& targets) {
        for (int i = 0; i < runtime::content::length(targets); ++i) {
            const Value t = runtime::content::at(targets, i);
            auto coordinate = [&t](const char* key) {
                const Value v = runtime::content::get(t, key);
                return v.isNumber() ? v.asNumber() : 0.0;
            };
            c.targetVecs.emplace_back(coordinate("x"), coordinate("y"));
        }
    });
    b.constructor(componentConstructor<RayTargetComponent>());
})

RayTargetPoint::RayTargetPoint(const Vec2& point, bool defaultPoint)
    : defaultPoint(defaultPoint), point(point), originalAngle(angleOf(point)) {}

QUENDREL_DEFINE_NODE(FOWRayTargetNode, rayTarget, transform)
QUENDREL_DEFINE_NODE(FOWNode, fov, transform, raySource)

// --- The shared lists ---------------------------------------------------------------------

bool FogOfWarAreaVisibilitySystem::coincide(const Vec2& a, const Vec2& b) {
    // The tolerance is a square with its edges included, and it does not chain: of corners at x =
    // 0, 1 and 2, the middle one matches both others, but 0 does not match 2. The result therefore
    // depends on the order of arrival.
    return std::abs(a.x - b.x) <= 1.0 && std::abs(a.y - b.y) <= 1.0;
}

// Erases at most one match, the earliest. Later points move down an index, and observers pair
// their own points with the deduplicated ones by index.
bool FogOfWarAreaVisibilitySystem::removeTargePointIfDuplicate(const Vec2& point) {
    const auto it = std::find_if(dedupedRayTargetPoints.begin(), dedupedRayTargetPoints.end(),
                                 [&point](const Vec2& q) { return coincide(point, q); });
    if (it == dedupedRayTargetPoints.end()) return false;
    dedupedRayTargetPoints.erase(it);
    return true;
}

// Searches allRayTargetPoints, which also keeps corners that have cancelled out: when two boxes
// have lost a shared corner at (10, 10), a leaveOnlyIfDuplicate target there brings it back. A
// match still in the deduplicated list is replaced, not doubled.
bool FogOfWarAreaVisibilitySystem::addTargetPointIfDuplicate(const Vec2& point) {
    if (std::none_of(allRayTargetPoints.begin(), allRayTargetPoints.end(),
                     [&point](const Vec2& q) { return coincide(point, q); }))
        return false;
    removeTargePointIfDuplicate(point);
    dedupedRayTargetPoints.push_back(point);
    return true;
}

// Coinciding corners (two touching boxes) cancel out: neither is cast to.
void FogOfWarAreaVisibilitySystem::rayTargetNodeAdded(ecs::core::Node* n) {
    auto* target = static_cast<FOWRayTargetNode*>(n);
    const Vec2 at = target->transform->get_position();
    for (const Vec2& offset : target->rayTarget->targetVecs) {
        const Vec2 point = offset + at;
        if (target->rayTarget->leaveOnlyIfDuplicate) {
            addTargetPointIfDuplicate(point);
        } else if (!removeTargePointIfDuplicate(point)) {
            dedupedRayTargetPoints.push_back(point);
        }
        // Recorded after the test, since otherwise each leaveOnlyIfDuplicate point would match
        // itself and be kept.
        allRayTargetPoints.push_back(point);
    }
    dedupedRayTargetPointsArray = dedupedRayTargetPoints;
}

// --- An observer's lists ------------------------------------------------------------------

void FogOfWarAreaVisibilitySystem::addDefaultRayTargetPoints(FieldOfViewComponent& fov, double halfAngle,
                                                            int count, double offset, double radius) {
    // Spreads count + 1 points evenly over the arc, both ends included, with angle 0 along +y. A
    // halfAngle of 0.9 with count 9 and offset 0 gives −0.9 to 0.9 in steps of 0.2. The offset is
    // subtracted, so −π centres the arc behind the eye. The count divides, so it must be above
    // zero.
    const double span = 2 * halfAngle, start = -halfAngle - offset;
    for (int i = 0; i <= count; ++i) {
        const double theta = span * (static_cast<double>(i) / count) + start;
        fov.rayTargetPointsDefault.emplace_back(Vec2(-std::sin(theta) * radius, std::cos(theta) * radius), true);
    }
}

void FogOfWarAreaVisibilitySystem::setupForFOW(FieldOfViewComponent& fov, core::TransformComponent& transform) {
    // Emptied first because it holds pointers into the two lists rebuilt below.
    fov.rayTargetPointsCulled.clear();
    const std::size_t n = dedupedRayTargetPoints.size();
    fov.rayTargetPoints.assign(n, RayTargetPoint(Vec2(0, 0)));
    fov.rayTargetPointsDefault.clear();
    fov.rayTargetPointsDefault.reserve(20);
    // Ten points go across the view at the full radius and ten round the back at the near radius.
    // The rear arc stops 0.1 radians short of the view: with halfFovInRad 0.5, the view ends at
    // ±0.5 and the rear arc at ±0.6.
    addDefaultRayTargetPoints(fov, fov.halfFovInRad, 9, 0, fov.get_radius());
    addDefaultRayTargetPoints(fov, (2 * std::numbers::pi - 2 * fov.halfFovInRad) * 0.5 - 0.1, 9,
                              -std::numbers::pi, fov.get_nearRadius());
    fov.rayTargetPointsCulled.reserve(n + 20);
    fov.previousRayCastRotation = transform.get_rotation();
    fov.previousRayCastPosition = transform.get_position();
}

// Unit vectors keep the distance from the eye out of the ordering. A zero vector is passed on
// unchanged, which avoids dividing by zero.
int FogOfWarAreaVisibilitySystem::compareRayTargetPoints(const RayTargetPoint& a, const RayTargetPoint& b) {
    auto unit = [](const Vec2& v) {
        const double len = std::hypot(v.x, v.y);
        return len > 0 ? Vec2(v.x / len, v.y / len) : v;
    };
    return util::CompareSlope::compareSlope(unit(a.point), unit(b.point));
}

// Culls by the angle to the view direction brought into (−π, π], so points in view on either
// side of ±π are kept. A target point whose index has no deduplicated point (merged after the
// observer was set up, or before any target arrived) is left out.
void FogOfWarAreaVisibilitySystem::updateTargetPoints(const std::vector<RayTargetPoint>&, const Vec2& eyePosition,
                                                     double rotation, FieldOfViewComponent& fov) {
    auto& culled = fov.rayTargetPointsCulled;
    culled.clear();
    for (RayTargetPoint& p : fov.rayTargetPointsDefault) {
        // Starting from originalAngle rather than the last direction keeps repeated refreshes from
        // adding up turns. A point straight ahead has originalAngle π/2, so its new angle is
        // exactly the rotation.
        const double a = rotation - p.originalAngle + std::numbers::pi / 2;
        const double len = std::hypot(p.point.x, p.point.y);
        p.point = Vec2(std::cos(a) * len, std::sin(a) * len);
        culled.push_back(&p);
    }
    halfFovInRad = fov.halfFovInRad;
    halfNearFovInRad = (2 * std::numbers::pi - fov.halfFovInRad) * 0.5;
    const std::size_t known = dedupedRayTargetPointsArray ? dedupedRayTargetPointsArray->size() : 0;
    for (std::size_t i = 0; i < fov.rayTargetPoints.size() && i < known; ++i) {
        RayTargetPoint& p = fov.rayTargetPoints[i];
        p.point = (*dedupedRayTargetPointsArray)[i] - eyePosition;
        const double dsq = p.point.x * p.point.x + p.point.y * p.point.y;
        if (dsq > fov.squaredFovRadius) continue;
        // Within the near radius direction does not matter. Elsewhere, with rotation 3.1 and a
        // point at −3.1, the difference of −6.2 wraps to about 0.08 and passes a half angle of
        // 0.5.
        if (std::abs(wrappedAngle(angleOf(p.point) - rotation)) < halfFovInRad || dsq <= fov.squaredFovNearRadius)
            culled.push_back(&p);
    }
    // drawFan joins neighbouring rays into triangles, so the points must run in order round the
    // eye. Equal directions keep their insertion order, default points before targets.
    std::stable_sort(culled.begin(), culled.end(), [](const RayTargetPoint* a, const RayTargetPoint* b) {
        return compareRayTargetPoints(*a, *b) < 0;
    });
    double lastAngle = 0;
    for (RayTargetPoint* p : culled) {
        const double angle = angleOf(p->point);
        // The distance is measured from the last kept point: after one kept at 1.00, a default
        // point at 1.03 goes but one at 1.06 stays. Target points are kept however close they are,
        // and they move lastAngle too.
        p->discard = p->defaultPoint && std::abs(angle - lastAngle) < kThinning;
        if (!p->discard) lastAngle = angle;
    }
}

}  // namespace tarnwick::engine::game
