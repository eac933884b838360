// Shows every TextComponent's field in the system's display container while its entity is in
// the engine, and each frame puts the field's top-left corner on the screen point of the
// entity's global position, projected through the world camera (CameraSystem's `current`,
// fetched once; while there is none the fields stay where they are). One overlay batch of
// the system's draws every field. Priority 14.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/text/FontTextComponent.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::rendering {

struct TextNode : ecs::core::Node {
    core::TransformComponent* transform = nullptr;
    TextComponent* text = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class TextSystem : public ecs::tools::ListIteratingSystemOf<TextNode> {
    QUENDREL_CLASS(TextSystem)
public:
    TextSystem();
    ~TextSystem() override;

    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    void init() override;
    int getSystemPriority() override { return 14; }
    void updateNode(TextNode* node, double dt) override;
    void nodeAdded(TextNode* node) override;
    void nodeRemoved(TextNode* node) override;
    virtual void updatePosition(TextField& textField, core::TransformComponent& transform, CameraComponent& camera);

    runtime::Ref<CameraComponent> camera;  // the world camera, once found
    geom::Vec2 pos;                     // the projection's one scratch vector
    std::unique_ptr<SpriteBatch> overlayBatch;  // made with the first field, on the game's context

private:
    void fetchCamera();
};

}  // namespace tarnwick::engine::rendering
