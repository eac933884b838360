// Direct control (priority 5, with the AI and the camera control, before path following and
// steering): up to six players steer one character each in real time, four on the keyboard
// (the key blocks of DirectControlComponent) and two on game controllers. Each player turns
// and moves its character through a DirectInputBehavior, fires its equipped weapon and cycles
// the carried items to equip the next one. Every frame the camera rig (the entity named
// "cameraRig") is zoomed at once so that all members fit on the stage, and moved a tenth of
// the way toward their centre. No scene of the game adds it.
//
// Player numbers are handed out in the order members join (unless a definition presets one
// with `_initialized`) and never reused; a member keeps its behaviour, filter and number when
// it leaves. Members past the keyboard and controller counts are never updated. Members are
// visited in node-list order; nothing here draws random numbers.
#pragma once

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/ai/fwd.h"
#include "engine/control/fwd.h"
#include "engine/core/fwd.h"
#include "engine/steering/fwd.h"
#include "heist/components/fwd.h"
#include "runtime/Value.h"

namespace vesker::control {

class DirectInputBehavior;

// Which component of a controller's axis entry an axis definition reads: "Axis.x" and so on.
enum class Axis { x, y, z };
const runtime::Enum& axisEnum();

struct DirectControlNode : ecs::core::Node {
    DirectControlComponent* control = nullptr;
    tarnwick::engine::core::TransformComponent* transform = nullptr;
    tarnwick::engine::steering::SteeringComponent* steering = nullptr;
    components::InventoryComponent* inventory = nullptr;
    tarnwick::engine::control::GamepadComponent* gamepad = nullptr;
    tarnwick::engine::ai::AIComponent* ai = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class DirectControlSystem : public ecs::tools::ListIteratingSystemOf<DirectControlNode> {
    QUENDREL_CLASS(DirectControlSystem)
public:
    bool needsGame() const override { return true; }
    // Declared stick thresholds; nothing here reads them.
    static constexpr double MOVEMENT_THRESHOLD_X = 0.5;
    static constexpr double MOVEMENT_THRESHOLD_Y = 0.3;
    // Controller definitions: records {fireButton, cycleButton, moveAxis, turnAxis}, each axis
    // {index, axis (an Axis), inverse, threshold}. The first controller player uses tovin's,
    // the others xbox's. Assignable by name.
    static runtime::Value& xboxDefinition();
    static runtime::Value& tovinDefinition();

    void update(double time) override;
    void init() override;
    int getSystemPriority() override { return 5; }
    void updateNode(DirectControlNode* node, double time) override;
    // Puts the direct-input behaviour and, in place of every filter, the slide-killing filter
    // on the new member; numbers it and picks its controller.
    void nodeAdded(DirectControlNode* node) override;
    // Camera framing; nothing happens without members, a camera rig or a stage.
    virtual void lookAtEntities();
    // The axis definition's component of the controller's axis entry (negated when
    // `inverse`); 0 without that entry.
    virtual double getAxisValue(tarnwick::engine::control::Gamepad* gamepad,
                                const runtime::Value& axisDefinition);
    // Plans equipping the next carried item that can be equipped, after the equipped one,
    // and puts that plan at the front of the current plan.
    virtual void cycleInventoryItem(DirectControlNode* node);

    int playerCount = 0;  // numbers handed out so far; never decreases
    int maxKeyboardPlayerCount = 4;
    int maxGamepadPlayerCount = 2;
    runtime::Ref<ecs::core::Entity> cameraRig;  // found by name on the first update that can
    runtime::Ref<tarnwick::engine::core::TransformComponent> cameraTransform;

private:
    // The held inputs of a keyboard or controller player: the behaviour's flags, shoot and
    // cycle. A controller player's input is skipped (false) without a controller record or
    // a controller definition.
    void readKeyboard(DirectControlNode& node, DirectInputBehavior& behavior, bool& shoot, bool& cycle);
    bool readController(DirectControlNode& node, DirectInputBehavior& behavior, bool& shoot, bool& cycle);
    void shoot(DirectControlNode& node);

    tarnwick::engine::ai::AISystem* aiSystem_ = nullptr;
};

}  // namespace vesker::control
