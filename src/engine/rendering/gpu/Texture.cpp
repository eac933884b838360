#include "engine/rendering/gpu/Texture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

namespace {

// The next mipmap level of a w × h RGBA picture, w2 × h2 (half, at least 1): each pixel the
// rounded mean of the 2 × 2 it covers, an odd size's last row or column taken twice.
void halve(const std::vector<std::uint8_t>& from, int w, int h, std::vector<std::uint8_t>& to, int w2, int h2) {
    to.resize(static_cast<std::size_t>(w2) * h2 * 4);
    for (int y = 0; y < h2; ++y) {
        const std::uint8_t* top = from.data() + static_cast<std::size_t>(std::min(2 * y, h - 1)) * w * 4;
        const std::uint8_t* bottom = from.data() + static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w * 4;
        std::uint8_t* out = to.data() + static_cast<std::size_t>(y) * w2 * 4;
        for (int x = 0; x < w2; ++x) {
            const int left = std::min(2 * x, w - 1) * 4, right = std::min(2 * x + 1, w - 1) * 4;
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = static_cast<std::uint8_t>(
                    (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) / 4);
        }
    }
}

// Uploads levels 1 and on, down to 1 × 1, made from level 0's pixels on the CPU: the software
// GL driver would compile and run a shader per size for glGenerateMipmap. `done`, when given,
// is the image itself, whose pixels go once level 1 is made from them (an asset read again at
// the next upload), so the upload of a large sheet does not hold them beside every level.
void uploadMipmaps(const Image& image, GLenum target, Image* done) {
    // Level 1 is made from the image's own pixels: a copy of level 0 would double the largest
    // allocation of the upload.
    std::vector<std::uint8_t> level, next;
    int w = image.width(), h = image.height();
    for (int i = 1; w > 1 || h > 1; ++i) {
        const int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
        halve(i == 1 ? image.pixels() : level, w, h, next, w2, h2);
        if (i == 1 && done) done->releasePixels();
        glTexImage2D(target, i, GL_RGBA, w2, h2, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
        w = w2;
        h = h2;
    }
}

}  // namespace

Texture::Texture(RenderingContext& context_, std::shared_ptr<Image> image, int minFilter_, int magFilter_,
                 int wrapS_, int wrapT_, bool genMipmaps_, int format_, int dataType_)
    : context(&context_), genMipmaps(genMipmaps_), bitmapData(std::move(image)) {
    QUENDREL_ASSERT(bitmapData, "a texture is made from an image");
    minFilter = minFilter_ != 0 ? minFilter_ : (genMipmaps ? LINEAR_MIPMAP_NEAREST : NEAREST);
    magFilter = magFilter_ != 0 ? magFilter_ : LINEAR;
    wrapS = wrapS_ != 0 ? wrapS_ : CLAMP_TO_EDGE;
    wrapT = wrapT_ != 0 ? wrapT_ : CLAMP_TO_EDGE;
    if (format_ == 0) {
        format = RGBA;
        dataType = UNSIGNED_BYTE;
    } else {
        format = format_;
        dataType = dataType_;
    }
    context->addManagedObject(*this);
    create();
}

Texture::~Texture() {
    SpriteBatch::forget(*this);
    // Only while the GL context lives: after a loss or the context's end the name is gone.
    if (id != 0 && registeredContext() && registeredContext()->valid) glDeleteTextures(1, &id);
}

void Texture::create() {
    GLuint name = 0;
    glGenTextures(1, &name);
    id = name;
    target = TEXTURE_2D;
    width = height = 0;
    if (!bound) {
        bound = true;
        glBindTexture(GL_TEXTURE_2D, id);
    }
    setWrap(wrapS, wrapT, true);
    setFilter(minFilter, magFilter, true);
    // An image read from an asset is read again for the upload rather than kept meanwhile.
    bitmapData->restorePixels();
    const bool other = uploadedOther_;
    releaseDuringUpload_ = true;
    uploadImage(*bitmapData, format, dataType, genMipmaps, true);
    releaseDuringUpload_ = false;
    uploadedOther_ = other;
    bitmapData->releasePixels();
    storageReleased_ = false;
    unbind();
}

std::size_t Texture::residentBytes() const {
    if (id == 0) return 0;
    const std::size_t base = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return genMipmaps ? base + base / 3 : base;
}

bool Texture::releasable() const { return bitmapData->released() && !uploadedOther_ && context; }

void Texture::releaseStorage() {
    if (!releasable() || storageReleased_ || id == 0) return;
    SpriteBatch::forget(*this);
    if (contextLive()) glDeleteTextures(1, &id);
    id = 0;
    bound = false;
    storageReleased_ = true;
}

void Texture::makeResident() {
    if (!storageReleased_ || !context || !contextLive()) return;
    create();
}

void Texture::destroy() {
    SpriteBatch::forget(*this);
    if (id != 0 && contextLive()) glDeleteTextures(1, &id);
    unregister();
    width = height = 0;
    id = 0;
    context = nullptr;
}

void Texture::setWrap(int wrapS_, int wrapT_, bool alreadyBound) {
    wrapS = wrapS_;
    wrapT = wrapT_;
    if (!alreadyBound && !bound) {
        bound = true;
        glBindTexture(static_cast<GLenum>(target), id);
    }
    glTexParameteri(static_cast<GLenum>(target), GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(static_cast<GLenum>(target), GL_TEXTURE_WRAP_T, wrapT);
}

void Texture::setFilter(int minFilter_, int magFilter_, bool alreadyBound) {
    minFilter = minFilter_;
    magFilter = magFilter_;
    if (!alreadyBound && !bound) {
        bound = true;
        glBindTexture(static_cast<GLenum>(target), id);
    }
    glTexParameteri(static_cast<GLenum>(target), GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(static_cast<GLenum>(target), GL_TEXTURE_MIN_FILTER, minFilter);
}

void Texture::uploadImage(const Image& image, int format_, int dataType_, bool mipmaps, bool alreadyBound) {
    if (format_ == 0) format_ = RGBA;
    if (dataType_ == 0) dataType_ = UNSIGNED_BYTE;
    if (&image != bitmapData.get()) uploadedOther_ = true;
    width = image.width();
    height = image.height();
    if (!alreadyBound && !bound) {
        bound = true;
        glBindTexture(static_cast<GLenum>(target), id);
    }
    // Rows of any width: the image's rows are packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const void* pixels = image.pixels().empty() ? nullptr : image.pixels().data();
    glTexImage2D(static_cast<GLenum>(target), 0, format_, width, height, 0, static_cast<GLenum>(format_),
                 static_cast<GLenum>(dataType_), pixels);
    if (!mipmaps) return;
    if (pixels && format_ == RGBA && dataType_ == UNSIGNED_BYTE)
        uploadMipmaps(image, static_cast<GLenum>(target),
                      releaseDuringUpload_ && &image == bitmapData.get() ? bitmapData.get() : nullptr);
    else
        glGenerateMipmap(static_cast<GLenum>(target));
}

void Texture::bind(int unit) {
    if (bound) return;
    bound = true;
    if (unit >= 0) glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(static_cast<GLenum>(target), id);
}

void Texture::unbind() {
    bound = false;
    glBindTexture(static_cast<GLenum>(target), 0);
}

std::string Texture::toString() const {
    return std::to_string(id) + ": " + std::to_string(width) + ", " + std::to_string(height);
}

}  // namespace tarnwick::engine::rendering
