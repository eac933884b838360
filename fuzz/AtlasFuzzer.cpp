// Sparrow atlases: any bytes as the XML of an atlas over a 64 x 64 image, then every frame's
// corners and texture coordinates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/rendering/gpu/Image.h"
#include "engine/rendering/sprites/SparrowTilesheet.h"
#include "runtime/Reflect.h"

using namespace tarnwick::engine::rendering;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    RenderingContext& context = fuzz::glContext();
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    try {
        auto sheet = runtime::make<SparrowTilesheet>(context, std::make_shared<Image>(64, 64), nullptr, xml, 1.0 / 64);
        float corners[8], uvs[8];
        for (int k = 0; k < sheet->tileCount; ++k) {
            sheet->getVertices(corners, k);
            sheet->getUVs(uvs, k, false, false, false);
        }
        sheet->destroy();
    } catch (const runtime::Failure&) {
        // A malformed document: what the spritesheet manager reports.
    }
    return 0;
}
