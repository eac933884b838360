/*
 * Turns the stage's key events into a set of held keys that isDown reads. Key-downs and key-ups go
 * through set, activation changes through clear, and the end of a frame through endFrame, which
 * carries out the releases that set put off.
 */
#include "platform/KeyPoll.h"

namespace platform {

KeyPoll::KeyPoll(Stage& stage)
    : stage_(stage),
      keyDown_(
          stage.addEventListener(events::KEY_DOWN, [this](const StageEvent& e) { set(e.keyCode, true); })),
      keyUp_(stage.addEventListener(events::KEY_UP, [this](const StageEvent& e) { set(e.keyCode, false); })),
      activate_(stage.addEventListener(events::ACTIVATE, [this](const StageEvent&) { clear(); })),
      deactivate_(stage.addEventListener(events::DEACTIVATE, [this](const StageEvent&) { clear(); })),
      exitFrame_(stage.addEventListener(events::EXIT_FRAME, [this](const StageEvent&) { endFrame(); })) {}

// The handlers captured this object's address, so none may stay registered once it is gone.
KeyPoll::~KeyPoll() {
    stage_.removeEventListener(events::KEY_DOWN, keyDown_);
    stage_.removeEventListener(events::KEY_UP, keyUp_);
    stage_.removeEventListener(events::ACTIVATE, activate_);
    stage_.removeEventListener(events::DEACTIVATE, deactivate_);
    stage_.removeEventListener(events::EXIT_FRAME, exitFrame_);
}

bool KeyPoll::isDown(int keyCode) const {
    // The range test comes first because the bitset's test throws on an index past its end.
    return keyCode >= 0 && keyCode < KEY_CODE_COUNT && down_.test(static_cast<std::size_t>(keyCode));
}

void KeyPoll::clear() {
    down_.reset();
    pressedThisFrame_.reset();
    releaseAtFrameEnd_.reset();
}

void KeyPoll::set(int keyCode, bool down) {
    if (keyCode < 0 || keyCode >= KEY_CODE_COUNT) return;
    const auto bit = static_cast<std::size_t>(keyCode);
    if (down) {
        down_.set(bit);
        pressedThisFrame_.set(bit);
        // A new press cancels a waiting release: down, up, down within one frame stays held.
        releaseAtFrameEnd_.reset(bit);
    } else if (framed_ && pressedThisFrame_.test(bit)) {
        releaseAtFrameEnd_.set(bit);  // no frame has seen this press yet
    } else {
        down_.reset(bit);
    }
}

void KeyPoll::endFrame() {
    framed_ = true;
    // Must run before the reset below, which forgets the keys to let go.
    down_ &= ~releaseAtFrameEnd_;
    releaseAtFrameEnd_.reset();
    pressedThisFrame_.reset();
}

}  // namespace platform
