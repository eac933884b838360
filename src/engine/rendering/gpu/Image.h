// A picture in main memory: width × height pixels of four bytes (red, green, blue, alpha),
// rows from the top of the picture down. Textures upload it as it stands, so the first row
// lands at texture coordinate v = 0.
//
// Images are shared: a texture keeps the image it was made from (to upload it again after a
// loss of the GL context) and an atlas may keep it too, so they travel as shared_ptr. An image
// read from an asset can let go of its pixels once they are on the GPU and read them again
// when they are needed once more, so a picture is not held twice (in main memory and by GL).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::engine::rendering {

class Image {
public:
    // A blank image: every byte 0 (fully transparent black).
    Image(int width, int height);
    Image(int width, int height, std::vector<std::uint8_t> pixels);
    // An image of this size with no pixels in main memory: a texture made from it gets GL storage
    // alone, left for drawing to fill (a frame buffer's, which would otherwise keep a blank copy).
    static std::shared_ptr<Image> sizeOnly(int width, int height);

    // Pictures of more pixels than this are refused from their header, before decoding (a
    // process-wide setting; the default admits 8192 x 4096, 128 MB of pixels).
    static inline std::int64_t maxPixels = std::int64_t{1} << 25;

    // The PNG at an asset path, or null when the asset is missing. Content that is no PNG,
    // does not decode or is beyond `maxPixels` is traced with the path and gives null too.
    static std::shared_ptr<Image> load(std::string_view assetPath);
    // The PNG picture encoded in bytes, or null (the reason is traced, naming `label`).
    static std::shared_ptr<Image> decode(std::span<const std::uint8_t> bytes, std::string_view label);
    // Pictures decoded since the start (a statistic for tests and benchmarks).
    static inline long long decodes = 0;

    int width() const { return width_; }
    int height() const { return height_; }
    // 4 × width × height bytes, row after row from the top.
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // The asset the image was read from; "" for one made in memory.
    const std::string& source() const { return source_; }
    // Lets go of the pixels of an image read from an asset (the size stays); an image made in
    // memory keeps them.
    void releasePixels();
    // Reads the pixels of a released image again from its asset: false, traced, when that no
    // longer gives a picture of this size (the pixels stay empty). True for an image that holds
    // its pixels.
    bool restorePixels();
    bool released() const { return released_; }

    // A copy of this image scaled to width × height (a smooth filter).
    std::shared_ptr<Image> resampled(int width, int height) const;
    // Writes this image unscaled into `target` with its top-left corner at (x, y); what falls
    // outside the target is cut off.
    void copyInto(Image& target, int x, int y) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::string source_;
    bool released_ = false;
};

}  // namespace tarnwick::engine::rendering
