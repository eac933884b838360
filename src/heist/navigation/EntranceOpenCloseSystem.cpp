#include "heist/navigation/EntranceOpenCloseSystem.h"

#include "heist/navigation/Package.h"
#include "runtime/Objects.h"

namespace vesker::navigation {

QUENDREL_DEFINE_CLASS(EntranceOpenCloseSystem, &ecs::core::System::staticClass(),
                      [](runtime::ClassBuilder<EntranceOpenCloseSystem>& b) {
                          b.constructor([](runtime::Args) { return runtime::make<EntranceOpenCloseSystem>(); });
                      })

}  // namespace vesker::navigation
