#include "platform/OpenGLView.h"

namespace platform {

void OpenGLView::render() {
    if (!callback_) return;
    // A copy, because the callback may replace or clear itself (the frame tick stops and
    // restarts inside its own frame when a scene switches).
    RenderCallback running = callback_;
    const bool outer = !rendering_;
    rendering_ = true;
    try {
        running();
    } catch (...) {
        if (outer) rendering_ = false;
        throw;
    }
    if (outer) rendering_ = false;
}

}  // namespace platform
