/*
 * Cuts an atlas picture into named frames read from an XML text. The public constructor parses the
 * text first and passes the frame list to the private one, which needs its length for the base
 * class and then adds one definition per frame. A broken document raises out of parse, while a
 * frame reaching outside the picture is only made empty and counted. framesOutsideLine later turns
 * that count into one sentence.
 */
#include "engine/rendering/sprites/SparrowTilesheet.h"

#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>
#include <utility>

#include "engine/rendering/gpu/Package.h"
#include "runtime/Reflect.h"

namespace tarnwick::engine::rendering {

QUENDREL_DEFINE_CLASS(SparrowTilesheet, &Tilesheet::staticClass(),
                      [](runtime::ClassBuilder<SparrowTilesheet>&) {})

namespace {

[[noreturn]] void fail(const std::string& why) { runtime::raise(runtime::Value("Sparrow atlas: " + why)); }

// The index is the zero-based position that parse counts, and serves the error message alone.
pugi::xml_attribute required(const pugi::xml_node& node, const char* name, int index) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) fail("SubTexture " + std::to_string(index) + " has no \"" + name + "\"");
    return a;
}

// A missing attribute raises, but text that is no number does not: as_double turns it into 0. It
// can also yield NaN or infinity, which inside rejects later.
double decimal(const pugi::xml_node& node, const char* name, int index) {
    return required(node, name, index).as_double();
}

// Integer attributes: leading blanks and a sign, then digits; anything else counts as 0.
int integer(const pugi::xml_node& node, const char* name, int index) {
    const char* text = required(node, name, index).value();
    // Base 10 is fixed so that a leading zero does not mean octal: "010" is 10, and "-2px" is -2.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

std::vector<SparrowTilesheet::Frame> SparrowTilesheet::parse(std::string_view xml) {
    pugi::xml_document doc;
    // The size is passed because a string_view need not end in a zero byte.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) fail(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    std::vector<Frame> frames;
    int index = 0;
    // A document without a root element also gets here: pugixml then hands out null nodes, the
    // loop does not run, and the empty list raises below.
    for (pugi::xml_node sub = root.child("SubTexture"); sub; sub = sub.next_sibling("SubTexture"), ++index) {
        Frame f;
        f.name = required(sub, "name", index).value();
        f.region = {decimal(sub, "x", index), decimal(sub, "y", index), decimal(sub, "width", index),
                    decimal(sub, "height", index)};
        // frameX alone decides; once it is present, the other three become required and raise when
        // missing.
        if (sub.attribute("frameX")) {
            f.frame = {static_cast<double>(integer(sub, "frameX", index)),
                       static_cast<double>(integer(sub, "frameY", index)),
                       static_cast<double>(integer(sub, "frameWidth", index)),
                       static_cast<double>(integer(sub, "frameHeight", index))};
        } else {
            f.frame = {0, 0, f.region.width, f.region.height};
        }
        frames.push_back(std::move(f));
    }
    if (frames.empty()) fail("no SubTexture element");
    return frames;
}

SparrowTilesheet::SparrowTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                                   std::shared_ptr<Image> heightmap, std::string_view definitionsXml,
                                   double textureScale, bool mipmap)
    : SparrowTilesheet(context, std::move(bitmap), std::move(heightmap), parse(definitionsXml), textureScale,
                       mipmap) {}

SparrowTilesheet::SparrowTilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap,
                                   std::shared_ptr<Image> heightmap, std::vector<Frame> frames, double textureScale,
                                   bool mipmap)
    : Tilesheet(context, std::move(bitmap), std::move(heightmap), static_cast<int>(frames.size()), textureScale,
                mipmap) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Touching the edge is allowed: in a picture 64 wide, x 32 with width 32 fits, and width
        // 33 does not.
        if (inside(f.region, originalBitmapWidth, originalBitmapHeight)) {
            addDefinition(f.name, f.region, f.frame);
            continue;
        }
        if (!framesOutside++) firstFrameOutside = "SubTexture " + std::to_string(i) + " \"" + f.name + "\"";
        // Skipping the frame instead would shift the index of those after it, and animations refer
        // to frames by index.
        addDefinition(f.name, {}, {});
    }
}

bool SparrowTilesheet::inside(const Rectangle& r, double width, double height) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= width &&
           r.y + r.height <= height;
}

std::optional<std::string> SparrowTilesheet::framesOutsideLine() const {
    if (framesOutside == 0) return std::nullopt;
    return std::to_string(framesOutside) + " of " + std::to_string(tileCount) +
           " frames are not rectangles inside the " + std::to_string(originalBitmapWidth) + " x " +
           std::to_string(originalBitmapHeight) + " picture (the first: " + firstFrameOutside +
           "); they draw nothing";
}

}  // namespace tarnwick::engine::rendering
