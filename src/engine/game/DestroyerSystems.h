// Limited lives (priority 17, after the frame's movement): a TimerDestroyerComponent marks
// its entity for removal once `lifetime` seconds of scaled frame time have passed while it is
// enabled (the count includes the frame that reaches it); a DistanceDestroyerComponent once
// its entity's straight-line displacement from where it entered the engine reaches
// `distance` (the test is >=, and it ignores `enabled`). Marking adds the shared
// GarbageComponent, so the entity leaves at the end of the same frame.
#pragma once

#include <optional>
#include <string>

#include "ecs/Component.h"
#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TransformComponent.h"
#include "geom/Vec2.h"

namespace tarnwick::engine::game {

class TimerDestroyerComponent : public Component {
    QUENDREL_CLASS(TimerDestroyerComponent)
public:
    TimerDestroyerComponent() = default;
    void reuse() override;                  // counts from 0 again
    std::string toString() const override;  // "Timer Destroyer: <elapsed>/<lifetime>"

    double lifetime = 1.0;  // seconds
    double timeElapsed = 0.0;
};

class DistanceDestroyerComponent : public Component {
    QUENDREL_CLASS(DistanceDestroyerComponent)
public:
    DistanceDestroyerComponent() = default;
    std::string toString() const override;  // "Distance Destroyer: <distance>"

    virtual double set_distance(double value);  // keeps the square beside the value
    virtual double get_distance() { return _distance; }

    double _distance = 1.0;  // game units
    double _distanceSquared = 1.0;
    std::optional<geom::Vec2> _originalPosition;  // where the entity entered; none once marked
};

struct TimerDestroyerNode : ecs::core::Node {
    TimerDestroyerComponent* timer = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

struct DistanceDestroyerNode : ecs::core::Node {
    DistanceDestroyerComponent* distance = nullptr;
    core::TransformComponent* transform = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class TimerDestroyerSystem final : public ecs::tools::ListIteratingSystemOf<TimerDestroyerNode, TimerDestroyerSystem> {
    QUENDREL_CLASS(TimerDestroyerSystem)
public:
    int getSystemPriority() override { return 17; }
    void updateNode(TimerDestroyerNode* node, double dt) override;
};

class DistanceDestroyerSystem final
    : public ecs::tools::ListIteratingSystemOf<DistanceDestroyerNode, DistanceDestroyerSystem> {
    QUENDREL_CLASS(DistanceDestroyerSystem)
public:
    int getSystemPriority() override { return 17; }
    void updateNode(DistanceDestroyerNode* node, double dt) override;
    void nodeAdded(DistanceDestroyerNode* node) override;
    void nodeRemoved(DistanceDestroyerNode* node) override;
};

}  // namespace tarnwick::engine::game
