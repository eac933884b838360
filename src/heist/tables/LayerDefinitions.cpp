/*
 * Publishes the engine's layer numbers as statics that data can read and assign by name. An
 * assignment lands in the array here and leaves the GameLayers constants that C++ code uses
 * untouched.
 */
#include "heist/tables/LayerDefinitions.h"

#include "engine/rendering/layers/GameLayers.h"
#include "heist/tables/NamedStatics.h"
#include "heist/tables/Package.h"

namespace vesker {

namespace layers = tarnwick::engine::rendering::layers;

namespace {

// The by-name values, which start as the header's and change only by assignment from data.
tables::NamedConstant layerNumbers[] = {
    {"LAYER_BG", layers::LAYER_BG},
    {"LAYER_FLOOR", layers::LAYER_FLOOR},
    {"LAYER_FLOOR_OBJECTS", layers::LAYER_FLOOR_OBJECTS},
    {"LAYER_OBJECTS", layers::LAYER_OBJECTS},
    {"LAYER_OVERHEAD", layers::LAYER_OVERHEAD},
    {"LAYER_LIGHTING", layers::LAYER_LIGHTING},
    {"LAYER_IN_GAME_UI", layers::LAYER_IN_GAME_UI},
    {"LAYER_UI", layers::LAYER_UI},
    {"LAYER_GOONS", layers::LAYER_GOONS},
    {"LAYER_LOS", layers::LAYER_LOS},
};

}  // namespace

// The statics keep references into layerNumbers, so the array must live as long as the class.
QUENDREL_DEFINE_CLASS(LayerDefinitions, nullptr, [](runtime::ClassBuilder<LayerDefinitions>& b) {
    tables::addNamedConstants(b, layerNumbers);
})

}  // namespace vesker
