// The door rules the game's action table asks: whether a character can unlock, lock or pick
// the lock of a door.
#pragma once

#include "ecs/core/Entity.h"
#include "ecs/core/System.h"

namespace vesker::navigation {

// The static lock tests, and the system a level adds at priority 8 with no behaviour yet:
// door spawning, costs, the locked-door reaction and the lock steps come with the doors.
class EntranceSystem : public ecs::core::System {
    QUENDREL_CLASS(EntranceSystem)
public:
    int getSystemPriority() override { return 8; }

    // The character carries the key of the door's lock, which is locked, not jammed and not
    // destroyed.
    static bool canUnlockDoor(ecs::core::Entity* character, ecs::core::Entity* door);
    // The same for an unlocked door.
    static bool canLockDoor(ecs::core::Entity* character, ecs::core::Entity* door);
    // The character has skills and a "lockpick" item, and the door is locked, not jammed, not
    // destroyed, and its key is "grayKey".
    static bool canPickLock(ecs::core::Entity* character, ecs::core::Entity* door);
};

}  // namespace vesker::navigation
