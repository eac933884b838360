// Registration of the skeletal animation classes.
#pragma once

namespace tarnwick::engine::spriter {

// The Spriter component and system and the animation priority classes. Safe to call again.
void registerSpriterClasses();

}  // namespace tarnwick::engine::spriter
