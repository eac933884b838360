// Forward declarations of the classes of engine/audio, for headers that only name them.
#pragma once

namespace tarnwick::engine::audio {
class AudioAssetManager;
class AudioSourceComponent;
}  // namespace tarnwick::engine::audio
