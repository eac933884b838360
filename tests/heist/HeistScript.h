// The whole game driven as a player drives it: the main class started the way the program
// starts it (1280 x 800 window, saves in a scratch folder), on a hand-stepped clock at 1/60 s,
// a date outside the Halloween days and a seeded random source. A script is a list of steps;
// each step may push real SDL events (clicks at an entity's or a world point's screen pixel,
// key presses) and then runs frames until its condition holds. Every step has a frame limit: a
// step that runs out fails the test naming the step, the current scene and its clickables.
//
// A second script (another heist) is one more function returning a HeistScript.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "StorageFixture.h"
#include "geom/Vec2.h"
#include "heist/TheQuendrel.h"
#include "runtime/Trace.h"

namespace ecs::core {
class Entity;
}

namespace heist_testing {

class HeistRunner;

// What a step acts on: an entity the step finds when it runs, on the screen camera (menus, HUD)
// or the world camera.
struct Target {
    enum class Space { screen, world };
    std::string label;
    std::function<ecs::core::Entity*(const HeistRunner&)> pick;
    Space space = Space::world;
};

struct Step {
    std::string label;
    std::function<void(HeistRunner&)> act;   // once, before the frames; may be empty
    std::function<bool(HeistRunner&)> done;  // checked after every frame; empty: after one frame
    int frameLimit = 600;
    bool looks = false;  // its act reads the window's pixels: the frames of the step before are drawn
    int frames = 0;      // the frames it runs, when known beforehand (0: until `done`)
};
using HeistScript = std::vector<Step>;

// --- Step makers ---------------------------------------------------------------------------
Step waitForScene(const std::string& scene, int frameLimit = 900);
Step waitUntil(const std::string& label, std::function<bool(HeistRunner&)> condition, int frameLimit = 600);
Step waitFrames(int frames);
// Moves the pointer over the target, then presses and releases the button there.
Step click(const Target& target, Uint8 button = SDL_BUTTON_LEFT);
Step rightClick(const Target& target);
Step clickWorld(const std::string& label, geom::Vec2 world, Uint8 button = SDL_BUTTON_LEFT);
Step pressKey(SDL_Keycode key);
// Centres the world camera on the target, as the player's panning does.
Step lookAt(const Target& target);
// A picture of the window saved as "heist_<name>.png" under the build folder.
Step picture(const std::string& name);
Step check(const std::string& label, std::function<void(HeistRunner&)> expectations);

// An entity by name, else by tag, else by the name of the definition it was made from.
Target screenEntity(const std::string& name);
Target worldEntity(const std::string& name);
// The crew member of that place in the engine's order (the characters of team "goons").
Target crewMember(int index);
Step holdKey(SDL_Keycode key, bool down);

// The game on its window, and what the frames showed.
class HeistRunner {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;
    static constexpr std::uint64_t kSeed = 20240611;

    // The game on a window of the program's own size, unless told another.
    explicit HeistRunner(int width = kWidth, int height = kHeight);
    ~HeistRunner();
    HeistRunner(const HeistRunner&) = delete;
    HeistRunner& operator=(const HeistRunner&) = delete;
    // Quits the program and starts it again on the same storage folder, as a player who
    // closes the game and opens it later (the clock and the random source run on).
    void restart();

    // Runs the steps in order; false (with a test failure) at the first step that times out.
    // Only the frames a picture needs are drawn (unless `drawEveryFrame`): those of a step
    // followed by one that looks at the window (while pictures are taken) and those of the last
    // step; the others run unseen.
    bool run(const HeistScript& script);
    bool drawEveryFrame = false;
    // One frame of the real loop, 1/60 s after the previous one; its picture drawn while
    // `drawFrames` holds (platform::Stage::leavePicturesOut otherwise).
    void frame();
    bool drawFrames = true;

    // --- What the steps reach -------------------------------------------------------------
    vesker::TheQuendrel& game() { return *quendrel_; }
    std::string sceneName() const;
    ecs::core::Entity* find(const std::string& nameOrTag) const;
    std::vector<ecs::core::Entity*> crew() const;
    // The window pixel of the target's position; false when it is not there.
    bool screenPointOf(const Target& target, geom::Vec2& pixel) const;
    bool screenPointOfWorld(geom::Vec2 world, geom::Vec2& pixel) const;
    // Where a hand clicks the entity: the middle of its caption, else of its click area, else
    // its origin.
    static geom::Vec2 clickPointOf(ecs::core::Entity& e);
    void pushMouse(Uint32 type, Uint8 button, geom::Vec2 pixel) const;
    void pushKey(SDL_Keycode key, bool down) const;
    void savePicture(const std::string& name) const;
    // The window's pixels as the last frame left them, rows bottom first.
    std::vector<std::uint8_t> windowPixels() const;
    // The current save's value under the key (null without a save).
    runtime::Value saveValue(const std::string& key) const;
    // Every file of the storage folder but the linked assets, by name.
    std::map<std::string, std::string> storedFiles() const;
    // Runs the scene's systems for the frames at 1/60 s, leaving out the drawing ones and
    // touching neither the clock nor the window; the frames a second of wall time.
    double simulateWithoutDrawing(int frames);
    // Pictures are taken only while this is true (the determinism run takes none).
    bool takePictures = true;
    // Called on the first frame of each scene, with its name.
    std::function<void(HeistRunner&, const std::string&)> sceneEntered;

    // --- What the frames showed -----------------------------------------------------------
    std::vector<std::string> scenes;       // each scene as it became current, in order
    std::vector<std::string> musicTracks;  // the music clips the audio system started, in order
    std::map<std::string, double> sceneLoadMs;  // wall time from leaving a scene to the next one current
    std::uint64_t digest = 1469598103934665603ull;  // per frame: scene, money, rounded crew positions
    std::vector<std::uint64_t> frameDigests;         // the digest after each frame
    std::vector<std::string> frameScenes;            // the scene of each frame
    int frames = 0;
    int drawnFrames = 0;
    double frameWallMs = 0;  // summed wall time of the frames
    double drawnFrameWallMs = 0;  // of the drawn ones
    runtime::trace::Capture trace;
    app_testing::ScratchStorage storage;

private:
    void startProgram();
    void stopProgram();
    void observeFrame();
    void listenToAudio();
    void mix(const void* bytes, std::size_t size);

    int width_, height_;
    platform::ManualClock clock_;
    std::unique_ptr<platform::Application> app_;
    runtime::Ref<vesker::TheQuendrel> quendrel_;
    std::filesystem::path previousRoot_;
    struct MusicListener;
    std::unique_ptr<MusicListener> listener_;
    struct CrewIndex;
    std::unique_ptr<CrewIndex> crewIndex_;
    std::string lastScene_;
    std::chrono::steady_clock::time_point leftScene_;
};

// From a new game to the hideout after the first heist.
HeistScript firstHeist();
// From a new game into Kiosk Snag, the ready prompt answered; `pictures` false leaves out the
// pictures of the way there.
HeistScript intoKioskSnag(bool pictures);

}  // namespace heist_testing
