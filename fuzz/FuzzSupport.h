// What the fuzz targets share: a silent trace log (a target traces on every bad input), a
// scratch asset folder the inputs are written into for the readers that take a path, and the
// offscreen window with its GL context for the targets whose readers make textures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::engine::rendering {
class RenderingContext;
}

namespace fuzz {

// Once per process: the trace log goes nowhere, and the asset root is a scratch folder
// (in memory where the system has /dev/shm) holding a copy of the game's tile image as
// "tiles.png".
void setUp();
const std::filesystem::path& scratchRoot();
// Writes the input into the scratch root under `name`; returns its asset path.
std::string writeInput(std::string_view name, const std::uint8_t* data, std::size_t size);
// The offscreen window and a rendering context, made at the first call.
tarnwick::engine::rendering::RenderingContext& glContext();

}  // namespace fuzz
