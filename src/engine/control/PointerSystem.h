// Turns the stage's mouse or touch events into Pointer records read once per frame. Priority 2.
//
// Mouse mode (the desktop): one pointer fed by the mouse events. Touch mode: two pointers, the
// primary touch point in pointer 0 and one further touch point in pointer 1; touch points beyond
// those two are ignored until one of them ends. The listeners are attached in the system's
// second update after construction, so input during a scene's first engine update is not seen;
// the mouse's pointer then starts where the stage last saw the mouse (a move it missed
// included), so a scene entered under a resting mouse answers a click where the mouse is.
//
// Each update derives the press offset, the modifier keys from the key poller, the world
// positions through the current camera (left as they were while there is none) and, with two
// touches down, the pinch distance and centre. The records live as long as the system; the
// reset system clears their one-frame flags at the end of every engine update.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ecs/core/System.h"
#include "engine/control/Pointer.h"
#include "engine/rendering/cameras/fwd.h"
#include "platform/Stage.h"

namespace tarnwick::engine::control {

class PointerSystem : public ecs::core::System {
    QUENDREL_CLASS(PointerSystem)
public:
    static constexpr int TOUCH_POINTERS = 2;

    void addToEngine(ecs::core::Engine& engine, GameServices* game,
                     platform::DisplayObjectContainer* container) override;
    void removeFromEngine(ecs::core::Engine& engine) override;
    void init() override;
    int getSystemPriority() override { return 2; }
    void update(double time) override;

    virtual void registerEventHandlers();
    virtual void unregisterEventHandlers();

    rendering::CameraSystem* cameraSystem = nullptr;
    rendering::CameraComponent* camera = nullptr;
    // Shared so that a reader holding a record after the system let go of it still reads
    // valid (if no longer updated) memory.
    std::vector<std::shared_ptr<Pointer>> pointers;
    int frame = 1;

private:
    void onMouseMove(const platform::StageEvent& e);
    void updateFromMouseEvent(const platform::StageEvent& e);
    void onTouchBegin(const platform::StageEvent& e);
    void onTouchMove(const platform::StageEvent& e);
    void onTouchEnd(const platform::StageEvent& e);
    // The record of the event's touch point; null for one beyond the records' count.
    Pointer* touchPointer(const platform::StageEvent& e, bool begin);
    void listen(std::string_view type, void (PointerSystem::*handler)(const platform::StageEvent&));
    void listenFlag(std::string_view type, bool Pointer::*a, bool Pointer::*b, bool value, bool pressUpdate);

    platform::Stage* stage_ = nullptr;
    std::vector<std::pair<std::string_view, platform::ListenerId>> listeners_;
};

}  // namespace tarnwick::engine::control
