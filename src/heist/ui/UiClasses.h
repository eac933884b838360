// Registers the character UI classes of this folder (off-screen alerts, the action ring, the
// info labels) with the class registry.
#pragma once

namespace vesker::ui {

void registerUiClasses();

}  // namespace vesker::ui
