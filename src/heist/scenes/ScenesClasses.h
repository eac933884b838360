// Registers the level classes, and the classes of the level's systems that nothing else
// registers yet, with the class registry.
#pragma once

namespace vesker::scenes {

void registerScenesClasses();

}  // namespace vesker::scenes
