#pragma once

namespace tarnwick::engine::ai {

// Registers the planner's classes: plan-step nodes, plans, the AI, waypoint and hearing
// components and the two systems. Safe to call again.
void registerAIClasses();

}  // namespace tarnwick::engine::ai
