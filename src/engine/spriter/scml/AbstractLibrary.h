// The drawing side of playback: playback knows where every image of a character is and hands
// each visible one to a library, one `addGraphic` call per image in drawing order; the
// library decides what it becomes on screen. The engine's library (BrillLibrary) turns the
// images into child sprites of the character.
//
// The placement handed to addGraphic is playback's shared scratch: read it before
// returning, the next image's placement overwrites it. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/spriter/scml/SpatialInfo.h"
#include "engine/spriter/scml/fwd.h"
#include "runtime/Value.h"

namespace tarnwick::engine::spriter {

class AbstractLibrary {
public:
    explicit AbstractLibrary(std::string basePath = {}) : _basePath(std::move(basePath)) {}
    virtual ~AbstractLibrary() = default;

    // What a library does not override raises the text "must be overrided".
    virtual void setRoot(std::string_view root);
    virtual runtime::Value getFile(std::string_view name);
    virtual void clear();
    // One visible image: the document, the reference's timeline and key indices, the image
    // file, its world placement and the file's pivot.
    virtual void addGraphic(ScmlObject& document, int timeline, int key, SpriterFile& file,
                            const SpatialInfo& placement, double pivotX, double pivotY);

    // The placement of the image's top-left corner (y negated, angle brought into 0..360).
    SpatialInfo compute(const SpatialInfo& placement, const PivotInfo& pivot, double width, double height) const;
    // The image's four corners (y negated), turned about the placement.
    Quadrilateral computeRectCoordinates(const SpatialInfo& placement, const PivotInfo& pivot, double width,
                                         double height) const;
    virtual void render() {}
    virtual void destroy() {}

    std::string _basePath;  // stored only
};

}  // namespace tarnwick::engine::spriter
