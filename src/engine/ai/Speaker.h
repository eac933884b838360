// What the planner's "spawnSpeak" step asks of the entity that speaks: the game's speaker
// component implements this interface and queues the line as the entity's next text. An
// entity without such a component is given nothing.
#pragma once

#include "runtime/Value.h"

namespace tarnwick::engine::ai {

class Speaker {
public:
    // `text` is the entity definition of the line (null keeps the queued one); the flag lets
    // the line through the game's repetition guard.
    virtual void addNewText(const runtime::Value& text, bool allowSpamming) = 0;

protected:
    ~Speaker() = default;  // never deleted through this interface: the entity owns the component
};

}  // namespace tarnwick::engine::ai
