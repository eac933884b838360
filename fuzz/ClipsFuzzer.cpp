// Clip manifests: any bytes as a manifest, registered by the clip manager, then every clip it
// took loaded (each variant's "file" decoded, or refused) and unloaded again.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/audio/AudioAssetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const std::string path = fuzz::writeInput("clips.json", data, size);
    tarnwick::engine::audio::AudioAssetManager manager;
    manager.loadDefinitions(path);
    manager.loadSounds(manager.clipNames);
    manager.unloadSounds(manager.clipNames);
    manager.destroy();
    return 0;
}
