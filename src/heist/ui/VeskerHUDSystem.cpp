#include "heist/ui/VeskerHUDSystem.h"

#include "heist/ui/Package.h"
#include "runtime/Objects.h"

namespace vesker::ui {

QUENDREL_DEFINE_CLASS(VeskerHUDSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<VeskerHUDSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<VeskerHUDSystem>(); });
})

}  // namespace vesker::ui
