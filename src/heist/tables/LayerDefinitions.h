// The render-layer table of the game's data: each layer number as a static read and assigned
// by name ("LAYER_OBJECTS" and so on), for the "layer" of sprites, texts and cameras. The
// numbers are those of engine/rendering/layers/GameLayers.h. No instance is made.
#pragma once

#include "runtime/Bind.h"

namespace vesker {

class LayerDefinitions : public runtime::Object {
    QUENDREL_CLASS(LayerDefinitions)
};

}  // namespace vesker
