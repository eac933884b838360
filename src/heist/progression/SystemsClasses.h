// Registration of the heist mechanics' systems and plan-step classes.
#pragma once

namespace vesker::systems {

// Inventory, special actions, looting, unlock targets, memos, achievements. Safe to call again.
void registerHeistSystemsClasses();

}  // namespace vesker::systems
