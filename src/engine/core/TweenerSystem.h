// Advances every enabled TweenerComponent and writes the interpolated value into the target
// property through its setter. Priority 1: the first system of every frame.
//
// Per frame and tweener: a finished segment steps to the next (or restarts with `repeat`);
// the segment's start value is written in its first frame (the time is taken off after the
// write) and its end value in the frame that finds the time used up, so consecutive segments
// show their shared value in two frames. A tween with a `duration` of 0 writes its end value.
// While the frame time is 0 (paused) nothing advances or is written, unless the tweener uses
// the unadjusted frame time, read by name as `game.tick.unadjustedFrameTime` (0 without a
// tick provider or value).
//
// Every vector tween writes the system's one record `val` { x, y }; target setters copy x
// and y and do not keep it. A target write that fails (the field does not exist) is
// reported once and leaves the tweener without a target, as an unregistered class would.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/core/TweenerComponent.h"

namespace tarnwick::engine::core {

struct TweenerNode : ecs::core::Node {
    TweenerComponent* tweener = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class TweenerSystem : public ecs::tools::ListIteratingSystemOf<TweenerNode> {
    QUENDREL_CLASS(TweenerSystem)
public:
    // The base's work, then a zero `val`.
    void addToEngine(ecs::core::Engine& engine, tarnwick::engine::GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    // The base's work, then `val` is let go.
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 1; }
    void updateNode(TweenerNode* node, double time) override;
    // With `randomStartTime`, the current segment starts at a random point.
    void nodeAdded(TweenerNode* node) override;

    // Scratch state of the node being updated.
    double point = 0;                   // linear progress of the segment, 0 to 1
    double easedPoint = 0;              // the eased progress
    runtime::Ref<runtime::Record> val;  // the one vector every vector tween writes
    Component* component = nullptr;     // the target; null outside updateNode

private:
    double unadjustedFrameTime() const;
    // Reads the start value from the target when a segment asks for it, then writes the
    // value at `easedPoint`. False when the target refused (reported).
    bool writeTarget(TweenerComponent& t, const runtime::Value& target);
};

// Registers TweenerComponent, TweenerSystem and the easing curves' class
// "tarnwick.engine.core.EasingFunctions". Safe to call again.
void registerTweenClasses();

}  // namespace tarnwick::engine::core
