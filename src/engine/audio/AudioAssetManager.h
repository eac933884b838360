// The sound clip registry of the game.
//
// For now only the part the application shell needs: made once at start-up, asked to read
// clip tables and load sounds (it records nothing and plays nothing yet), destroyed at exit.
// The audio work replaces this file.
#pragma once

#include <string>
#include <vector>

namespace tarnwick::engine {
class Game;
}

namespace tarnwick::engine::audio {

class AudioAssetManager {
public:
    explicit AudioAssetManager(Game& game) : game_(&game) {}
    virtual ~AudioAssetManager() = default;
    AudioAssetManager(const AudioAssetManager&) = delete;
    AudioAssetManager& operator=(const AudioAssetManager&) = delete;

    // Reads the JSON clip table at the asset path (not yet: no clips are recorded).
    virtual void loadDefinitions(const std::string& /*path*/) {}
    // Loads the sound data of the named clips (not yet).
    virtual void loadSounds(const std::vector<std::string>& /*names*/) {}
    // The clip names of the tables recorded so far.
    virtual std::vector<std::string> clipNames() const { return {}; }
    // Releases all clips.
    virtual void destroy() { game_ = nullptr; }

private:
    Game* game_;
};

}  // namespace tarnwick::engine::audio
