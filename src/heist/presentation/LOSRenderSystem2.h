// The line-of-sight renderer: every observer (field of view, LOSVisualizationComponent,
// transform) shows its sight cone on the floor, the visibility polygon among the polygon
// walls near it, limited by the shader pair "shaders/vertex.loscone.vert" and
// "shaders/fragment.loscone.frag" to the half-angle and radius of its field of view.
//
// One object is both the system over the observers (priority 16) and the render layer
// LAYER_LOS (100): the game's layer table names this class as that layer's "system", and the
// scene renderer calls `renderColor` once per camera that draws the layer. Only there are the
// observers visited: each pass tracks whether an observer sees somebody of interest with its
// own eyes and raises the AI event "losConeChanged" (payload {newState}) when that changes,
// before it decides whether the observer is drawn. Every pass draws through the current
// camera's size, position and zoom, and leaves GL blending as it found it.
//
// Walls are the world space's polygon edges whose shapes the observer's sight filter accepts
// both ways, within the square of half-side 1.2 × radius. Work storage (segment and end-point
// pools, the sweep, the shape list) only grows, so a pass allocates nothing after warm-up.
// Without a current camera a pass draws nothing; without a physics space the cones are full
// fans; without an AI system the state is kept and no event raised; a shader pair that does
// not build is traced once and no cone is ever drawn.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/core/fwd.h"
#include "engine/game/fwd.h"
#include "engine/physics/fwd.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/RenderLayer.h"
#include "geom/Vec2.h"
#include "heist/components/fwd.h"
#include "util/Visibility.h"

namespace vesker::systems {

struct LOSVisualizationNode : ecs::core::Node {
    tarnwick::engine::game::FieldOfViewComponent* fov = nullptr;
    components::LOSVisualizationComponent* los = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class LOSRenderSystem2 final : public ecs::tools::ListIteratingSystemOf<LOSVisualizationNode, LOSRenderSystem2>,
                               public tarnwick::engine::rendering::RenderLayer {
    QUENDREL_CLASS(LOSRenderSystem2)
public:
    bool needsGame() const override { return true; }
    static constexpr int BATCH_TRIANGLES = 128;

    LOSRenderSystem2();
    ~LOSRenderSystem2() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    // Refreshes `camera` and `meter` only: observers are visited by the drawing pass.
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void updateNode(LOSVisualizationNode* node, double time) override;
    void nodeAdded(LOSVisualizationNode* node) override;
    void nodeRemoved(LOSVisualizationNode* node) override;

    // --- Render layer: only the colour pass draws, with the frame time alone.
    void renderColor(double dt, tarnwick::engine::rendering::SpriteBatch& batch, double cullXMin, double cullXMax,
                     double cullYMin, double cullYMax, bool ySort, bool zSort, bool cameraChanged, bool culling,
                     tarnwick::engine::GameServices* game, int cameraSlot) override;
    void destroy() override {}
    void renderHeightmap(tarnwick::engine::rendering::SpriteBatch&) override {}
    bool drawsHeightmap() const override { return false; }
    void addTile(tarnwick::engine::rendering::RenderNode*) override {}
    void removeTile(tarnwick::engine::rendering::RenderNode*) override {}

    // The pass itself: state of every observer, and the cones when there is a current camera.
    void renderPass(double dt);

    // True when both give the same `newState`, or neither gives one.
    static bool losConeChangedHandler(const runtime::Value& params, ecs::core::Entity* entity,
                                      ecs::core::Entity* triggering, const runtime::Value& payload);

    // The visibility polygon around (x, y) within radius r (physics units) among the walls
    // the filter accepts (none without a physics space): emit(x1, y1, x2, y2) once per wedge
    // with its far edge, begin then end point, in physics units.
    void sweepCone(double x, double y, double r, const tarnwick::engine::physics::kit::InteractionFilter* filter,
                   tarnwick::util::EmitFn emit);
    // One wall (physics units) for the current observer, from the pools.
    void addSegment(double x1, double y1, double x2, double y2);
    // Every polygon edge of the shapes in the box around (x, y) of half-side r that pass the
    // filter both ways, through `addSegment`.
    void shapesInCircle(double x, double y, double r, const tarnwick::engine::physics::kit::InteractionFilter* filter);

    std::unique_ptr<tarnwick::engine::rendering::TriangleBatch> triangleBatch;  // null without a context
    std::deque<tarnwick::util::Segment> segments;   // pool: addresses stay put as it grows
    std::deque<tarnwick::util::EndPoint> endpoints;  // pool
    int endPointCounter = 0;
    int segmentCounter = 0;
    double currentNapeX = 0;
    double currentNapeY = 0;
    double currentRadius = 0;
    tarnwick::engine::ai::AISystem* aiSystem = nullptr;
    tarnwick::engine::physics::PhysicsSystem* physicsSystem = nullptr;
    tarnwick::engine::rendering::CameraSystem* cameraSystem = nullptr;
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;
    double meter = 1;
    int gradientColors[2] = {255, 255};
    bool canSeeSomeoneNotRelayed = false;
    tarnwick::engine::game::TeamComponent* teamComponent = nullptr;  // work reference
    tarnwick::util::Visibility visibility;
    bool wasBlendEnabled = false;

private:
    void refreshViews();
    bool seesSomeoneOfInterest(LOSVisualizationNode& node);
    void reportState(LOSVisualizationNode& node, bool seeing);
    bool hidden(ecs::core::Entity& entity) const;
    void drawCone(LOSVisualizationNode& node, int color);

    std::unique_ptr<tarnwick::engine::rendering::ShaderProgram> shader_;
    std::vector<tarnwick::engine::physics::kit::Shape*> shapes_;  // of one wall query
    bool drawing_ = false;  // the pass has a camera and a batch
};

}  // namespace vesker::systems
