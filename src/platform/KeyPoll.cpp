#include "platform/KeyPoll.h"

namespace platform {

KeyPoll::KeyPoll(Stage& stage)
    : stage_(stage),
      keyDown_(
          stage.addEventListener(events::KEY_DOWN, [this](const StageEvent& e) { set(e.keyCode, true); })),
      keyUp_(stage.addEventListener(events::KEY_UP, [this](const StageEvent& e) { set(e.keyCode, false); })),
      activate_(stage.addEventListener(events::ACTIVATE, [this](const StageEvent&) { clear(); })),
      deactivate_(stage.addEventListener(events::DEACTIVATE, [this](const StageEvent&) { clear(); })) {}

KeyPoll::~KeyPoll() {
    stage_.removeEventListener(events::KEY_DOWN, keyDown_);
    stage_.removeEventListener(events::KEY_UP, keyUp_);
    stage_.removeEventListener(events::ACTIVATE, activate_);
    stage_.removeEventListener(events::DEACTIVATE, deactivate_);
}

bool KeyPoll::isDown(int keyCode) const {
    return keyCode >= 0 && keyCode < KEY_CODE_COUNT && down_.test(static_cast<std::size_t>(keyCode));
}

void KeyPoll::set(int keyCode, bool down) {
    if (keyCode >= 0 && keyCode < KEY_CODE_COUNT) down_.set(static_cast<std::size_t>(keyCode), down);
}

}  // namespace platform
