/*
 * Turns the stage's controller events into per-device state and hands that state to entities. The
 * listeners write axes and buttons into the `gamepads` map as events arrive, while the frame
 * update only looks up each component's device id there and links the record it finds. Listening
 * starts in addToEngine and ends in removeFromEngine, and both must work on the same stage.
 */
#include "engine/control/GamepadSystem.h"

#include "engine/control/Package.h"
#include "engine/services/GameServices.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::control {

namespace ev = platform::events;
using platform::StageEvent;

void Gamepad::setAxis(int axis, double x, double y, double z) { axes[axis] = {x, y, z}; }

void Gamepad::setButton(int button, bool pressed) { buttons[button] = pressed; }

void Gamepad::dispose() { axes.clear(); }

QUENDREL_DEFINE_NODE(GamepadNode, gamepad)

void GamepadSystem::listen(std::string_view type, void (GamepadSystem::*handler)(const StageEvent&)) {
    // The listener captures `this`, so it must be removed before the system goes away. The type is
    // kept beside the id because removal asks for both.
    listeners_.emplace_back(type, stage_->addEventListener(type, [this, handler](const StageEvent& e) {
                                (this->*handler)(e);
                            }));
}

void GamepadSystem::addToEngine(ecs::core::Engine& e, GameServices* g, platform::DisplayObjectContainer* c) {
    ListIteratingSystemOf::addToEngine(e, g, c);
    gamepads.clear();
    stage_ = g ? g->get_mainStage() : nullptr;
    // Without a stage no listener is added, so removeFromEngine has none to remove and does not
    // touch the null pointer.
    if (!stage_) return;
    listen(ev::AXIS_MOVE, &GamepadSystem::onAxisMove);
    listen(ev::BALL_MOVE, &GamepadSystem::onBallMove);
    listen(ev::BUTTON_DOWN, &GamepadSystem::onButtonDown);
    listen(ev::BUTTON_UP, &GamepadSystem::onButtonUp);
    listen(ev::DEVICE_ADDED, &GamepadSystem::onDeviceAdded);
    listen(ev::DEVICE_REMOVED, &GamepadSystem::onDeviceRemoved);
    listen(ev::HAT_MOVE, &GamepadSystem::onHatMove);
}

void GamepadSystem::removeFromEngine(ecs::core::Engine& e) {
    ListIteratingSystemOf::removeFromEngine(e);
    for (auto& [device, pad] : gamepads) pad->dispose();
    gamepads.clear();
    // Needs `stage_`, so it runs before the pointer is cleared.
    for (const auto& [type, id] : listeners_) stage_->removeEventListener(type, id);
    listeners_.clear();
    stage_ = nullptr;
}

void GamepadSystem::updateNode(GamepadNode* node, double) {
    GamepadComponent& c = *node->gamepad;
    // Uses find because [] would insert a null record for an id that has sent nothing, and
    // removeFromEngine calls dispose through each entry.
    const auto it = gamepads.find(c.id);
    c.gamepad = it != gamepads.end() ? it->second : nullptr;
}

Gamepad& GamepadSystem::record(const StageEvent& event) {
    runtime::Ref<Gamepad>& pad = gamepads[event.device];
    if (!pad) pad = runtime::make<Gamepad>();
    return *pad;
}

namespace {
// A device that reports fewer axes reads 0 for the rest: with values {0.5, -1}, onAxisMove sets
// axis 0 to (0.5, -1, 0) and axes 1, 3 and 4 to (0, 0, 0).
double axisValue(const StageEvent& e, std::size_t i) { return i < e.axis.size() ? e.axis[i] : 0.0; }
}  // namespace

void GamepadSystem::onAxisMove(const StageEvent& event) {
    Gamepad& pad = record(event);
    pad.setAxis(0, axisValue(event, 0), axisValue(event, 1), 0);
    // The second pair is values 2 and 5, not 2 and 3. Values 3 and 4 get axes of their own, and
    // axis 2 is left to onHatMove.
    pad.setAxis(1, axisValue(event, 2), axisValue(event, 5), 0);
    pad.setAxis(3, axisValue(event, 3), 0, 0);
    pad.setAxis(4, axisValue(event, 4), 0, 0);
}

void GamepadSystem::onHatMove(const StageEvent& event) {
    record(event).setAxis(2, axisValue(event, 0), axisValue(event, 1), 0);
}

void GamepadSystem::onButtonDown(const StageEvent& event) { record(event).setButton(event.id, true); }

void GamepadSystem::onButtonUp(const StageEvent& event) { record(event).setButton(event.id, false); }

void GamepadSystem::onBallMove(const StageEvent&) { TRACE("onBallMove not implemented"); }

void GamepadSystem::onDeviceAdded(const StageEvent&) { TRACE("onDeviceAdded not implemented"); }

// An unplugged device keeps its record and its last state.
void GamepadSystem::onDeviceRemoved(const StageEvent&) { TRACE("onDeviceRemoved not implemented"); }

QUENDREL_DEFINE_CLASS(Gamepad, nullptr, [](runtime::ClassBuilder<Gamepad>& b) {
    QUENDREL_METHODS(b, setAxis, setButton, dispose);
    b.constructor([](runtime::Args) { return runtime::make<Gamepad>(); });
})

QUENDREL_DEFINE_CLASS(GamepadSystem, &ecs::tools::ListIteratingSystem::staticClass(),
                      [](runtime::ClassBuilder<GamepadSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<GamepadSystem>(); });
                      })

}  // namespace tarnwick::engine::control
