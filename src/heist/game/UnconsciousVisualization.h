// The rings around knocked-out bodies: a black track at half opacity and, over it, an arc of
// the time left that shrinks from a full ring to nothing. Drawn in the world camera's space
// with the line drawer, only in frames in which a body was counted down (`needsUpdate`).
#pragma once

#include <memory>

#include "ecs/core/NodeList.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/LineDrawer.h"

namespace vesker::game {

class UnconsciousVisualization {
public:
    explicit UnconsciousVisualization(tarnwick::engine::rendering::RenderingContext& context);
    virtual ~UnconsciousVisualization() = default;

    virtual void destroy();
    // The rings of the visible counting bodies of the list (UnconsciousNode); clears needsUpdate.
    virtual void render(const ecs::core::NodeList& nodes, tarnwick::engine::rendering::CameraComponent& camera);

    bool needsUpdate = false;
    int progressBarColor = 0xE0B86C;
    double progressBarRadius = 21.0;  // pixels of the world layer
    double progressBarAlpha = 0.9;
    int progressBarWidth = 6;  // pixels
    int meter = 128;           // pixels per game unit
    std::unique_ptr<tarnwick::engine::rendering::LineDrawer> lineDrawer;  // null after destroy
};

}  // namespace vesker::game
