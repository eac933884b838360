// Membership of an entity in a clip group. In a group, entities with a SpriteComponent are
// clipped; an entity without one is a clip source, whose rectangle is its collider's bounding
// box centred on its position (see SpriteClipSystem).
#pragma once

#include <string>

#include "ecs/Component.h"

namespace tarnwick::engine::rendering {

class SpriteClipComponent : public Component {
    QUENDREL_CLASS(SpriteClipComponent)
public:
    // "SpriteClip: " + group.
    std::string toString() const override;

    std::string group;  // the clip group's name; "" is no group
};

}  // namespace tarnwick::engine::rendering
