// Images: any bytes through the decoder every image path uses.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/rendering/gpu/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    auto image = tarnwick::engine::rendering::Image::decode({data, size}, "fuzz");
    if (image) image->resampled(7, 5);
    return 0;
}
