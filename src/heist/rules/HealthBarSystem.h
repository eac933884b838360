// Health bars (priority 16, among the drawn overlays): a gauge in stage pixels over each
// entity with health and a HealthBarComponent: an optional outline, a drop shadow, a
// background and a fill of trunc(width × health / maximum) − 2 × padding pixels (negative for
// a nearly empty bar with padding). A maximum of 0 gives an empty fill.
//
// Each bar is a display object (HealthBarShape) in the system's container above the world,
// drawn with the rectangle layer. Its rectangles are rebuilt only when health, maximum or
// the hiding by an open character menu changed (or the component is re-enabled); while
// `onlyDrawIfNotFull`, a full bar keeps what it last showed. It is placed every frame at
// the entity's screen position through the current camera.
#pragma once

#include <memory>
#include <vector>

#include "ecs/Component.h"
#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/RectangleLayer.h"
#include "engine/rendering/cameras/fwd.h"
#include "engine/services/GameServices.h"
#include "heist/rules/HealthComponent.h"
#include "platform/DisplayObjectContainer.h"

namespace vesker::rules {

class HealthBarComponent;

// What one bar shows: its rectangles, rebuilt by `redraw`, drawn at (x, y).
class HealthBarShape : public platform::DisplayObject {
public:
    explicit HealthBarShape(HealthBarComponent& bar) : bar(bar) {}
    // The rectangles for the fraction of full health.
    virtual void redraw(double fraction);
    void clear() { rectangles.clear(); }
    void render() override;

    HealthBarComponent& bar;
    tarnwick::engine::game::RectangleLayer* layer = nullptr;  // the system's, while the bar is in it
    double x = 0;
    double y = 0;
    std::vector<tarnwick::engine::game::Rectangle> rectangles;
};

class HealthBarComponent : public tarnwick::engine::Component {
    QUENDREL_CLASS(HealthBarComponent)
public:
    HealthBarComponent() = default;
    std::string toString() const override { return "healthbar"; }
    // A change clears the drawing (off) or redraws the last state (on).
    bool set_enabled(bool value) override;
    // Stores the state and redraws at health / maximum.
    virtual void redraw(double health, double maxHealth);

    double width = 64.0;
    double height = 6.0;
    bool border = false;
    bool background = true;
    bool dropShadow = true;
    bool onlyDrawIfNotFull = true;
    int borderColor = 0xFFFFFF;
    int backgroundColor = 0x000000;
    int healthColor = 0x68AB4A;
    int dropShadowColor = 0x5F2D1C;
    double offsetX = 6.0;
    double offsetY = 42.0;
    double dropShadowOffsetX = 2.0;
    double dropShadowOffsetY = 2.0;
    double padding = 0.0;
    double p2 = 0;  // 2 × padding at construction
    std::unique_ptr<HealthBarShape> bar = std::make_unique<HealthBarShape>(*this);
    double currHealth = 1.0;
    double currMaxHealth = 1.0;
    int w2 = 0;  // trunc(width / 2) at construction
    int h2 = 0;
    bool hidden = false;

protected:
    void constructed() override;
};

// The container of the bars: one pass of the rectangle layer over the stage for them all.
class HealthBarSprite : public platform::DisplayObjectContainer {
public:
    HealthBarSprite(std::unique_ptr<tarnwick::engine::game::RectangleLayer> layer,
                    tarnwick::engine::GameServices* game)
        : layer(std::move(layer)), game(game) {}
    void render() override;

    std::unique_ptr<tarnwick::engine::game::RectangleLayer> layer;  // null without a rendering context
    tarnwick::engine::GameServices* game;
};

struct HealthBarNode : ecs::core::Node {
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    HealthComponent* health = nullptr;
    HealthBarComponent* bar = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class HealthBarSystem final : public ecs::tools::ListIteratingSystemOf<HealthBarNode, HealthBarSystem> {
    QUENDREL_CLASS(HealthBarSystem)
public:
    HealthBarSystem();
    ~HealthBarSystem() override;

    int getSystemPriority() override { return 16; }
    void init() override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void update(double dt) override;
    void nodeAdded(HealthBarNode* node) override;
    void nodeRemoved(HealthBarNode* node) override;
    void updateNode(HealthBarNode* node, double dt) override;

    std::unique_ptr<HealthBarSprite> sprite;  // holds every bar; from init to removeFromEngine
    tarnwick::engine::rendering::CameraSystem* cameraSystem = nullptr;
    tarnwick::engine::rendering::CameraComponent* camera = nullptr;  // this frame's
    geom::Vec2 tempPos;
};

}  // namespace vesker::rules
