// Quads and textures the batch tests draw with.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/gpu/Texture.h"
#include "util/MathUtils.h"

namespace rendering_testing {

using Corners = std::array<float, 8>;

// The corners of a w x h quad centred on the origin: left-top, left-bottom, right-bottom,
// right-top (y up).
inline Corners quad(float w, float h) {
    const float x = w / 2, y = h / 2;
    return {-x, y, -x, -y, x, -y, x, y};
}
// The whole texture in the same corner order (v grows downwards, as the image's rows).
inline Corners fullUvs() { return {0, 0, 0, 1, 1, 1, 1, 0}; }

inline float packed(int r, int g, int b, int a = 255) {
    return static_cast<float>(tarnwick::util::MathUtils::colorToFloat(r, g, b, a));
}
inline float white() { return packed(255, 255, 255, 255); }

inline std::shared_ptr<tarnwick::engine::rendering::Image> solidImage(int w, int h,
                                                                      std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), c.begin(), c.end());
    return std::make_shared<tarnwick::engine::rendering::Image>(w, h, std::move(pixels));
}

// 2 x 2: red, green on the top row; blue, white below. Sampled without filtering.
inline std::unique_ptr<tarnwick::engine::rendering::Texture> quadrants(
    tarnwick::engine::rendering::RenderingContext& context) {
    using tarnwick::engine::rendering::Texture;
    auto image = std::make_shared<tarnwick::engine::rendering::Image>(
        2, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    return std::make_unique<Texture>(context, image, Texture::NEAREST, Texture::NEAREST);
}

// The colour channels alone: packed colours carry at most 254 in alpha.
inline std::array<int, 3> rgb(const std::array<int, 4>& c) { return {c[0], c[1], c[2]}; }

inline constexpr std::array<int, 4> kRed{255, 0, 0, 255};
inline constexpr std::array<int, 4> kGreen{0, 255, 0, 255};
inline constexpr std::array<int, 4> kBlue{0, 0, 255, 255};
inline constexpr std::array<int, 4> kWhite{255, 255, 255, 255};
inline constexpr std::array<int, 4> kBlack{0, 0, 0, 255};

}  // namespace rendering_testing
