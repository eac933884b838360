/*
 * Turns one image, with an optional height map, into textures plus a table of frames to draw from.
 * The constructor settles the texture size, fits the images to it and gets the textures through a
 * cache in the rendering context, so atlases over the same image share them. Frames follow through
 * addDefinition, which takes the next index, stores quad corners and texture coordinates under it,
 * and files it by name and by sprite and animation. getVertices and getUVs then expand an index
 * into corners in matching order. destroy empties the tables and gives up the textures, whose
 * storage goes with their last user.
 */
#include "engine/rendering/sprites/Tilesheet.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "runtime/Assert.h"
#include "runtime/Objects.h"
#include "util/MathUtils.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

namespace {

Value rectangleValue(const Rectangle& r) {
    auto out = runtime::newRecord();
    out->set("x", Value(r.x));
    out->set("y", Value(r.y));
    out->set("width", Value(r.width));
    out->set("height", Value(r.height));
    return Value(out);
}

Rectangle rectangleFrom(const Value& v) {
    return {runtime::fromValue<double>(runtime::getField(v, "x")), runtime::fromValue<double>(runtime::getField(v, "y")),
            runtime::fromValue<double>(runtime::getField(v, "width")),
            runtime::fromValue<double>(runtime::getField(v, "height"))};
}

Value intsValue(const std::vector<int>& ints) {
    auto out = runtime::newArray();
    for (int i : ints) out->push(Value(i));
    return Value(out);
}

Value floatsValue(const float* f, std::size_t n) {
    auto out = runtime::newArray();
    for (std::size_t i = 0; i < n; ++i) out->push(Value(static_cast<double>(f[i])));
    return Value(out);
}

// A by-name caller passes an Array to fill; its first 8 items receive the floats.
void writeInto(const Value& target, const float* f) {
    auto* arr = target.as<runtime::Array>();
    if (!arr) return;
    // A shorter array grows to 8 items; a longer one keeps its length and whatever follows the
    // first 8.
    if (arr->items.size() < 8) arr->items.resize(8);
    for (std::size_t i = 0; i < 8; ++i) arr->items[i] = Value(static_cast<double>(f[i]));
}

Value animationTableValue(const Tilesheet::AnimationTable& table) {
    auto out = runtime::make<runtime::StringMap>();
    for (const auto& [name, frames] : table) out->map.set(name, intsValue(frames));
    return Value(out);
}

}  // namespace

// Access by name: the raw methods convert their arguments, call the C++ method and wrap its
// result. The container fields are built anew at every read, so a caller that changes the returned
// array or map does not change the atlas.
QUENDREL_DEFINE_CLASS(Tilesheet, nullptr,
                      [](runtime::ClassBuilder<Tilesheet>& b) {
                          using T = Tilesheet;
                          QUENDREL_FIELDS(b, originalBitmapWidth, originalBitmapHeight, bitmapWidth,
                                          bitmapHeight, uvWidth, uvHeight, tileCount, textureScale);
                          b.field("vertices", [](T& t) { return floatsValue(t.vertices.data(), t.vertices.size()); });
                          b.field("uvs", [](T& t) { return floatsValue(t.uvs.data(), t.uvs.size()); });
                          b.field("anims", [](T& t) {
                              auto out = runtime::make<runtime::StringMap>();
                              for (const auto& [sprite, table] : t.anims) out->map.set(sprite, animationTableValue(table));
                              return Value(out);
                          });
                          b.field("nameToIndice", [](T& t) {
                              auto out = runtime::make<runtime::StringMap>();
                              for (const auto& [name, index] : t.nameToIndice) out->map.set(name, Value(index));
                              return Value(out);
                          });
                          // These are the untrimmed frames; "rectangles" below holds the regions
                          // cut from the image.
                          b.field("sizes", [](T& t) {
                              auto out = runtime::newArray();
                              for (const Rectangle& r : t.sizes) out->push(rectangleValue(r));
                              return Value(out);
                          });
                          b.field("rectangles", [](T& t) {
                              auto out = runtime::newArray();
                              for (const Rectangle& r : t.rectangles) out->push(rectangleValue(r));
                              return Value(out);
                          });
                          b.methodRaw("addRectangle", [](T& t, runtime::Args a) {
                              t.addRectangle(runtime::fromValue<int>(runtime::argAt(a, 0)), rectangleFrom(runtime::argAt(a, 1)),
                                             rectangleFrom(runtime::argAt(a, 2)));
                              return Value();
                          });
                          b.methodRaw("addUVs", [](T& t, runtime::Args a) {
                              t.addUVs(runtime::fromValue<int>(runtime::argAt(a, 0)), rectangleFrom(runtime::argAt(a, 1)));
                              return Value();
                          });
                          b.methodRaw("addDefinition", [](T& t, runtime::Args a) {
                              return Value(t.addDefinition(runtime::fromValue<std::string>(runtime::argAt(a, 0)),
                                                           rectangleFrom(runtime::argAt(a, 1)),
                                                           rectangleFrom(runtime::argAt(a, 2))));
                          });
                          b.methodRaw("getAnimations", [](T& t, runtime::Args a) {
                              // A sprite without animations gives a null value, not an empty map.
                              const auto* table = t.getAnimations(runtime::fromValue<std::string>(runtime::argAt(a, 0)));
                              return table ? animationTableValue(*table) : Value();
                          });
                          b.methodRaw("getVertices", [](T& t, runtime::Args a) {
                              float out[8];
                              const Value scale = runtime::argAt(a, 2);
                              // A null scale counts as 1, so that it does not depend on how null
                              // converts to a number.
                              t.getVertices(out, runtime::fromValue<int>(runtime::argAt(a, 1)),
                                            scale.isNull() ? 1.0 : runtime::fromValue<double>(scale));
                              writeInto(runtime::argAt(a, 0), out);
                              return Value();
                          });
                          b.methodRaw("getUVs", [](T& t, runtime::Args a) {
                              float out[8];
                              t.getUVs(out, runtime::fromValue<int>(runtime::argAt(a, 1)),
                                       runtime::fromValue<bool>(runtime::argAt(a, 2)),
                                       runtime::fromValue<bool>(runtime::argAt(a, 3)),
                                       runtime::fromValue<bool>(runtime::argAt(a, 4)));
                              writeInto(runtime::argAt(a, 0), out);
                              return Value();
                          });
                          b.methodRaw("getSize", [](T& t, runtime::Args a) {
                              return rectangleValue(t.getSize(runtime::fromValue<int>(runtime::argAt(a, 0))));
                          });
                          b.methodRaw("getFrameSize", [](T& t, runtime::Args a) {
                              return rectangleValue(t.getFrameSize(runtime::fromValue<int>(runtime::argAt(a, 0))));
                          });
                          b.methodRaw("getIndiceByName", [](T& t, runtime::Args a) {
                              return Value(t.getIndiceByName(runtime::fromValue<std::string>(runtime::argAt(a, 0))));
                          });
                          QUENDREL_METHOD(b, destroy);
                          b.staticField("DELIMITER", [] { return Value(DELIMITER); });
                          b.staticField("DEFAULT_ANIMATION_NAME", [] { return Value(DEFAULT_ANIMATION_NAME); });
                      })

Tilesheet::Tilesheet(RenderingContext& context, std::shared_ptr<Image> bitmap, std::shared_ptr<Image> heightmap,
                     int frames, double scale, bool mipmap) {
    // The image's size is read straight away, so it may not be null; the height map may.
    QUENDREL_ASSERT(bitmap, "an atlas needs an image");
    originalBitmapWidth = bitmap->width();
    originalBitmapHeight = bitmap->height();

    // The texture's size: the GPU's limit, the quality setting, and powers of two where the
    // GPU has no other textures (then of the image's own size: the limit and quality no
    // longer count).
    bitmapWidth = std::min(originalBitmapWidth, RenderingContext::maxTextureSize);
    bitmapHeight = std::min(originalBitmapHeight, RenderingContext::maxTextureSize);
    // The cast drops the fraction: at quality 0.5 a width of 1025 gives 512.
    if (RenderingContext::textureQuality != 1) {
        bitmapWidth = static_cast<int>(RenderingContext::textureQuality * bitmapWidth);
        bitmapHeight = static_cast<int>(RenderingContext::textureQuality * bitmapHeight);
    }
    if (!RenderingContext::nonPowerOfTwoTextures) {
        bitmapWidth = util::MathUtils::closestPow2(originalBitmapWidth);
        bitmapHeight = util::MathUtils::closestPow2(originalBitmapHeight);
    }
    // A texture needs at least one pixel per axis.
    bitmapWidth = std::max(bitmapWidth, 1);
    bitmapHeight = std::max(bitmapHeight, 1);
    // Regions are given in pixels of the original image. A shrunk texture still covers the whole
    // original, so the divisor stays the original size: at 4096 shrunk to 2048, x = 1024 gives u =
    // 0.25. A padded texture has the image in its top left corner, so there the divisor is the
    // larger texture size.
    uvWidth = std::max(originalBitmapWidth, bitmapWidth);
    uvHeight = std::max(originalBitmapHeight, bitmapHeight);

    // A shared image may have let go of its pixels to its texture: it reads them for the copy.
    auto fitted = [this](Image& image) {
        // Read before restorePixels, so that the shared image can be put back into the state it
        // was in once the copy is made.
        const bool released = image.released();
        image.restorePixels();
        std::shared_ptr<Image> copy = copyPixels(image);
        if (released) image.releasePixels();
        return copy;
    };
    // The fitted copies belong to this atlas alone. The texture cache goes by the Image object, so
    // an atlas that had to be fitted does not share its textures with others made from the same
    // source image.
    if (bitmapWidth != originalBitmapWidth || bitmapHeight != originalBitmapHeight) {
        bitmap = fitted(*bitmap);
        if (heightmap) heightmap = fitted(*heightmap);
    }
    ownedTexture_ = useTexture(context, std::move(bitmap), mipmap);
    // The plain pointers are views for drawing; ownedTexture_ and ownedHeightmapTexture_ hold the
    // shares.
    texture = ownedTexture_.texture.get();
    if (heightmap) {
        // A height map that is the same Image object as the bitmap finds the entry made just above
        // and shares its texture.
        ownedHeightmapTexture_ = useTexture(context, std::move(heightmap), mipmap);
        heightmapTexture = ownedHeightmapTexture_.texture.get();
    }

    textureScale = scale;
    // The frame count only reserves slots, and a negative one counts as 0. tileCount says how many
    // are filled and is raised by addDefinition.
    const auto slots = static_cast<std::size_t>(std::max(frames, 0));
    sizes.resize(slots);
    rectangles.resize(slots);
    // Four floats per slot: left, top, right, bottom. getVertices and getUVs expand them to four
    // corners.
    vertices.assign(slots * 4, 0.0f);
    uvs.assign(slots * 4, 0.0f);
}

Tilesheet::~Tilesheet() { destroy(); }

// Finds or makes the texture for an image and mipmap setting. The cache holds weak references
// only, so it keeps no texture alive: once the last use is gone the lock fails and the entry is
// overwritten with a new texture. The same image with and without mipmaps has two entries.
Tilesheet::TextureUse Tilesheet::useTexture(RenderingContext& context, std::shared_ptr<Image> image, bool mipmap) {
    RenderingContext::SharedTexture& shared = context.sharedTextures[{image.get(), mipmap}];
    if (std::shared_ptr<Texture> use = shared.use.lock()) return {shared.texture.lock(), use};
    std::shared_ptr<Texture> texture = makeTexture(context, std::move(image), mipmap);
    // The token holds no share of the object: its atlases do, so a destroyed atlas keeps it.
    std::shared_ptr<Texture> use(texture.get(), [](Texture* t) { t->destroy(); });
    shared = {texture, use};
    return {texture, use};
}

std::unique_ptr<Texture> Tilesheet::makeTexture(RenderingContext& context, std::shared_ptr<Image> image, bool mipmap) {
    // A mipmapped atlas is smoothed when scaled; one without mipmaps samples the nearest pixel and
    // keeps hard edges.
    if (mipmap)
        return std::make_unique<Texture>(context, std::move(image), Texture::LINEAR_MIPMAP_NEAREST, Texture::LINEAR, 0, 0,
                                         true);
    return std::make_unique<Texture>(context, std::move(image), Texture::NEAREST, Texture::NEAREST, 0, 0, false);
}

// Gives a copy of the texture's size. The choice between padding and resampling goes by the
// bitmap's size, for the height map too, so that both are fitted in the same way.
std::shared_ptr<Image> Tilesheet::copyPixels(const Image& image) const {
    if (originalBitmapWidth < bitmapWidth || originalBitmapHeight < bitmapHeight) {
        auto padded = std::make_shared<Image>(bitmapWidth, bitmapHeight);
        image.copyInto(*padded, 0, 0);
        return padded;
    }
    return image.resampled(bitmapWidth, bitmapHeight);
}

// Adds a frame under the next free index and returns that index. `region` is the part of the image
// to draw, `frame` the untrimmed frame around it, whose x and y are the offset of the trimming.
int Tilesheet::addDefinition(std::string_view name, const Rectangle& region, const Rectangle& frame) {
    const int i = tileCount;
    if (!validIndex(i)) {
        // More definitions than slots: the arrays grow (a subclass that counted wrong still
        // gets every frame).
        sizes.resize(static_cast<std::size_t>(i) + 1);
        rectangles.resize(static_cast<std::size_t>(i) + 1);
        vertices.resize(sizes.size() * 4, 0.0f);
        uvs.resize(sizes.size() * 4, 0.0f);
    }
    sizes[static_cast<std::size_t>(i)] = frame;
    rectangles[static_cast<std::size_t>(i)] = region;
    addRectangle(i, region, frame);
    addUVs(i, region);

    std::string key(name);
    key += ".png";
    // A name defined twice leads to the later frame here, though the earlier one keeps its index
    // and slot.
    nameToIndice[std::move(key)] = i;

    // sprite[_animation[_ignored...]]
    const std::size_t first = name.find(DELIMITER);
    const std::string_view sprite = name.substr(0, first);
    AnimationTable& table = anims[std::string(sprite)];
    if (first == std::string_view::npos) {
        // A name without a delimiter is a single picture, so defining it again replaces the
        // default animation's frames instead of adding a second one.
        auto it = std::find_if(table.begin(), table.end(),
                               [](const auto& e) { return e.first == DEFAULT_ANIMATION_NAME; });
        if (it == table.end())
            table.emplace_back(std::string(DEFAULT_ANIMATION_NAME), std::vector<int>{i});
        else
            it->second = {i};
    } else {
        // "hero_run_0001" is sprite "hero", animation "run"; the number is not read. Frames play
        // in the order they were defined, so a sheet must list them in sequence. A name ending in
        // the delimiter gives an animation with an empty name.
        std::string_view rest = name.substr(first + 1);
        const std::string_view animation = rest.substr(0, rest.find(DELIMITER));
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == animation; });
        if (it == table.end())
            table.emplace_back(std::string(animation), std::vector<int>{i});
        else
            it->second.push_back(i);
    }
    ++tileCount;
    return i;
}

// Places the trimmed region so that the centre of the untrimmed frame is the origin, with y
// pointing up; this keeps an animation steady when its frames are trimmed differently. A 20 x 30
// region in a 40 x 50 frame at (-5, -10) gives left = -20 + 5 = -15, top = 25 - 10 = 15, right = 5
// and bottom = -15.
void Tilesheet::addRectangle(int index, const Rectangle& region, const Rectangle& frame) {
    if (!validIndex(index)) return;
    const double left = -frame.width / 2 - frame.x;
    const double top = frame.height / 2 + frame.y;
    float* v = vertices.data() + 4 * index;
    v[0] = static_cast<float>(left);
    v[1] = static_cast<float>(top);
    v[2] = static_cast<float>(left + region.width);
    v[3] = static_cast<float>(top - region.height);
}

// Turns pixels of the original image into texture fractions: with uvWidth 256, a region at x = 64
// that is 32 wide runs from 0.25 to 0.375.
void Tilesheet::addUVs(int index, const Rectangle& region) {
    if (!validIndex(index)) return;
    float* u = uvs.data() + 4 * index;
    u[0] = static_cast<float>(region.left() / uvWidth);
    u[1] = static_cast<float>(region.top() / uvHeight);
    u[2] = static_cast<float>(region.right() / uvWidth);
    u[3] = static_cast<float>(region.bottom() / uvHeight);
}

// Writes 8 floats, x and y for the corners top left, bottom left, bottom right, top right. getUVs
// must keep to this order, or the picture is turned on its quad. An index without a slot gives a
// quad of no area, which draws nothing.
void Tilesheet::getVertices(float* out, int index, double scale) const {
    if (!validIndex(index)) {
        std::fill(out, out + 8, 0.0f);
        return;
    }
    const float* v = vertices.data() + 4 * index;
    const auto s = static_cast<float>(scale);
    const float l = v[0] * s, t = v[1] * s, r = v[2] * s, b = v[3] * s;
    out[0] = l, out[1] = t;
    out[2] = l, out[3] = b;
    out[4] = r, out[5] = b;
    out[6] = r, out[7] = t;
}

// Writes the texture point for each corner of getVertices. The flips swap edges in local copies,
// so the stored coordinates serve every orientation of the frame.
void Tilesheet::getUVs(float* out, int index, bool flipX, bool flipY, bool flipXY) const {
    if (!validIndex(index)) {
        std::fill(out, out + 8, 0.0f);
        return;
    }
    const float* u = uvs.data() + 4 * index;
    float uL = u[0], vT = u[1], uR = u[2], vB = u[3];
    if (!flipXY) {
        if (flipX) std::swap(uL, uR);
        if (flipY) std::swap(vT, vB);
        out[0] = uL, out[1] = vT;
        out[2] = uL, out[3] = vB;
        out[4] = uR, out[5] = vB;
        out[6] = uR, out[7] = vT;
    } else {
        // A quarter turn: the axes are exchanged, and so are the flips.
        if (flipX) std::swap(vT, vB);
        if (flipY) std::swap(uL, uR);
        // Against the order above, the bottom left and top right corners exchange their texture
        // points, which mirrors the picture along its diagonal. The screen's left and right edges
        // now carry vT and vB, hence flipX swaps those. With flipX as well, the top left corner
        // shows the picture's bottom left: a quarter turn clockwise.
        out[0] = uL, out[1] = vT;
        out[2] = uR, out[3] = vT;
        out[4] = uR, out[5] = vB;
        out[6] = uL, out[7] = vB;
    }
}

Rectangle Tilesheet::getSize(int index) const { return validIndex(index) ? sizes[static_cast<std::size_t>(index)] : Rectangle{}; }

Rectangle Tilesheet::getFrameSize(int index) const {
    return validIndex(index) ? rectangles[static_cast<std::size_t>(index)] : Rectangle{};
}

// Names are looked up with their ".png" ending, as addDefinition stores them. An unknown name
// gives 0, which is also the index of the first frame, so the result alone does not tell the two
// apart.
int Tilesheet::getIndiceByName(std::string_view name) const {
    auto it = nameToIndice.find(name);
    return it == nameToIndice.end() ? 0 : it->second;
}

// The pointer leads into the atlas's own table and is no longer valid after destroy; null when no
// frame named the sprite.
const Tilesheet::AnimationTable* Tilesheet::getAnimations(std::string_view spriteName) const {
    auto it = anims.find(spriteName);
    return it == anims.end() ? nullptr : &it->second;
}

// Runs once, whether called by an owner or by the destructor; later calls return at the flag.
void Tilesheet::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    vertices = {};
    uvs = {};
    anims.clear();
    nameToIndice.clear();
    sizes = {};
    rectangles = {};
    // Only the use is given up. If it was the last one, its deleter destroys the texture, and
    // ownedTexture_.texture still holds the object while that happens. Another atlas with a use of
    // the same texture goes on drawing with it.
    ownedTexture_.use.reset();
    texture = nullptr;
    ownedHeightmapTexture_.use.reset();
    heightmapTexture = nullptr;
}

}  // namespace tarnwick::engine::rendering
