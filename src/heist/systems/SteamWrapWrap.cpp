/*
 * Gives shutdown an empty body, which leaves the engine pointer untouched.
 */
#include "heist/systems/SteamWrapWrap.h"

namespace vesker::systems {

void SteamWrapWrap::shutdown(ecs::core::Engine*) {}

}  // namespace vesker::systems
