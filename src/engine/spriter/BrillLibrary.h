// The engine's drawing library: every image of a character becomes a child entity of it with
// a manual SpriteComponent and a TransformComponent. The i-th image of a frame goes to the
// i-th child (`SpriterComponent::spriteMap`), made when a frame first draws that many images
// and reused afterwards, so steady frames make no entities. One library serves every
// character of a scene; all bookkeeping is in the characters' components.
//
// A child's transform takes the image's centre in game units (128 document pixels to one),
// the rotation 2π − angle and the image's scale, written in place without change signals
// (the image children have no children). The sprite is refreshed through its setters.
// Surplus children and the character's alpha are the Spriter system's business.
#pragma once

#include "ecs/fwd.h"
#include "engine/spriter/scml/AbstractLibrary.h"

namespace tarnwick::engine::spriter {

class BrillLibrary : public AbstractLibrary {
public:
    BrillLibrary(std::string basePath, ecs::core::Engine* engine_) : AbstractLibrary(std::move(basePath)), engine(engine_) {}

    // The document must belong to a component (its `spriterComponent` set). The timeline and
    // key indices are not used.
    void addGraphic(ScmlObject& document, int timeline, int key, SpriterFile& file, const SpatialInfo& placement,
                    double pivotX, double pivotY) override;

    ecs::core::Engine* engine;  // where the child images are added
};

}  // namespace tarnwick::engine::spriter
