// Text: any bytes as the text of a font-text field (its first byte picks the size) and of a
// bitmap-font text (its second byte the wrapping width), laid out as the text systems do.
// The sizes run from below the smallest (-2) to 61.75 pixels in quarter pixels, the sizes
// text is shown at, and one byte gives a size that is no number; the texture limit is that of
// a small GPU, 128 pixels. The cost of a run is the picture's area: at the largest size (1024)
// and the fallback limit (4096) a picture is 64 MB, and such runs took a second each under the
// sanitizers. The unit tests hold the size and limit bounds; here the text is cut at the
// limit in both directions all the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/text/FontText.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "runtime/Assets.h"
#include "support/TestServices.h"

using namespace tarnwick::engine;
using namespace tarnwick::engine::rendering;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool fonts = [] {
        fuzz::setUp();
        runtime::assets::setRoot(QUENDREL_ASSET_DIR);  // the fonts
        RenderingContext::gpuPropertiesChecked = true;
        RenderingContext::maxTextureSize = 128;
        return true;
    }();
    (void)fonts;
    if (size < 2) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    TextField field;
    const double pixels = data[0] == 255 ? std::nan("") : data[0] / 4.0 - 2;
    field.setDefaultTextFormat({"", pixels, 0xFFFFFF});
    field.setText(text);
    field.rasterise();

    static test_support::TestServices game;
    static const runtime::Ref<ecs::core::Engine> engine = [] {
        core::registerCoreClasses();
        registerTextClasses();
        auto e = runtime::make<ecs::core::Engine>();
        auto system = runtime::make<PixelTextSystem>();
        e->addSystem(system.get(), 14, &game);
        return e;
    }();
    auto entity = ecs::core::Entity::construct();
    entity->add(Component::create<core::TransformComponent>());
    auto params = runtime::newRecord();
    params->set("fontDefinition", runtime::Value(runtime::newRecord()));
    params->set("text", text);
    params->set("textWrapping", static_cast<int>(data[1]));
    params->set("align", data[1] % 3);
    entity->add(PixelTextComponent::make(runtime::Value(params)));
    engine->addEntity(entity.get());
    engine->update(1.0 / 60);
    engine->removeAllEntities();
    ecs::core::Entity::clearEntityPools();
    return 0;
}
