// Saves: any bytes as a save file, loaded by the store the shell keeps, read by the save
// system as a scene does (the crew, each member's record, the money, a level's items) and
// written back, then listed as the title screen lists the saves.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "ecs/Ecs.h"
#include "ecs/core/Engine.h"
#include "engine/PersistedData.h"
#include "engine/core/CoreClasses.h"
#include "heist/progression/SaveSystem.h"
#include "runtime/Content.h"
#include "support/TestServices.h"

using tarnwick::engine::PersistedData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static test_support::TestServices game;
    static const runtime::Ref<ecs::core::Engine> engine = [] {
        const std::filesystem::path storage = fuzz::scratchRoot() / "storage";
        std::filesystem::create_directories(storage);
        ::setenv("QUENDREL_STORAGE_DIR", storage.c_str(), 1);
        ecs::registerEcsClasses();
        tarnwick::engine::core::registerCoreClasses();
        game.definitions = runtime::newRecord();
        auto e = runtime::make<ecs::core::Engine>();
        game.engine = e.get();
        return e;
    }();
    const std::string file = PersistedData::getDataPath("20260101120000");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        std::filesystem::remove_all(entry.path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    PersistedData store;
    store.load("20260101120000");
    game.currentSave = &store;
    auto saves = runtime::make<vesker::systems::SaveSystem>();
    engine->addSystem(saves.get(), 6, &game);
    (void)saves->get_totalLoot();
    const runtime::Ref<runtime::Array> crew = saves->getAllGoons();
    for (int i = 0; i < crew->length(); ++i) (void)saves->loadGoon(runtime::toString(crew->get(i)));
    saves->loadLevelItems("Minimart");
    saves->updateGameStats();
    saves->writeSaveDataToFile();
    engine->removeSystem(saves.get());
    engine->removeAllEntities();
    game.currentSave = nullptr;
    (void)PersistedData::listSaves("vesker");
    return 0;
}
