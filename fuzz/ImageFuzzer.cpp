// Images: any bytes through the decoder every image path uses. The pixel limit is cut to
// 512 x 512 here (the size of nearly all the game's pictures): a picture of a few megapixels
// decodes from a 30 KB file and took a second per run under the sanitizers, and a picture
// beyond the limit is the rule being checked.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/rendering/gpu/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limit = [] {
        fuzz::setUp();
        tarnwick::engine::rendering::Image::maxPixels = std::int64_t{1} << 18;
        return true;
    }();
    (void)limit;
    auto image = tarnwick::engine::rendering::Image::decode({data, size}, "fuzz");
    if (image) image->resampled(7, 5);
    return 0;
}
