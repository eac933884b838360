// Cuts sprites to rectangles, once per scene.
//
// In the system's first update every target of a clip group (a sprite entity with a
// SpriteClipComponent) is clipped against every source of the same group (an entity of the
// group without a sprite): the part of the sprite outside the source's rectangle — its
// ColliderComponent's bounds, scaled and centred on its global position — is cut away, and the
// texture with it, so what stays keeps its place and scale. The result goes into the sprite's
// `clipVertices` (local units, left-top, right-top, right-bottom, left-bottom) and `clipUVs`
// (atlas corner order), which the render layer draws instead of the atlas frame from then on.
//
// Clipping is axis-aligned (rotations are not taken into account), uses 128 pixels to the
// world unit whatever the atlas's own scale, and never runs again: entities added later and
// sprites or sources that move keep what they had. Each clip starts from the sprite's own
// frame, so with several sources in a group the last one met decides. A source without a
// collider has no rectangle and is skipped. Runs at priority 14, before the render system.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/sprites/SpriteClipComponent.h"

namespace tarnwick::engine::rendering {

struct SpriteClipNode : ecs::core::Node {
    SpriteClipComponent* clip = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class SpriteClipSystem : public ecs::tools::ListIteratingSystemOf<SpriteClipNode> {
    QUENDREL_CLASS(SpriteClipSystem)
public:
    // A clip target: held by its entity, which stays in its group after it left the engine.
    struct Target {
        runtime::Ref<ecs::core::Entity> entity;
    };

    int getSystemPriority() override { return 14; }
    void nodeAdded(SpriteClipNode* node) override;
    void nodeRemoved(SpriteClipNode* node) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    // Clips the sprite of `target` against the rectangle of `source`.
    virtual void clipVertices(ecs::core::Entity& target, ecs::core::Entity& source);

    runtime::StringTable<std::vector<Target>> clipTargets;  // group -> targets, in order of addition
    bool spritesClipped = false;
    std::array<float, 8> originalVertices{};  // scratch: the target's unclipped corners
    std::array<float, 8> originalUVs{};       // scratch: its unclipped texture coordinates
};

}  // namespace tarnwick::engine::rendering
