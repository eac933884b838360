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

// The averages of a source's pixels in blocks of about `across` x `down` (whole pixels,
// the spare ones spread over the blocks, so the blocks span the source evenly), weighted by
// alpha as the smooth filter weights them. One pass over the source, row by row, with integer
// sums.
struct Reduced {
    int width, height;
    std::vector<std::uint8_t> pixels;
};
Reduced averageBlocks(const std::uint8_t* from, int width, int height, int across, int down) {
    Reduced out{width / across, height / down, {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    // Block i of n over a length spans [i * length / n, (i + 1) * length / n).
    const auto edge = [](int i, int length, int n) {
        return static_cast<int>(static_cast<std::int64_t>(i) * length / n);
    };
    std::vector<int> blockOf(width);
    for (int x = 0; x < out.width; ++x)
        std::fill(blockOf.begin() + edge(x, width, out.width), blockOf.begin() + edge(x + 1, width, out.width), x);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(out.width) * 4);  // red, green, blue (by alpha), alpha
    for (int y = 0; y < out.height; ++y) {
        const int top = edge(y, height, out.height), bottom = edge(y + 1, height, out.height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = top; row < bottom; ++row) {
            const std::uint8_t* p = from + static_cast<std::size_t>(row) * width * 4;
            for (int x = 0; x < width; ++x, p += 4) {
                std::uint64_t* sum = &sums[static_cast<std::size_t>(blockOf[x]) * 4];
                sum[0] += std::uint32_t{p[0]} * p[3];
                sum[1] += std::uint32_t{p[1]} * p[3];
                sum[2] += std::uint32_t{p[2]} * p[3];
                sum[3] += p[3];
            }
        }
        std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x, to += 4) {
            const std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 4];
            const std::uint64_t alpha = sum[3];
            if (alpha > 0)
                for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha);
            const std::uint64_t count =
                static_cast<std::uint64_t>(edge(x + 1, width, out.width) - edge(x, width, out.width)) *
                static_cast<std::uint64_t>(bottom - top);
            to[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
        }
    }
    return out;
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
    ++decodes;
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
    // The smooth filter's work grows with the source times the reduction: a large picture
    // brought down to a few pixels would take seconds. Averaging blocks of whole pixels first
    // (one cheap pass) brings a source of four or more times the target down to between two
    // and four times it, so the smooth filter has little left to cover.
    const std::uint8_t* from = pixels_.data();
    int fromWidth = width_, fromHeight = height_;
    Reduced reduced;
    const int across = std::max(1, width_ / (2 * width)), down = std::max(1, height_ / (2 * height));
    if (across > 1 || down > 1) {
        reduced = averageBlocks(from, width_, height_, across, down);
        from = reduced.pixels.data();
        fromWidth = reduced.width;
        fromHeight = reduced.height;
    }
    // Alpha-weighted, so transparent pixels do not bleed their colour into their neighbours.
    stbir_resize_uint8_generic(from, fromWidth, fromHeight, 0, out->pixels_.data(), width, height, 0, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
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
