/*
 * Builds texture atlases from pictures and their descriptions and keeps them in a table by name,
 * from which sprites look them up. The three add paths share one course: settle a name that is
 * already taken, load the pictures through a weak cache, check the input, then register the
 * finished atlas, so a failed load leaves the table as it was. Single-image atlases also have
 * their source recorded, which lets a repeated request be told from a replacement. When such an
 * atlas goes, its uploaded texture can be held back for reuse. After destroy the context is null
 * and the add calls do nothing.
 */
#include "engine/rendering/sprites/SpritesheetManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/rendering/gpu/Package.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "engine/rendering/sprites/TiledTilesheet.h"
#include "runtime/Assets.h"
#include "runtime/Objects.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace tarnwick::engine::rendering {

using runtime::Value;

QUENDREL_DEFINE_CLASS(SpritesheetManager, nullptr,
                      [](runtime::ClassBuilder<SpritesheetManager>& b) {
                          using T = SpritesheetManager;
                          // Each read builds a new map around the same atlas objects, so adding or
                          // removing keys in the result does not register or drop a sheet here.
                          b.field("sheets", [](T& m) {
                              auto out = runtime::make<runtime::StringMap>();
                              for (const auto& [name, sheet] : m.sheets) out->map.set(name, Value(sheet));
                              return Value(out);
                          });
                          QUENDREL_METHOD(b, destroy);
                          b.methodRaw("addSpriteSheet", [](T& m, runtime::Args a) {
                              m.addSpriteSheet(runtime::fromValue<std::string>(runtime::argAt(a, 0)), runtime::argAt(a, 1));
                              return Value();
                          });
                          b.methodRaw("addTiledTileSheet", [](T& m, runtime::Args a) {
                              m.addTiledTileSheet(runtime::argAt(a, 0), runtime::fromValue<std::string>(runtime::argAt(a, 1)),
                                                  runtime::fromValue<std::string>(runtime::argAt(a, 2)));
                              return Value();
                          });
                          b.methodRaw("addImage", [](T& m, runtime::Args a) {
                              // The scale is optional for callers by name: a missing or null
                              // fourth argument becomes 1.0, one unit per pixel.
                              const Value scale = runtime::argAt(a, 3);
                              m.addImage(runtime::fromValue<std::string>(runtime::argAt(a, 0)),
                                         runtime::fromValue<std::string>(runtime::argAt(a, 1)),
                                         runtime::fromValue<std::string>(runtime::argAt(a, 2)),
                                         scale.isNull() ? 1.0 : runtime::fromValue<double>(scale));
                              return Value();
                          });
                          b.methodRaw("removeSheet", [](T& m, runtime::Args a) {
                              m.removeSheet(runtime::fromValue<std::string>(runtime::argAt(a, 0)));
                              return Value();
                          });
                      })

namespace {

// An entry value as a path: converted to text; null or missing gives "".
std::string textOf(const Value& v) { return v.isNull() ? std::string() : runtime::fromValue<std::string>(v); }

std::string normalized(std::string_view path) { return runtime::normalizePath(path); }

// A file a sheet needs and the asset store lacks is named here; one that is there but does not
// decode was named by the image decoder.
void traceIfMissing(std::string_view what, std::string_view name, const std::string& path) {
    if (!runtime::assets::exists(path))
        TRACE("WARNING: Could not load " + std::string(what) + " " + std::string(name) + ": " +
              (path.empty() ? std::string("no file is given") : "the file " + path + " is missing"));
}

}  // namespace

SpritesheetManager::SpritesheetManager(GameServices& g, RenderingContext& c) : context(&c), game(&g) {
    // Pinned: the owner deletes the manager; a value that held it must never be the last.
    retain();
}

// Atlases are destroyed explicitly because a reference held elsewhere could keep the object itself
// alive past the manager. After an earlier destroy() the table is empty and the loop does nothing.
SpritesheetManager::~SpritesheetManager() {
    for (auto& [name, sheet] : sheets) sheet->destroy();
    retained_.clear();
}

// The pointer is borrowed: the table's reference may be the last one, so it can dangle once the
// sheet is removed or replaced.
Tilesheet* SpritesheetManager::getSheet(std::string_view name) const {
    auto it = sheets.find(name);
    return it == sheets.end() ? nullptr : it->second.get();
}

void SpritesheetManager::addSpriteSheet(std::string_view name, const Value& entry) {
    if (!context) return;
    // The first registration of a name wins. The new entry is not compared with the old one, so
    // other files under the same name are ignored until the sheet is removed.
    if (auto known = sheets.find(name); known != sheets.end()) {
        keepThroughSceneChange(*known->second);
        return;
    }
    const std::string definitionsPath = textOf(runtime::getField(entry, "definitions"));
    const std::string bitmapPath = textOf(runtime::getField(entry, "bitmap"));
    std::optional<std::string> xml = runtime::assets::readText(definitionsPath);
    std::shared_ptr<Image> bitmap = sharedImage(bitmapPath);
    // Both files are checked before giving up, so one attempt reports both when both are missing.
    if (!xml) traceIfMissing("sprite sheet", name, definitionsPath);
    if (!bitmap) traceIfMissing("sprite sheet", name, bitmapPath);
    if (!xml || !bitmap) return;
    std::shared_ptr<Image> heightmap;
    // A heightmap is optional, but once the entry has the field it must load, or the whole sheet
    // is refused. The other two add methods carry on without it.
    if (runtime::hasField(entry, "heightmap")) {
        const std::string heightmapPath = textOf(runtime::getField(entry, "heightmap"));
        heightmap = sharedImage(heightmapPath);
        if (!heightmap) {
            traceIfMissing("sprite sheet", name, heightmapPath);
            return;
        }
    }
    const Value mipmapValue = runtime::getField(entry, "mipmap");
    const bool mipmap = mipmapValue.isNull() ? true : runtime::fromValue<bool>(mipmapValue);
    // A density must be a positive number: a missing one would make the scale infinite.
    const Value densityValue = runtime::getField(entry, "pixelDensity");
    double density = densityValue.isNumber() ? densityValue.asNumber() : 1.0;
    // Written as a negated test so that NaN falls back to 1 along with zero and negative numbers.
    // A density of 2 gives a texture scale of 0.5, drawing the picture at half its pixel size.
    if (!(density > 0)) density = 1.0;

    // Registration is the last step, so a Failure thrown while the definitions are parsed leaves
    // no half-built sheet in the table.
    try {
        auto sheet = runtime::make<SparrowTilesheet>(*context, std::move(bitmap), std::move(heightmap), *xml,
                                                     1.0 / density, mipmap);
        // Only a warning: a sheet with such frames is still registered.
        if (auto outside = sheet->framesOutsideLine())
            TRACE("WARNING: Sprite sheet " + definitionsPath + ": " + *outside);
        sheets.emplace(std::string(name), std::move(sheet));
    } catch (const runtime::Failure& f) {
        TRACE("WARNING: Could not parse file: " + definitionsPath + " (" + runtime::toString(f.value) + ")");
    }
}

void SpritesheetManager::addTiledTileSheet(const Value& tileset, std::string_view imagePath,
                                           std::string_view heightmapPath) {
    if (!context || tileset.isNull()) return;
    const std::string name = textOf(runtime::getField(tileset, "name"));
    const std::string path = normalized(imagePath);
    if (auto known = sheets.find(name); known != sheets.end()) {
        keepThroughSceneChange(*known->second);
        return;
    }
    std::shared_ptr<Image> bitmap = sharedImage(path);
    if (!bitmap) {
        traceIfMissing("tileset", name, path);
        return;
    }
    // The numbers are checked before the grid is computed from them and before tilewidth is
    // converted to an int below.
    if (auto bad = TiledTilesheet::checkNumbers(tileset)) {
        TRACE("WARNING: Could not load tileset " + name + " (" + path + "): \"" + *bad + "\" is out of range");
        return;
    }
    const TiledTilesheet::Grid grid = TiledTilesheet::gridOf(tileset, bitmap->width(), bitmap->height());
    // Tested before the atlas is built, so an oversized tileset costs no frame table.
    if (grid.frames() > TiledTilesheet::kMaxFrames) {
        TRACE("WARNING: Could not load tileset " + name + " (" + path + "): " + std::to_string(grid.frames()) +
              " tiles is beyond the limit of " + std::to_string(TiledTilesheet::kMaxFrames));
        return;
    }
    std::shared_ptr<Image> heightmap;
    if (!heightmapPath.empty()) heightmap = sharedImage(normalized(heightmapPath));
    const int tileWidth = runtime::fromValue<int>(runtime::getField(tileset, "tilewidth"));
    // Makes one tile one unit wide at sprite scale 1: a 16-pixel tile gets 1/16 = 0.0625, and 16 ×
    // 0.0625 = 1. A width of zero or less falls back to one unit per pixel.
    const double textureScale = tileWidth > 0 ? 1.0 / tileWidth : 1.0;
    sheets.emplace(name,
                   runtime::make<TiledTilesheet>(*context, std::move(bitmap), std::move(heightmap), tileset, textureScale));
}

// Unlike the other add methods, a known name is replaced unless the same image is asked for again
// and its atlas has not been destroyed. A name registered by another add method has no recorded
// source, so it is replaced too.
void SpritesheetManager::addImage(std::string_view name, std::string_view imagePath, std::string_view heightmapPath,
                                  double scale) {
    if (!context) return;
    dropReleasedRetained();
    ImageSource source{normalized(imagePath), heightmapPath.empty() ? std::string() : normalized(heightmapPath), scale};
    if (auto known = sheets.find(name); known != sheets.end()) {
        auto same = imageSources_.find(known->first);
        if (same != imageSources_.end() && same->second == source && !known->second->destroyed()) {
            keepThroughSceneChange(*known->second);
            return;
        }
    }
    // Loaded before the old atlas is touched, so a missing picture leaves the previous one in use.
    std::shared_ptr<Image> bitmap = sharedImage(source.path);
    if (!bitmap) {
        traceIfMissing("image", name, source.path);
        return;
    }
    std::shared_ptr<Image> heightmap;
    if (!source.heightmapPath.empty()) heightmap = sharedImage(source.heightmapPath);
    const Rectangle whole{0, 0, static_cast<double>(bitmap->width()), static_cast<double>(bitmap->height())};
    // Here scale counts pixels per unit: with 100, a picture 200 pixels wide is drawn 200 × 0.01 =
    // 2 units wide.
    const double textureScale = scale > 0 ? 1.0 / scale : 1.0;
    auto sheet = runtime::make<Tilesheet>(*context, std::move(bitmap), std::move(heightmap), 1, textureScale, true);
    // The single frame covers the whole picture and carries the sheet's own name, so a sprite
    // finds it by that name.
    sheet->addDefinition(name, whole, whole);
    // The replaced atlas goes; its texture stays registered only while it is kept uploaded.
    auto it = sheets.find(name);
    if (it == sheets.end()) {
        it = sheets.emplace(std::string(name), std::move(sheet)).first;
    } else {
        // Must come before destroy(), while the atlas still has its texture and the shared record
        // can still be locked.
        if (imageSources_.contains(it->first)) keepUploaded(*it->second);
        it->second->destroy();
        it->second = std::move(sheet);
    }
    imageSources_[it->first] = std::move(source);
}

// Asked for again by a starting scene: the atlas's textures stay resident through the change.
void SpritesheetManager::keepThroughSceneChange(Tilesheet& sheet) {
    for (Texture* t : {sheet.texture, sheet.heightmapTexture})
        if (t) t->askedForByScene = true;
}

// Only a texture uploaded from an asset's own pixels, which it gave back: one made from a copy
// (a picture padded to a power of two) would hold the copy in main memory too.
void SpritesheetManager::keepUploaded(const Tilesheet& sheet) {
    Texture* texture = sheet.texture;
    if (!context || !texture || texture->id == 0 || !texture->releasable()) return;
    if (std::any_of(retained_.begin(), retained_.end(), [texture](const Retained& r) { return r.texture.get() == texture; }))
        return;
    // Shared textures are keyed by the picture's address and the mipmap flag. The record holds
    // weak pointers, so the texture is kept only if both still lock and the record is for this
    // very texture. Holding the picture as well keeps its address valid as a key, and lets a later
    // request for the same path find it again.
    auto shared = context->sharedTextures.find({texture->bitmapData.get(), texture->genMipmaps});
    if (shared == context->sharedTextures.end()) return;
    std::shared_ptr<Texture> use = shared->second.use.lock(), kept = shared->second.texture.lock();
    if (use && kept.get() == texture) retained_.push_back({texture->bitmapData, std::move(kept), std::move(use)});
}

// Entries whose storage was released or whose texture has no id any more have nothing left to
// reuse. Run before atlases are added or removed, so they do not pile up.
void SpritesheetManager::dropReleasedRetained() {
    retained_.remove_if([](const Retained& r) { return r.texture->storageReleased() || r.texture->id == 0; });
}

// The cache holds weak pointers, so it shares a picture among its users without keeping the pixels
// in memory. A failed load stores an empty pointer, and the next request for that path tries
// again.
std::shared_ptr<Image> SpritesheetManager::sharedImage(const std::string& path) {
    std::weak_ptr<Image>& known = images_[path];
    std::shared_ptr<Image> image = known.lock();
    if (!image) known = image = Image::load(path);
    return image;
}

void SpritesheetManager::removeSheet(std::string_view name) {
    auto it = sheets.find(name);
    if (it == sheets.end()) return;
    dropReleasedRetained();
    if (imageSources_.contains(it->first)) keepUploaded(*it->second);
    it->second->destroy();
    // Erased before the table entry, because the key used here lives in that entry.
    imageSources_.erase(it->first);
    sheets.erase(it);
}

// Can be called twice: the second call finds empty tables. Atlases are destroyed before the
// retained textures are let go, and the context pointer is cleared last.
void SpritesheetManager::destroy() {
    for (auto& [name, sheet] : sheets) sheet->destroy();
    sheets.clear();
    imageSources_.clear();
    retained_.clear();
    game = nullptr;
    context = nullptr;
}

}  // namespace tarnwick::engine::rendering
