// The state display of non-player characters (package vesker.game), priority 16, paused
// frames too: above every character that can both grow suspicious and be intimidated, a ring
// that fills with its intimidation level while it is being intimidated, else with its
// suspicion level (none while it panics or is aggressive, unless it is also intimidated), and
// the indicator entities of the components: the witness indicator while it is suspicious, the
// hands-up indicator while it is being intimidated, the small witness icon once it has fully
// witnessed someone (never removed). Rings are drawn only for a character whose skeleton is
// enabled and not fully transparent, through a line drawer in the world camera, in pixels
// divided by 128 pixels to the game unit.
#pragma once

#include <memory>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/SightComponents.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/layers/fwd.h"
#include "engine/spriter/SpriterComponent.h"
#include "heist/game/Indicators.h"
#include "heist/game/IntimidationComponents.h"
#include "heist/game/SuspicionComponents.h"

namespace vesker::game {

struct NPCStateVisualizationNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::game::FieldOfViewComponent* fov = nullptr;
    EyewitnessComponent* eyewitness = nullptr;
    IntimidatedComponent* intimidated = nullptr;
    tarnwick::engine::spriter::SpriterComponent* spriter = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

// Draws the rings; a plain object owned by the system.
class NPCStateVisualization {
public:
    explicit NPCStateVisualization(tarnwick::engine::rendering::RenderingContext& context);
    ~NPCStateVisualization();
    void destroy();  // the line drawer goes
    // The line drawer is begun before the first ring and ended after the last; a frame
    // without rings touches neither.
    void render(const ecs::core::NodeList& nodes, tarnwick::engine::rendering::CameraComponent& camera);

    int intimidatedProgressBarColor = 0x6AADF8;
    int suspicionProgressBarColor = 0xE44824;
    double progressBarRadius = 27.0;  // pixels
    double progressBarOffsetY = 0;    // pixels, added to the character's y
    double progressBarAlpha = 0.9;
    int progressBarWidth = 4;  // pixels
    int meter = 128;           // pixels per game unit
    std::unique_ptr<tarnwick::engine::rendering::LineDrawer> lineDrawer;

private:
    void ring(double width, double radius, double x, double y, int color, double progress);
};

class NPCStateVisualizationSystem final
    : public ecs::tools::ListIteratingSystemOf<NPCStateVisualizationNode, NPCStateVisualizationSystem> {
    QUENDREL_CLASS(NPCStateVisualizationSystem)
public:
    bool needsGame() const override { return true; }
    NPCStateVisualizationSystem();
    ~NPCStateVisualizationSystem() override;

    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 16; }
    void updateNode(NPCStateVisualizationNode* node, double time) override;

    std::unique_ptr<NPCStateVisualization> visualization;  // null without a rendering context

private:
    void showIntimidated(NPCStateVisualizationNode& node);
    void showSuspicion(NPCStateVisualizationNode& node);
    void showSmallIcon(NPCStateVisualizationNode& node);

    Indicators indicators;
    tarnwick::engine::rendering::CameraSystem* cameras = nullptr;
};

}  // namespace vesker::game
