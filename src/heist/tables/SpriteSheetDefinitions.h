// The game's texture atlases, in the seven groups a scene loads as a whole with its
// `loadSpritesheets`: each group maps a sheet key to its entry {"bitmap", "definitions",
// optional "heightmap", "pixelDensity", optional "mipmap"}. Keys starting "ui" are mostly
// screen sheets (density 1), plain keys world sheets (density 128, one game unit per 128
// pixels). The groups are statics read and assigned by name ("intro", "splash", …); every
// group holds entry records of its own. No instance is made.
#pragma once

#include "runtime/Bind.h"

namespace vesker {

class SpriteSheetDefinitions : public runtime::Object {
    QUENDREL_CLASS(SpriteSheetDefinitions)
public:
    enum Group { intro, splash, mission, hell, cube, animationTests, lightTests };
    // The group's current value (a string map of entries, unless data assigned another).
    static runtime::Value group(Group g);
};

}  // namespace vesker
