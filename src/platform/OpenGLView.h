// The display object whose render callback draws with OpenGL. Once per rendered frame, while
// it is on the stage and the GL context is live, the stage calls the callback with the
// context current and the default framebuffer's contents of this frame so far.
#pragma once

#include <functional>

#include "platform/Stage.h"

namespace platform {

class OpenGLView final : public DisplayObject {
public:
    using RenderCallback = std::function<void()>;

    // The desktop always has an OpenGL view.
    static bool isSupported() { return true; }

    // Replaces the callback; an empty one stops drawing. Safe to call from inside the callback
    // (the running callback finishes first; the new one runs from the next frame on).
    void setRender(RenderCallback callback) { callback_ = std::move(callback); }
    bool hasRender() const { return static_cast<bool>(callback_); }

    void render() override;
    // True while the stage draws the view (inside its render callback): the stage has just
    // cleared the window to its background, when it has one.
    bool rendering() const { return rendering_; }

private:
    RenderCallback callback_;
    bool rendering_ = false;
};

}  // namespace platform
