// Registers the game's data components (vesker.components, and the two command components of
// vesker.control that live here), the EquipmentSlot enumeration and the least DamageType.
#pragma once

namespace vesker::components {
void registerComponentsClasses();
}
