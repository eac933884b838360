// An atlas cut by a Sparrow texture-atlas document: one `SubTexture` element per frame, in
// document order, under the document's first element (whose own name and attributes are not
// read).
//
//   <SubTexture name="guard_walk_0002" x="32" y="0" width="30" height="46"
//               frameX="-1" frameY="-2" frameWidth="32" frameHeight="48"/>
//
// "x", "y", "width" and "height" are decimals (fractions kept); the four frame attributes are
// integers (text that does not start with one counts as 0) and are read only when "frameX" is
// present; without it the frame is untrimmed: (0, 0, width, height). Other attributes (a
// rotation flag, pivots) are ignored: rotated regions are not supported.
//
// A document that is not well formed, has no SubTexture, or misses a required attribute
// makes construction throw runtime::Failure with the reason; the spritesheet manager catches
// it and reports the file. A frame whose region is not a rectangle inside the picture (past an
// edge, negative, NaN or infinite) keeps its place and name but draws nothing (an empty
// region and frame): it would sample what lies beyond the picture's edges. The sheet counts
// them, and the manager traces them in one line with the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rendering/sprites/Tilesheet.h"

namespace tarnwick::engine::rendering {

class SparrowTilesheet : public Tilesheet {
    QUENDREL_CLASS(SparrowTilesheet)
public:
    struct Frame {
        std::string name;
        Rectangle region;  // the frame's part of the image
        Rectangle frame;   // the untrimmed frame
    };

    // definitionsXml is the document's text, not a path.
    SparrowTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                     std::string_view definitionsXml, double textureScale = 1.0, bool mipmap = true);

    // The frames of a document, in document order; throws runtime::Failure as construction
    // does.
    static std::vector<Frame> parse(std::string_view definitionsXml);
    // Whether a region is a rectangle (finite, of no negative side) inside a picture of the size.
    static bool inside(const Rectangle& region, double width, double height);
    // What the frames outside the picture are, for the trace line; nullopt when there are none.
    std::optional<std::string> framesOutsideLine() const;

    int framesOutside = 0;          // frames made empty, their regions not inside the picture
    std::string firstFrameOutside;  // the first of them: "SubTexture <index> "<name>""

private:
    SparrowTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                     std::vector<Frame> frames, double textureScale, bool mipmap);
};

}  // namespace tarnwick::engine::rendering
