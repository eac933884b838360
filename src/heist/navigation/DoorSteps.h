// The plan steps on doors: "close", "unlock", "lock" and "pickLock". Each node stands for the
// entrance entity the order names (normally the door's gate, whose parent is the door) and
// writes the step back as {name, {entranceEntity}}.
#pragma once

#include <optional>

#include "ecs/core/Entity.h"
#include "engine/ai/AINode.h"
#include "engine/ai/StepParams.h"
#include "engine/ai/StepResult.h"
#include "geom/Vec2.h"

namespace vesker::navigation {

// The params of every door step.
struct EntranceStep {
    runtime::Ref<ecs::core::Entity> entranceEntity;
    QUENDREL_PARAMS(entranceEntity)
};

namespace steps {
inline constexpr const char* kClose = "close";
inline constexpr const char* kUnlock = "unlock";
inline constexpr const char* kLock = "lock";
inline constexpr const char* kPickLock = "pickLock";
}  // namespace steps

// A door step's node: its entity is the entrance entity.
class EntranceStepAINode : public tarnwick::engine::ai::AINode {
    QUENDREL_CLASS(EntranceStepAINode)
public:
    runtime::Value toStep() override;

protected:
    EntranceStepAINode(ecs::core::Entity* entrance, const char* stepName);

private:
    const char* stepName_;
};

class CloseAINode final : public EntranceStepAINode {
    QUENDREL_CLASS(CloseAINode)
public:
    explicit CloseAINode(ecs::core::Entity* entrance = nullptr) : EntranceStepAINode(entrance, steps::kClose) {}
};

// A lock step: the first time it comes up it puts the timed special action "fiddleWithLock"
// in front of itself; the next time it changes the door.
class LockStepAINode : public EntranceStepAINode {
    QUENDREL_CLASS(LockStepAINode)
public:
    bool specialActionGenerated = false;

protected:
    using EntranceStepAINode::EntranceStepAINode;
};

class UnlockAINode final : public LockStepAINode {
    QUENDREL_CLASS(UnlockAINode)
public:
    explicit UnlockAINode(ecs::core::Entity* entrance = nullptr) : LockStepAINode(entrance, steps::kUnlock) {}
};

class LockAINode final : public LockStepAINode {
    QUENDREL_CLASS(LockAINode)
public:
    explicit LockAINode(ecs::core::Entity* entrance = nullptr) : LockStepAINode(entrance, steps::kLock) {}
};

class PickLockAINode final : public LockStepAINode {
    QUENDREL_CLASS(PickLockAINode)
public:
    explicit PickLockAINode(ecs::core::Entity* entrance = nullptr) : LockStepAINode(entrance, steps::kPickLock) {}
};

// What the lock steps ask of the heist's special actions, implemented by the special-action
// system and found among the engine's systems.
class LockFiddling {
public:
    // The plan steps of `entity`'s special action "fiddleWithLock" for `duration` seconds with
    // its progress shown at `where`; none when its special actions lack that name.
    virtual std::optional<tarnwick::engine::ai::StepResult> fiddleWithLock(double duration, geom::Vec2 where,
                                                                            ecs::core::Entity* entity) = 0;

protected:
    ~LockFiddling() = default;
};

}  // namespace vesker::navigation
