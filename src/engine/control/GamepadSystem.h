// Game controllers: the platform's controller events kept as one Gamepad record per device
// (axes and buttons), handed every frame to the GamepadComponents that follow the device.
// Priority 2, with the raw pointer input. No scene adds it.
//
// A device's record appears with its first axis, hat or button event. When the device is
// unplugged its record stays, with every button up and every axis at rest, so nothing that
// follows it keeps acting on the last state it sent. Ball motion and device arrival are not
// used; they only write a trace line.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "ecs/core/Node.h"
#include "ecs/tools/ListIteratingSystem.h"
#include "engine/control/GamepadComponent.h"
#include "platform/Stage.h"

namespace tarnwick::engine::control {

// One device's state: axes by index, buttons by index (a button never reported has no entry).
class Gamepad : public runtime::Object {
    QUENDREL_CLASS(Gamepad)
public:
    struct Axis {
        double x = 0, y = 0, z = 0;
        bool operator==(const Axis&) const = default;
    };

    // Creates the axis at (0, 0, 0) when missing, then sets it.
    virtual void setAxis(int axis, double x, double y, double z);
    virtual void setButton(int button, bool pressed);
    // Lets go of the axes; the record is not used afterwards.
    virtual void dispose();

    std::map<int, Axis> axes;
    std::map<int, bool> buttons;
};

struct GamepadNode : ecs::core::Node {
    GamepadComponent* gamepad = nullptr;
    static const ecs::core::NodeClass& nodeClass();
};

class GamepadSystem : public ecs::tools::ListIteratingSystemOf<GamepadNode> {
    QUENDREL_CLASS(GamepadSystem)
public:
    void addToEngine(ecs::core::Engine& engine, GameServices* game, platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    int getSystemPriority() override { return 2; }
    void updateNode(GamepadNode* node, double time) override;

    virtual void onAxisMove(const platform::StageEvent& event);
    virtual void onBallMove(const platform::StageEvent& event);
    virtual void onButtonDown(const platform::StageEvent& event);
    virtual void onButtonUp(const platform::StageEvent& event);
    virtual void onDeviceAdded(const platform::StageEvent& event);
    virtual void onDeviceRemoved(const platform::StageEvent& event);
    virtual void onHatMove(const platform::StageEvent& event);

    std::map<int, runtime::Ref<Gamepad>> gamepads;  // by device id

private:
    // The device's record, made on its first event.
    Gamepad& record(const platform::StageEvent& event);
    void listen(std::string_view type, void (GamepadSystem::*handler)(const platform::StageEvent&));

    platform::Stage* stage_ = nullptr;
    std::vector<std::pair<std::string_view, platform::ListenerId>> listeners_;
};

}  // namespace tarnwick::engine::control
