#include "platform/OpenGLView.h"

#include <utility>

namespace platform {

void OpenGLView::render() {
    if (!callback_) return;
    // A copy, because the callback may replace or clear itself (the frame tick stops and
    // restarts inside its own frame when a scene switches).
    RenderCallback running = callback_;
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{rendering_, std::exchange(rendering_, true)};
    running();
}

}  // namespace platform
