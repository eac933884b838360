#pragma once

namespace tarnwick::engine::steering {

// Registers the steering behaviours, filters, component, mode record, system and plan step.
void registerSteeringClasses();

}  // namespace tarnwick::engine::steering
