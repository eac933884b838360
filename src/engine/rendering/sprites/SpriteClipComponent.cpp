/*
 * Registers the clip group component and its group field with the runtime, and gives its text
 * form, in which an empty group name appears as "null".
 */
#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/sprites/SpriteClipComponent.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(SpriteClipComponent, &Component::staticClass(),
                      [](runtime::ClassBuilder<SpriteClipComponent>& b) {
                          QUENDREL_FIELD(b, group);
                          b.constructor(componentConstructor<SpriteClipComponent>());
                      })

std::string SpriteClipComponent::toString() const { return "SpriteClip: " + (group.empty() ? std::string("null") : group); }

}  // namespace tarnwick::engine::rendering
