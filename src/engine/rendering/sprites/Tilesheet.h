// The texture atlas: one GPU texture made from one image, an optional height-map texture of
// the same layout, and a table of named frames (rectangles of the image).
//
// Frames are defined in order (`addDefinition`); for each the atlas computes once, at
// definition time, the quad corners to draw it with and its texture coordinates, so drawing a
// sprite copies 8 + 8 floats and allocates nothing.
//
// Units and conventions:
// - Corners are pixels, centred on the untrimmed frame, y growing upwards; a trimmed frame
//   keeps its place inside the untrimmed one. Corner order: left-top, left-bottom,
//   right-bottom, right-top.
// - Texture coordinates are pixel positions divided by `uvWidth`/`uvHeight`, v growing
//   downwards (image rows). When the texture had to be padded to a power of two the image
//   sits in its top-left corner, so coordinates stay put; when it had to be scaled down the
//   whole image is resampled and the coordinates still span it.
// - `textureScale` (world units per pixel) is stored for the atlas's users; the atlas never
//   applies it.
// - Frame names group into sprites and animations at "_": "guard_walk_0001" is frame 1 of
//   the animation "walk" of the sprite "guard"; a name without "_" is the sprite's "default"
//   animation. Frames are also found by name + ".png" (`getIndiceByName`).
//
// The atlas reads no file format: SparrowTilesheet and TiledTilesheet fill it from their
// descriptions, the spritesheet manager makes one-frame atlases from single images. Its
// textures are managed GPU objects of the rendering context and come back after a context
// loss. Atlases given the same image object share its texture (a sheet whose height map is
// its own image, or two sheets of one file at different densities), so GL holds the picture
// once. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/rendering/gpu/fwd.h"
#include "runtime/Bind.h"

namespace tarnwick::engine::rendering {

// A rectangle in pixels: x, y of its top-left corner (image rows grow downwards), size.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool operator==(const Rectangle&) const = default;
};

class Tilesheet : public runtime::Object {
    QUENDREL_CLASS(Tilesheet)
public:
    // Animation name -> frame indices, in the order the animations were first defined.
    using AnimationTable = std::vector<std::pair<std::string, std::vector<int>>>;

    static constexpr std::string_view DELIMITER = "_";
    static constexpr std::string_view DEFAULT_ANIMATION_NAME = "default";

    // Sizes the texture to the context's limits (maxTextureSize, textureQuality, and powers
    // of two when the GPU needs them), pads or resamples the image to that size when it
    // differs, and makes the texture(s). `tileCount` frames are allocated; none is defined
    // yet. heightmap may be null.
    Tilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
              int tileCount, double textureScale = 1.0, bool mipmap = true);
    ~Tilesheet() override;

    // Stores the quad corners of frame `index`: region is its part of the image, frame the
    // untrimmed frame (x, y the region's offset in it, 0 or negative; width, height its size).
    virtual void addRectangle(int index, const Rectangle& region, const Rectangle& frame);
    virtual void addUVs(int index, const Rectangle& region);
    // Defines the next frame and returns its index. A name used before: the later frame wins
    // the name and is appended to (or, without "_", replaces) its animation.
    virtual int addDefinition(std::string_view name, const Rectangle& region, const Rectangle& frame);
    // The sprite's animations, or null when the atlas has no such sprite.
    virtual const AnimationTable* getAnimations(std::string_view spriteName) const;
    // Writes 8 floats: the 4 corners (x, y) of frame `index` times `scale`. An index that is no
    // frame of the atlas writes zeros (a degenerate quad).
    virtual void getVertices(float* out, int index, double scale = 1.0) const;
    // Writes 8 floats: the 4 corners (u, v) in the corner order of getVertices. flipXY turns
    // the texture a quarter (axes exchanged); flipX and flipY then act on the exchanged axes.
    virtual void getUVs(float* out, int index, bool flipX, bool flipY, bool flipXY) const;
    // The untrimmed frame and the image region of frame `index`; an index past the defined
    // slots gives (0, 0, 0, 0).
    virtual Rectangle getSize(int index) const;
    virtual Rectangle getFrameSize(int index) const;
    // The index of a frame by name + ".png"; 0 when there is none.
    virtual int getIndiceByName(std::string_view name) const;
    // `image` at the texture's size: padded with transparent pixels into the top-left corner
    // when the atlas image is smaller than the texture in either dimension, else resampled.
    virtual std::shared_ptr<Image> copyPixels(const Image& image) const;
    // Releases the textures and the frame table; the atlas is unusable afterwards (its frames
    // read as zeros). Safe to call twice.
    virtual void destroy();

    bool destroyed() const { return destroyed_; }
    int frameSlots() const { return static_cast<int>(sizes.size()); }

    int originalBitmapWidth = 0;
    int originalBitmapHeight = 0;
    int bitmapWidth = 0;  // the texture's size
    int bitmapHeight = 0;
    int uvWidth = 0;  // max(image size, texture size) per axis
    int uvHeight = 0;
    int tileCount = 0;  // frames defined so far; the index of the next definition
    double textureScale = 1.0;
    std::vector<float> vertices;  // per frame: left, top, right, bottom (pixels, y up)
    std::vector<float> uvs;       // per frame: left u, top v, right u, bottom v
    runtime::StringTable<AnimationTable> anims;  // sprite name -> its animations
    runtime::StringTable<int> nameToIndice;      // frame name + ".png" -> frame index
    std::vector<Rectangle> sizes;       // per frame: the untrimmed frame
    std::vector<Rectangle> rectangles;  // per frame: the region of the image
    Texture* texture = nullptr;           // null after destroy
    Texture* heightmapTexture = nullptr;  // null without a height map, and after destroy

private:
    // A texture the atlas draws with, shared by every atlas made from the same image object
    // with the same mipmapping (the context's sharedTextures).
    struct TextureUse {
        std::shared_ptr<Texture> texture;  // the object, as long as the atlas
        std::shared_ptr<Texture> use;      // its GL texture, until the atlas is destroyed
    };
    static TextureUse useTexture(RenderingContext& context, std::shared_ptr<Image> image, bool mipmap);
    static std::unique_ptr<Texture> makeTexture(RenderingContext& context, std::shared_ptr<Image> image, bool mipmap);
    bool validIndex(int index) const { return index >= 0 && index < frameSlots(); }

    bool destroyed_ = false;
    // The texture objects live as long as the atlas: a sprite that still points at a texture
    // of a destroyed atlas finds a texture without GL object (once no other atlas uses it),
    // never freed memory.
    TextureUse ownedTexture_;
    TextureUse ownedHeightmapTexture_;
};

}  // namespace tarnwick::engine::rendering
