// The collision category table of the game's data: each category bit as a static read and
// assigned by name ("CC_WALLS" and so on), for a collider's "collisionGroup", "collidesWith"
// and "senses". No instance is made.
#pragma once

#include "runtime/Bind.h"

namespace vesker {

class CollisionCategoryDefinitions : public runtime::Object {
    QUENDREL_CLASS(CollisionCategoryDefinitions)
};

}  // namespace vesker
