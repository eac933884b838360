#include "engine/rendering/sprites/SpriteClipSystem.h"

#include <algorithm>
#include <cmath>

#include "ecs/core/Entity.h"
#include "engine/core/ComponentViews.h"
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

QUENDREL_DEFINE_NODE(SpriteClipNode, clip, transform)

QUENDREL_DEFINE_CLASS(SpriteClipSystem,
                      &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<SpriteClipSystem>& b) {
                          QUENDREL_FIELD(b, spritesClipped);
                          b.constructor([](runtime::Args) { return runtime::make<SpriteClipSystem>(); });
                      })

namespace {

constexpr double kPixelsToUnits = 0.0078125;  // 1/128: the world's pixels per unit

}  // namespace

void SpriteClipSystem::nodeAdded(SpriteClipNode* node) {
    ListIteratingSystemOf::nodeAdded(node);
    if (!node->entity->get<SpriteComponent>()) return;  // a source: found in update
    clipTargets[node->clip->group].push_back(Target{runtime::Ref<ecs::core::Entity>(node->entity)});
}

void SpriteClipSystem::nodeRemoved(SpriteClipNode* node) {
    // A removed target stays in its group.
    ListIteratingSystemOf::nodeRemoved(node);
}

void SpriteClipSystem::removeFromEngine(ecs::core::Engine& engine) { ListIteratingSystemOf::removeFromEngine(engine); }

void SpriteClipSystem::update(double time) {
    ListIteratingSystemOf::update(time);
    if (spritesClipped) return;
    spritesClipped = true;
    for (SpriteClipNode* source : nodes()) {
        ecs::core::Entity& sourceEntity = *source->entity;
        if (sourceEntity.get<SpriteComponent>()) continue;
        auto group = clipTargets.find(source->clip->group);
        if (group == clipTargets.end()) continue;
        for (const Target& target : group->second) {
            auto* targetTransform = target.entity->get<core::TransformComponent>();
            if (!targetTransform) continue;
            if (targetTransform->transformChangedDuringCurrentFrame || source->transform->transformChangedDuringCurrentFrame)
                clipVertices(*target.entity, sourceEntity);
        }
    }
}

void SpriteClipSystem::clipVertices(ecs::core::Entity& target, ecs::core::Entity& source) {
    auto* sprite = target.get<SpriteComponent>();
    auto* targetTransform = target.get<core::TransformComponent>();
    auto* sourceTransform = source.get<core::TransformComponent>();
    // The collider is the physics layer's, reached through its view.
    const auto* collider = source.find<core::ColliderView>();
    if (!sprite || !targetTransform || !sourceTransform || !collider) return;

    // Every clip starts from the frame's own corners and texture coordinates (a stored clip
    // would be in local units, not pixels, and give the wrong size).
    const int frame = sprite->get_indice();
    if (sprite->tilesheet) {
        sprite->tilesheet->getVertices(originalVertices.data(), frame, sprite->scale);
        sprite->tilesheet->getUVs(originalUVs.data(), frame, sprite->flipX, sprite->flipY, sprite->flipXY);
    } else {
        originalVertices.fill(0);
        originalUVs.fill(0);
    }
    const std::array<float, 8>& O = originalVertices;
    const std::array<float, 8>& P = originalUVs;

    // The sprite's size in world units: corner 0 is half the quad.
    const double w = std::abs(2.0 * O[0]) * kPixelsToUnits;
    const double h = std::abs(2.0 * O[1]) * kPixelsToUnits;
    if (w == 0 || h == 0) return;  // nothing to cut

    // The source's rectangle.
    const geom::Vec2 ss = sourceTransform->get_scale();
    const geom::Vec2 sp = sourceTransform->get_position();
    const core::ColliderView::Bounds b = collider->colliderBounds();
    const double cw = std::abs(b.maxX - b.minX) * ss.x * 0.5;
    const double ch = std::abs(b.maxY - b.minY) * ss.y * 0.5;
    const double left = sp.x - cw, right = sp.x + cw, bottom = sp.y - ch, top = sp.y + ch;
    auto clampX = [&](double v) { return std::max(left, std::min(v, right)); };
    auto clampY = [&](double v) { return std::max(bottom, std::min(v, top)); };

    // The target's quad in world units: left-top, right-top, right-bottom, left-bottom.
    const geom::Vec2 ts = targetTransform->get_scale();
    const geom::Vec2 tp = targetTransform->get_position();
    const double tsx = ts.x, tsy = ts.y;
    if (tsx == 0 || tsy == 0) return;
    const double hw = 0.5 * tsx * w, hh = 0.5 * tsy * h;
    std::array<double, 8> V = {tp.x - hw, tp.y + hh, tp.x + hw, tp.y + hh, tp.x + hw, tp.y - hh, tp.x - hw, tp.y - hh};
    std::array<double, 8> U{};

    // Clamp each edge, keep the share cut off it, and go to the target's local units.
    double c = clampX(V[0]);
    U[0] = (V[0] - c) / w / tsx;
    V[0] = (c - tp.x) / tsx;
    c = clampY(V[1]);
    U[1] = (V[1] - c) / h / tsy;
    V[1] = (c - tp.y) / tsy;
    c = clampX(V[2]);
    U[6] = (V[2] - c) / w / tsx;
    V[2] = (c - tp.x) / tsx;
    U[7] = U[1];
    V[3] = V[1];
    U[4] = U[6];
    V[4] = V[2];
    c = clampY(V[5]);
    U[5] = (V[5] - c) / h / tsy;
    V[5] = (c - tp.y) / tsy;
    U[2] = U[0];
    V[6] = V[0];
    U[3] = U[5];
    V[7] = V[5];

    // Move each texture edge inward by the share of the quad cut on that side.
    const double ur = std::abs(P[0] - P[4]);
    const double vr = std::abs(P[1] - P[3]);
    std::array<float, 8> vertices{};
    std::array<float, 8> uvs{};
    for (std::size_t k = 0; k < 8; ++k) {
        vertices[k] = static_cast<float>(V[k]);
        uvs[k] = static_cast<float>(k % 2 == 0 ? P[k] - U[k] * ur : P[k] + U[k] * vr);
    }
    sprite->clipVertices = vertices;
    sprite->clipUVs = uvs;
}

}  // namespace tarnwick::engine::rendering
