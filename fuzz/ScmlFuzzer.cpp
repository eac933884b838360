// SCML: any bytes as an animation document, read, then every animation of every entity
// played at a few times into a library that keeps nothing, and a copy played the same way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/spriter/scml/AbstractLibrary.h"
#include "engine/spriter/scml/ScmlObject.h"
#include "engine/spriter/scml/Xml.h"

using namespace tarnwick::engine::spriter;

namespace {

// Takes each image and works out its corners, as a drawing library would, and keeps nothing.
class CornersLibrary : public AbstractLibrary {
public:
    void addGraphic(ScmlObject&, int, int, SpriterFile& file, const SpatialInfo& placement, double pivotX,
                    double pivotY) override {
        (void)computeRectCoordinates(placement, PivotInfo{pivotX, pivotY}, file.width, file.height);
    }
    void clear() override {}
};

void play(ScmlObject& document) {
    CornersLibrary library;
    const SpatialInfo placement;
    int played = 0;
    for (const std::string& entity : document.getEntitiesName()) {
        document.setCurrentEntity(entity);
        for (const std::string& animation : document.getAnimationsName(entity).value_or(std::vector<std::string>{})) {
            document.setCurrentAnimation(animation);
            for (int time : {0, 17, 250, 1000, 99999}) document.setCurrentTime(time, &library, placement);
            if (++played > 64 || document.destroyed()) return;
        }
        if (auto maps = document.getCharMaps(entity))
            for (const std::string& map : *maps) document.applyCharacterMap(map, false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::unique_ptr<ScmlObject> document;
    try {
        document = std::make_unique<ScmlObject>(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ScmlError&) {
        return 0;  // refused with its reason
    }
    (void)document->unsupported();
    std::unique_ptr<ScmlObject> copy = document->copy();
    play(*document);
    play(*copy);
    copy->destroy();
    document->destroy();
    return 0;
}
