#include "engine/rendering/gpu/Texture.h"

#include <epoxy/gl.h>

#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/SpriteBatch.h"
#include "runtime/Assert.h"

namespace tarnwick::engine::rendering {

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
    uploadImage(*bitmapData, format, dataType, genMipmaps, true);
    bitmapData->releasePixels();
    unbind();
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
    if (mipmaps) glGenerateMipmap(static_cast<GLenum>(target));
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
