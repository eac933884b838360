// A 2-D GL texture made from one image, with its sampling settings.
//
// A managed object of the rendering context: it keeps the image it was made from and its
// settings, so that `create` can build the GL texture again after a loss of the GL context.
// An image read from an asset lets go of its pixels after each upload and reads them again
// for the next (Image.h), so GL holds the only copy. The image is uploaded unchanged: size limits, quality and power-of-two rounding are for the
// code that prepares the image (atlases, frame buffers).
//
// Such a texture may also give its GL storage back between scenes (the rendering context
// releases them as a scene starts, but for those it keeps: RenderingContext.h): it stays
// registered with its size and settings, and the first draw that needs it reads the asset and
// uploads it again.
//
// `bound` is the texture's own record of being bound, not GL's: binding another texture to
// the same target does not clear it. Owners unbind before others bind (the batches do so).
// The sampling setters and `uploadImage` leave the texture bound; the caller unbinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/ManagedObject.h"
#include "engine/rendering/gpu/fwd.h"

namespace tarnwick::engine::rendering {

class Texture : public ManagedObject {
public:
    // GL enum values the defaults are made of (the GL header names are macros).
    static constexpr int TEXTURE_2D = 0x0DE1;
    static constexpr int NEAREST = 0x2600;
    static constexpr int LINEAR = 0x2601;
    static constexpr int LINEAR_MIPMAP_NEAREST = 0x2701;
    static constexpr int CLAMP_TO_EDGE = 0x812F;
    static constexpr int RGBA = 0x1908;
    static constexpr int UNSIGNED_BYTE = 0x1401;

    // Registers with the context and creates the GL texture at once. The six ints are GL enum
    // values; 0 means the default: minification NEAREST (LINEAR_MIPMAP_NEAREST with
    // mipmaps), magnification LINEAR, wrapping CLAMP_TO_EDGE, RGBA of UNSIGNED_BYTE (a data
    // type given without a format is not used). `bitmapData` must not be null.
    Texture(RenderingContext& context, std::shared_ptr<Image> bitmapData, int minFilter = 0,
            int magFilter = 0, int wrapS = 0, int wrapT = 0, bool genMipmaps = false, int format = 0,
            int dataType = 0);
    ~Texture() override;

    // A new GL texture, configured and filled from `bitmapData`; leaves it unbound.
    void create() override;
    // Deletes the GL texture and leaves the registry; `bitmapData` stays referenced.
    void destroy() override;

    // Change the GL texture's sampling now and remember it for re-creation. `alreadyBound`
    // skips the bind (the caller has just bound it).
    void setWrap(int wrapS, int wrapT, bool alreadyBound = false);
    void setFilter(int minFilter, int magFilter, bool alreadyBound = false);
    // Replaces the GL texture's pixels with `image` (0 for format and data type: RGBA,
    // UNSIGNED_BYTE). Only the construction image comes back after a context loss.
    void uploadImage(const Image& image, int format = 0, int dataType = 0, bool genMipmaps = false,
                     bool alreadyBound = false);
    // Binds unless marked bound; with unit ≥ 0 that texture unit is selected first.
    void bind(int unit = -1);
    // Always binds no texture to the target; the active unit stays.
    void unbind();

    // Whether the GL storage can be given back: the image is an asset read again at will, and
    // nothing else was uploaded into the texture.
    bool releasable() const;
    // Deletes the GL texture of a releasable one (nothing otherwise); `id` is 0 until
    // `makeResident`.
    void releaseStorage();
    // Creates the GL texture again when its storage was given back. Leaves it unbound.
    void makeResident();
    bool storageReleased() const { return storageReleased_; }

    // Through a scene change (RenderingContext::releaseAssetTextures): the starting scene
    // asked for the atlas drawn with this texture, so its storage is kept; and, kept so, the
    // scene has not drawn with it yet (a sprite batch's draw clears it).
    bool askedForByScene = false;
    bool keptUndrawn = false;
    // Of the scene starts it was kept through: one whose first frame drew with it, and one
    // whose first frame did not. Kept only ever in vain (the city map's sheet through each
    // level's start) and larger than the context's budget, it gives its storage back at the next
    // start rather than being held beside the sheets that scene's first frame decodes and
    // uploads; drawn in that frame after all, it is read again that once and kept through every
    // start from then on.
    bool keptAndDrawn = false;
    bool keptInVain = false;
    // Through the scene start now (till the end of its first frame): kept, or given back as
    // kept in vain before.
    bool keptThroughStart = false;
    bool releasedAtStart = false;
    // When a sprite batch last drew with it (RenderingContext::drawStamp), 0 before the first
    // draw: the textures no scene asks for again are kept by it, the latest first, within the
    // context's budget.
    std::uint64_t lastDrawn = 0;
    // The bytes of its GL storage: 4 a pixel, a third more with mipmaps; 0 while released.
    std::size_t residentBytes() const;

    // "<GL name>: <width>, <height>"
    std::string toString() const;

    unsigned id = 0;                      // the GL texture; 0 before create and after destroy
    RenderingContext* context = nullptr;  // null after destroy
    int target = TEXTURE_2D;
    int width = 0;  // of the image last uploaded; 0 after destroy
    int height = 0;
    int wrapS = CLAMP_TO_EDGE;
    int wrapT = CLAMP_TO_EDGE;
    int minFilter = NEAREST;
    int magFilter = LINEAR;
    bool genMipmaps = false;
    std::shared_ptr<Image> bitmapData;  // what create uploads, also after a restore
    int format = RGBA;
    int dataType = UNSIGNED_BYTE;

private:
    bool storageReleased_ = false;
    bool uploadedOther_ = false;  // uploadImage was given another image than bitmapData
    bool releaseDuringUpload_ = false;  // create's upload: an asset's pixels go once not needed
};

}  // namespace tarnwick::engine::rendering
