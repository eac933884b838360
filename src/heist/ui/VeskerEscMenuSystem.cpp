#include "heist/ui/VeskerEscMenuSystem.h"

#include "heist/ui/Package.h"
#include "runtime/Objects.h"

namespace vesker::ui {

QUENDREL_DEFINE_CLASS(VeskerEscMenuSystem, &ecs::core::System::staticClass(), [](runtime::ClassBuilder<VeskerEscMenuSystem>& b) {
    b.constructor([](runtime::Args) { return runtime::make<VeskerEscMenuSystem>(); });
})

}  // namespace vesker::ui
