#include "heist/components/DirectControlComponent.h"

namespace vesker::control {

QUENDREL_DEFINE_CLASS(DirectControlComponent, "vesker.control.DirectControlComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<DirectControlComponent>& b) {
                          b.constructor(tarnwick::engine::componentConstructor<DirectControlComponent>());
                      })

}  // namespace vesker::control
