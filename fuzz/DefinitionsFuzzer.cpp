// Definition scripts: any bytes as a definition file, cut into definitions and run by one
// loader under the content step budget (cut to 10,000 steps, as for the AI files), after the
// game's own imports so the scripts can name its classes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/core/CoreClasses.h"
#include "runtime/Assets.h"
#include "script/Interp.h"

using tarnwick::engine::EntityDefinitionsLoader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static const std::string imports = [] {
        tarnwick::engine::core::registerCoreClasses();
        script::contentStepBudget = 10'000;
        runtime::assets::setRoot(QUENDREL_ASSET_DIR);
        std::string text = runtime::assets::readText("assets/definitions/Imports.hx").value_or("");
        runtime::assets::setRoot(fuzz::scratchRoot());
        return text;
    }();
    EntityDefinitionsLoader loader;
    auto definitions = runtime::newRecord();
    loader.loadText(imports, "assets/definitions/Imports.hx", definitions);
    loader.loadText(std::string_view(reinterpret_cast<const char*>(data), size), "assets/definitions/Fuzz.hx",
                    definitions);
    return 0;
}
