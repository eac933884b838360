// The registry of texture atlases by name, one per run (the shell creates it at start-up and
// destroys it at exit). Scenes register the sprite sheets they need, the tile map system the
// tilesets and image layers of a map; sprites and other users look atlases up by name.
//
// The first registration of a name wins for sprite sheets and tilesets, so a sheet is loaded
// once and shared by every scene; a single image replaces (and destroys) an earlier atlas of
// its name. Missing files are not errors: the atlas is simply not registered (users of the
// name then fail to initialise). A malformed Sparrow document is reported with its path and
// not registered either.
//
// A sprite sheet or tileset registered again (by a starting scene) keeps its GL storage through
// the scene change (RenderingContext::releaseAssetTextures), so a level after a level does not
// read its tiles again.
//
// A single image registered again under its name from the same files at the same scale is the
// atlas it was, kept through the scene change like a sheet; from other files it replaces it.
// The texture of an image atlas removed or replaced stays uploaded as long as the rendering
// context keeps it (its budget for textures no scene asked for), so the same picture
// registered again later draws without being read again.
//
// Paths are asset paths ("assets/spritesheets/characters.png"); an empty height-map path
// means none. An atlas whose image file another live atlas was made from (another sheet of
// it, the sheet's own image as its height map, or one picture registered as two images at two
// scales) shares that image and its texture rather than reading it again.
// Main thread only, with the GL context current.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/rendering/gpu/fwd.h"
#include "engine/rendering/sprites/Tilesheet.h"
#include "runtime/Bind.h"

namespace tarnwick::engine {
class GameServices;
}

namespace tarnwick::engine::rendering {

class SpritesheetManager : public runtime::Object {
    QUENDREL_CLASS(SpritesheetManager)
public:
    // The owner (the shell) holds the manager outside the reference count: values that
    // reach it by name never free it.
    SpritesheetManager(GameServices& game, RenderingContext& context);
    ~SpritesheetManager() override;

    // Registers a Sparrow atlas from a sheet entry: "definitions" (XML path) and "bitmap"
    // (image path) required, "heightmap" (image path; when given it must load), "mipmap"
    // (default true), "pixelDensity" (pixels per world unit: textureScale = 1 / it; a missing
    // or non-positive density counts as 1). A name already registered is left alone.
    virtual void addSpriteSheet(std::string_view name, const runtime::Value& entry);
    // Registers a Tiled tileset image under the tileset's "name" (textureScale = 1 /
    // "tilewidth": one tile per world unit). A missing height map leaves the atlas without one.
    // A tileset whose numbers are out of range, or whose grid over the image has more than
    // TiledTilesheet::kMaxFrames tiles, is traced ("WARNING: Could not load tileset ...") and
    // not registered.
    virtual void addTiledTileSheet(const runtime::Value& tileset, std::string_view imagePath,
                                   std::string_view heightmapPath = {});
    // Registers a single image as a one-frame atlas (textureScale = 1 / scale), replacing and
    // destroying any atlas of that name but an image atlas of the same files and scale, which
    // stays. Its frame is named `name`, so the part before the first "_" is its sprite name.
    virtual void addImage(std::string_view name, std::string_view imagePath, std::string_view heightmapPath = {},
                          double scale = 1.0);
    // Destroys and unregisters one atlas; nothing when the name is not registered.
    virtual void removeSheet(std::string_view name);
    // Destroys every atlas and forgets the game and the context; unusable afterwards.
    virtual void destroy();

    // The atlas registered under name, or null.
    Tilesheet* getSheet(std::string_view name) const;

    runtime::StringTable<runtime::Ref<Tilesheet>> sheets;
    RenderingContext* context;  // null after destroy
    GameServices* game;         // stored only; null after destroy

private:
    static void keepThroughSceneChange(Tilesheet& sheet);
    // The image at the asset path: the one an atlas made from it still holds, else read.
    std::shared_ptr<Image> sharedImage(const std::string& path);

    std::unordered_map<std::string, std::weak_ptr<Image>> images_;
    // What each atlas addImage made was made from: its image and height-map paths and scale.
    struct ImageSource {
        std::string path, heightmapPath;
        double scale = 1;
        bool operator==(const ImageSource&) const = default;
    };
    std::unordered_map<std::string, ImageSource> imageSources_;
    // The picture and uploaded texture of an image atlas removed or replaced, held while the
    // texture keeps its storage (within the context's budget), so that the image registered
    // again draws without reading it.
    // `use` is declared last so that it goes first (its deleter destroys the texture `texture`
    // still holds); a list, so that entries are only ever destroyed whole, never assigned over.
    struct Retained {
        std::shared_ptr<Image> image;
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Texture> use;
    };
    std::list<Retained> retained_;
    void keepUploaded(const Tilesheet& sheet);
    void dropReleasedRetained();
};

}  // namespace tarnwick::engine::rendering
