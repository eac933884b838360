// The polygon pass of the fog-of-war area renderer: rays from an observer's eye towards its
// culled target points, drawn as a fan of triangles around the eye.
//
// Fan vertices are in the eye's local frame (+y along the view) and drawn through the eye's
// global transform; hit points and normals are eye-relative in world orientation. A target
// point casts three rays (δ either side and at it), so at a wall corner one ray stops at the
// wall and the next passes it; a default point casts one.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ecs/core/Engine.h"
#include "engine/game/FogOfWarAreaVisibilitySystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/gpu/TriangleBatch.h"

namespace tarnwick::engine::game {

using geom::Vec2;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kSideRay = 0.0001;     // radians beside a target point
constexpr double kReach = 1.1;          // a ray reaches this much beyond its point
constexpr double kMoved = 0.1;          // world units the eye moves before the points are culled again
constexpr double kTurned = 0.01;        // radians it turns likewise
constexpr double kClosingQuad = 3;      // the last and first hits close a face strip within this
}  // namespace

struct FogOfWarAreaVisibilitySystem::Fan {
    rendering::Texture* texture = nullptr;
    geom::Mat23 eyeGlobal;
    Vec2 eyePosition;
    Vec2 eyeScale;
    double rotation = 0;
    std::optional<Vec2> previousVec, first;
    std::optional<Vec2> previousHit, previousNormal;
    std::optional<Vec2> firstNormalPosition, firstNormal;
    std::vector<Vec2> quads;  // read four at a time
};

void FogOfWarAreaVisibilitySystem::drawNodeFOVToFBO(FieldOfViewComponent& fov, rendering::Texture* texture,
                                                    bool relayed) {
    if (std::find(drawnThisFrame_.begin(), drawnThisFrame_.end(), &fov) != drawnThisFrame_.end()) return;
    drawnThisFrame_.push_back(&fov);
    const std::vector<int> relayFrom = fov.relayFrom;
    for (int id : relayFrom) {
        ecs::core::Entity* source = engine->getEntityById(id);
        if (FieldOfViewComponent* sourceFov = source && source->alive ? source->get<FieldOfViewComponent>() : nullptr)
            drawNodeFOVToFBO(*sourceFov, texture, true);
    }
    drawFan(fov, texture, relayed);
}

bool FogOfWarAreaVisibilitySystem::refreshNeeded(const FieldOfViewComponent& fov, const Vec2& eyePosition,
                                                 double worldRotation) const {
    return !fov.hasBeenUsedForFOW || !fov.previousRayCastPosition ||
           std::sqrt(Vec2::dsq(*fov.previousRayCastPosition, eyePosition)) > kMoved ||
           std::abs(fov.previousRayCastRotation - worldRotation) > kTurned;
}

void FogOfWarAreaVisibilitySystem::drawFan(FieldOfViewComponent& fov, rendering::Texture* texture, bool relayed) {
    auto* eyeTransform = fov.fovEntity ? fov.fovEntity->get<core::TransformComponent>() : nullptr;
    if (!eyeTransform || !physicsSystem || !physicsSystem->worldSpace) return;  // no sight to draw
    Fan fan;
    fan.texture = texture;
    fan.eyeGlobal = eyeTransform->get_global();
    fan.eyePosition = eyeTransform->get_position();
    eyePosition = fan.eyePosition;
    fan.eyeScale = eyeTransform->get_scale();
    const double worldRotation = eyeTransform->get_rotation();
    fan.rotation = wrappedAngle(kPi - worldRotation - kPi * 0.5);
    ray.origin = fan.eyePosition * physicsSystem->meter;

    if (relayed && !fov.hasBeenUsedForFOW) setupForFOW(fov, *eyeTransform);
    if (refreshNeeded(fov, fan.eyePosition, worldRotation)) {
        fov.previousRayCastRotation = worldRotation;
        fov.previousRayCastPosition = fan.eyePosition;
        updateTargetPoints(fov.rayTargetPoints, fan.eyePosition, fan.rotation, fov);
        fov.hasBeenUsedForFOW = true;
    }
    for (const RayTargetPoint* p : fov.rayTargetPointsCulled) {
        if (p->discard) continue;
        const double alpha = angleOf(p->point), length = p->point.length();
        if (p->defaultPoint) {
            castTowards(fan, alpha, length);
        } else {
            for (const double phi : {alpha + kSideRay, alpha, alpha - kSideRay}) castTowards(fan, phi, length);
        }
    }
    if (fan.first) addFanVertex(fan, *fan.first);
    if (fan.firstNormalPosition && fan.previousNormal &&
        std::abs(fan.previousHit->x - fan.firstNormalPosition->x) <= kClosingQuad &&
        std::abs(fan.previousHit->y - fan.firstNormalPosition->y) <= kClosingQuad)
        addFaceQuad(fan, *fan.previousHit, *fan.firstNormalPosition, *fan.previousNormal, *fan.firstNormal);

    const geom::Mat23 m(fan.eyeScale.x, 0, 0, fan.eyeScale.y, fan.eyeScale.x * fan.eyePosition.x,
                        fan.eyeScale.y * fan.eyePosition.y);
    for (std::size_t i = 0; i + 3 < fan.quads.size(); i += 4) {
        const Vec2 &p0 = fan.quads[i], &p1 = fan.quads[i + 1], &p2 = fan.quads[i + 2], &p3 = fan.quads[i + 3];
        for (const auto& [b, c] : {std::pair{p1, p2}, std::pair{p2, p3}})
            triangleBatch->addTriangleWithFloats(texture, m, colorWithAlpha, p0.x, p0.y, b.x, b.y, c.x, c.y, 0, 0, 0,
                                                 1, 1, 0);
    }
}

// One ray of `length` × 1.1 along `angle` (world): its rim vertex, and a face strip when it
// and the previous ray hit faces along −y. A miss parts the strips on either side of it.
void FogOfWarAreaVisibilitySystem::castTowards(Fan& fan, double angle, double length) {
    const double reach = length * kReach, meter = physicsSystem->meter;
    ray.direction = Vec2(std::cos(angle) * length, std::sin(angle) * length) * meter;
    ray.maxDistance = reach * meter;
    auto rim = [&fan, angle](double d) {
        const double theta = kPi / 2 + (angle - fan.rotation);
        return Vec2(d * std::cos(theta), d * std::sin(theta));
    };
    std::optional<physics::kit::RayResult> hit =
        physicsSystem->worldSpace->rayCastNoSync(ray, false, interactionFilter ? &*interactionFilter : nullptr);
    if (!hit) {
        addFanVertex(fan, rim(reach));
        fan.previousHit.reset();
        fan.previousNormal.reset();
        return;
    }
    const double d = std::min(hit->distance / meter, reach);
    addFanVertex(fan, rim(d));
    const Vec2 point(d * std::cos(angle), d * std::sin(angle));
    if (fan.previousNormal) addFaceQuad(fan, *fan.previousHit, point, hit->normal, *fan.previousNormal);
    fan.previousHit = point;
    fan.previousNormal = hit->normal;
    if (!fan.firstNormal) {
        fan.firstNormalPosition = point;
        fan.firstNormal = hit->normal;
    }
    hit->dispose();
}

void FogOfWarAreaVisibilitySystem::addFanVertex(Fan& fan, const Vec2& v) {
    if (fan.previousVec) {
        const Vec2& a = *fan.previousVec;
        triangleBatch->addTriangleWithFloats(fan.texture, fan.eyeGlobal, colorWithAlpha, 0, 0, a.x, a.y, v.x, v.y, 0,
                                             0, 0, 1, 1, 0);
    }
    fan.previousVec = v;
    if (!fan.first) fan.first = v;
}

// Only between two faces whose normals point along −y: the strip between the hits, reaching
// 0.9 units into the wall behind the face.
void FogOfWarAreaVisibilitySystem::addFaceQuad(Fan& fan, const Vec2& previousPoint, const Vec2& point,
                                               const Vec2& normal, const Vec2& previousNormal) {
    if (previousNormal.y != -1 || normal.y != -1) return;
    fan.quads.push_back(previousPoint);
    fan.quads.push_back(previousPoint - Vec2(0.25 * previousNormal.x, 0.9 * previousNormal.y));
    fan.quads.push_back(point - Vec2(0.25 * normal.x, 0.9 * normal.y));
    fan.quads.push_back(point);
}

}  // namespace tarnwick::engine::game
