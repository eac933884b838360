// Registers the player-command classes (package vesker.control) with the class registry.
#pragma once

namespace vesker::control {
void registerCommandClasses();
}
