// Settings: any bytes as the settings file, loaded by the store, its values read as the game
// reads them, changed and written back, and the written file loaded again: what the store
// took from a file it must be able to write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "engine/PersistedData.h"
#include "runtime/Value.h"

using tarnwick::engine::PersistedData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static const bool storage = [] {
        const std::filesystem::path dir = fuzz::scratchRoot() / "settings";
        std::filesystem::create_directories(dir);
        ::setenv("QUENDREL_STORAGE_DIR", dir.c_str(), 1);
        return true;
    }();
    (void)storage;
    const std::string file = PersistedData::getDataPath("vesker");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        std::filesystem::remove_all(entry.path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    PersistedData settings;
    const bool loaded = settings.load("vesker");
    const bool halloween = settings.get("halloween") == runtime::Value(true);
    (void)settings.get("date");
    settings.set("halloween", runtime::Value(!halloween), false);
    const bool saved = settings.save();
    PersistedData again;
    if (loaded && saved && !again.load("vesker")) std::abort();  // a file it wrote must load
    return 0;
}
