#include "engine/rendering/gpu/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "runtime/Assert.h"
#include "runtime/Assets.h"
#include "runtime/Trace.h"

// The one translation unit that holds the image decoder and the resampler.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
// The game's pictures are PNG; the other readers of the library are not exposed to content.
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace tarnwick::engine::rendering {

namespace {

// The first PNG chunk (after the signature, up to the end chunk) whose length runs past the
// end of the file, or null. The decoder allocates a data chunk's length before it reads it,
// so a header claiming 1.6 GB in a 400-byte file would make it ask for that much.
std::optional<std::string> chunkPastTheEnd(std::span<const std::uint8_t> bytes) {
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        const std::string type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if (length > bytes.size() - at - 8) return type;
        if (type == "IEND") break;
        at += std::size_t{length} + 12;
    }
    return std::nullopt;
}

}  // namespace

Image::Image(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4, 0) {
    QUENDREL_ASSERT(width >= 0 && height >= 0, "an image has no negative size");
}

Image::Image(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    QUENDREL_ASSERT(pixels_.size() == static_cast<std::size_t>(width) * height * 4, "four bytes per pixel");
}

std::shared_ptr<Image> Image::sizeOnly(int width, int height) {
    QUENDREL_ASSERT(width >= 0 && height >= 0, "an image has no negative size");
    auto image = std::make_shared<Image>(0, 0);
    image->width_ = width;
    image->height_ = height;
    return image;
}

std::shared_ptr<Image> Image::load(std::string_view assetPath) {
    std::optional<std::filesystem::path> file = runtime::assets::resolve(assetPath);
    if (!file) return nullptr;
    std::optional<std::string> bytes = runtime::readFile(file->string());
    if (!bytes) return nullptr;
    std::shared_ptr<Image> image = decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, assetPath);
    if (image) image->source_ = std::string(assetPath);
    return image;
}

void Image::releasePixels() {
    if (source_.empty() || released_) return;
    released_ = true;
    std::vector<std::uint8_t>().swap(pixels_);  // `= {}` would keep the capacity
}

bool Image::restorePixels() {
    if (!released_) return true;
    const std::shared_ptr<Image> again = load(source_);
    if (!again || again->width_ != width_ || again->height_ != height_) {
        TRACE("WARNING: Image " + source_ + " could not be read again at " + std::to_string(width_) + " x " +
              std::to_string(height_) + " pixels");
        return false;
    }
    pixels_ = std::move(again->pixels_);
    released_ = false;
    return true;
}

std::shared_ptr<Image> Image::decode(std::span<const std::uint8_t> bytes, std::string_view label) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        TRACE("Could not decode image " + std::string(label) + ": too large");
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The header first: a picture beyond the limit is refused before anything is allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        TRACE("Could not decode image " + std::string(label) + ": " + stbi_failure_reason());
        return nullptr;
    }
    if (static_cast<std::int64_t>(width) * height > maxPixels) {
        TRACE("WARNING: Image " + std::string(label) + " refused: " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels is beyond the limit of " + std::to_string(maxPixels));
        return nullptr;
    }
    if (const std::optional<std::string> chunk = chunkPastTheEnd(bytes)) {
        TRACE("Could not decode image " + std::string(label) + ": its " + runtime::trace::excerpt(*chunk) +
              " chunk runs past the end of the file");
        return nullptr;
    }
    stbi_uc* data = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!data) {
        TRACE("Could not decode image " + std::string(label) + ": " + stbi_failure_reason());
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(data, data + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(data);
    return std::make_shared<Image>(width, height, std::move(pixels));
}

std::shared_ptr<Image> Image::resampled(int width, int height) const {
    auto out = std::make_shared<Image>(width, height);
    if (width == 0 || height == 0 || width_ == 0 || height_ == 0) return out;
    // Alpha-weighted, so transparent pixels do not bleed their colour into their neighbours.
    stbir_resize_uint8_generic(pixels_.data(), width_, height_, 0, out->pixels_.data(), width, height, 0, 4,
                               3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR,
                               nullptr);
    return out;
}

void Image::copyInto(Image& target, int x, int y) const {
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(target.width_, x + width_), bottom = std::min(target.height_, y + height_);
    if (left >= right || top >= bottom) return;
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * 4;
    for (int row = top; row < bottom; ++row) {
        const std::uint8_t* from =
            pixels_.data() + (static_cast<std::size_t>(row - y) * width_ + (left - x)) * 4;
        std::uint8_t* to = target.pixels_.data() + (static_cast<std::size_t>(row) * target.width_ + left) * 4;
        std::memcpy(to, from, rowBytes);
    }
}

}  // namespace tarnwick::engine::rendering
