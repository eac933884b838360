// The pause menu (package vesker.ui), priority 17. Only what the HUD asks of it: whether the
// menu is showing. It builds no menu and hears no keys yet; the pause-menu work completes it.
#pragma once

#include "ecs/core/System.h"

namespace vesker::ui {

class VeskerEscMenuSystem : public ecs::core::System {
    QUENDREL_CLASS(VeskerEscMenuSystem)
public:
    int getSystemPriority() override { return 17; }

    bool isShowing = false;
};

}  // namespace vesker::ui
