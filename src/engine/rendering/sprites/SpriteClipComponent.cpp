#include "engine/rendering/sprites/SpriteClipComponent.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(SpriteClipComponent, "tarnwick.engine.rendering.SpriteClipComponent", &Component::staticClass(),
                      [](runtime::ClassBuilder<SpriteClipComponent>& b) {
                          b.field("group", &SpriteClipComponent::group);
                          b.constructor(componentConstructor<SpriteClipComponent>());
                      })

std::string SpriteClipComponent::toString() const { return "SpriteClip: " + (group.empty() ? std::string("null") : group); }

}  // namespace tarnwick::engine::rendering
