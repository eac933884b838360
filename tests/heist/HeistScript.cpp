#include "HeistScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unordered_set>

#include "RenderScene.h"
#include "SceneFixture.h"
#include "ecs/core/Engine.h"
#include "ecs/core/Entity.h"
#include "ecs/core/Node.h"
#include "ecs/core/NodeList.h"
#include "engine/Game.h"
#include "engine/PersistedData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/ClickableComponent.h"
#include "engine/control/PointerTrackerComponent.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/TeamComponent.h"
#include "engine/physics/ColliderComponent.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "heist/components/CharacterComponents.h"
#include "heist/progression/GoonManagementSystem.h"
#include "heist/scenes/SplashScene.h"
#include "runtime/Random.h"
#include "runtime/Reflect.h"

namespace heist_testing {

using ecs::core::Entity;
using geom::Vec2;
namespace te = tarnwick::engine;

namespace {

te::core::TransformComponent* transformOf(Entity* e) { return e ? e->get<te::core::TransformComponent>() : nullptr; }

// The names of the scene's clickable entities, for a failed step's message.
std::string clickablesOf(const ecs::core::Engine* engine) {
    std::string out;
    if (!engine) return out;
    for (Entity* e = engine->entities().head; e; e = e->next)
        if (e->get<te::control::ClickableComponent>()) out += " \"" + e->name.value_or("") + "\"";
    return out;
}

// The characters, of whichever team: what crew() asks of an entity besides its team's name, as
// a node class whose family the engine keeps up to date as entities and components come and go.
struct CharacterNode : ecs::core::Node {
    te::game::TeamComponent* team = nullptr;
    te::core::TransformComponent* transform = nullptr;
    vesker::components::CharacterInfoComponent* info = nullptr;
    static const ecs::core::NodeClass& nodeClass() {
        using ecs::core::NodeClass;
        static const NodeClass cls = NodeClass::make<CharacterNode>(
            "heist_testing.CharacterNode", {NodeClass::field<&CharacterNode::team>("team"),
                                            NodeClass::field<&CharacterNode::transform>("transform"),
                                            NodeClass::field<&CharacterNode::info>("info")});
        return cls;
    }
};

}  // namespace

// The characters of the current engine in the engine's order. Every frame's digest and many
// steps ask for the crew, and a level holds thousands of entities: a walk of them all at each
// question took two fifths of a whole campaign's time under the sanitizers. The characters'
// family (which only watches: nothing of the game listens to it) says who they are, and the
// engine's entities are walked for their order only when the family gained or lost one (the
// engine adds entities at the end of its list, so the order of those that stay holds).
struct HeistRunner::CrewIndex {
    std::shared_ptr<ecs::core::NodeList> list;  // the family's list in the engine asked last
    std::vector<Entity*> characters;            // its entities, in the engine's order
    bool stale = true;

    ~CrewIndex() { follow(nullptr); }
    void changed(ecs::core::Node*) { stale = true; }
    void follow(const std::shared_ptr<ecs::core::NodeList>& next) {
        if (next == list) return;
        if (list) {
            list->nodeAdded.remove<&CrewIndex::changed>(this);
            list->nodeRemoved.remove<&CrewIndex::changed>(this);
        }
        list = next;
        if (list) {
            list->nodeAdded.add<&CrewIndex::changed>(this);
            list->nodeRemoved.add<&CrewIndex::changed>(this);
        }
        stale = true;
    }
    const std::vector<Entity*>& of(ecs::core::Engine& engine) {
        follow(engine.getNodeList(CharacterNode::nodeClass()));
        if (!stale) return characters;
        std::unordered_set<const Entity*> members;
        for (ecs::core::Node* n = list->head; n; n = n->next) members.insert(n->entity);
        characters.clear();
        for (Entity* e = engine.entities().head; e && characters.size() < members.size(); e = e->next)
            if (members.contains(e)) characters.push_back(e);
        stale = false;
        return characters;
    }
};

// Notes the music clips the audio system starts.
struct HeistRunner::MusicListener {
    std::vector<std::string>* tracks;
    void onSoundPlayed(Entity*, te::audio::AudioSourceComponent* source) {
        if (!source || !source->clip.isString()) return;
        const std::string clip = source->clip.asString();
        if (clip.rfind("music", 0) == 0) tracks->push_back(clip);
    }
};

HeistRunner::HeistRunner(int width, int height)
    : width_(width),
      height_(height),
      listener_(std::make_unique<MusicListener>(MusicListener{&musicTracks})),
      crewIndex_(std::make_unique<CrewIndex>()) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    // A June noon: outside the Halloween days, and the same save names and dates every run.
    te::PersistedData::setDateSource([] { return app_testing::dateAt(2024, 6, 11, 12, 0, 0); });
    runtime::setRandomSeed(kSeed);
    tarnwick::engine::registerGameClasses();
    vesker::registerTheQuendrelClasses();
    previousRoot_ = runtime::assets::root();
    app_testing::linkGameAssets(storage.path("assets"));
    startProgram();
}

void HeistRunner::startProgram() {
    // What a new program starts with: the logo not yet shown, no crew picked for a heist.
    vesker::scenes::SplashScene::splashesShown = false;
    vesker::scenes::SplashScene::nextScene = "default";
    vesker::scenes::SplashScene::nextScenePayload = runtime::Value();
    vesker::systems::GoonManagementSystem::missionGoons.clear();
    platform::WindowConfig window;  // the program's own: 1280 x 800
    window.width = width_;
    window.height = height_;
    window.frameRate = 0;  // the frames are stepped by hand
    const char* argv[] = {"quendrel", "-window"};
    app_ = std::make_unique<platform::Application>(2, argv, window, &clock_);
    app_->pumpEvents();
    ::testing::internal::CaptureStdout();  // the GPU report
    quendrel_ = runtime::make<vesker::TheQuendrel>();
    ::testing::internal::GetCapturedStdout();
    leftScene_ = std::chrono::steady_clock::now();
}

void HeistRunner::stopProgram() {
    if (quendrel_ && quendrel_->engine) quendrel_->_exit();
    quendrel_ = nullptr;
    app_.reset();
}

void HeistRunner::restart() {
    stopProgram();
    lastScene_.clear();
    startProgram();
}

HeistRunner::~HeistRunner() {
    stopProgram();
    runtime::assets::setRoot(previousRoot_);
    te::PersistedData::setDateSource({});
    platform::setProcessArguments(std::vector<std::string>{});
}

void HeistRunner::frame() {
    ++frames;
    // 1/60 s a frame on a millisecond clock: 17, 17, 16, ...
    clock_.set(static_cast<std::int64_t>(std::llround(frames * 1000.0 / 60.0)));
    app_testing::showPictures(*app_, drawFrames);
    if (drawFrames) ++drawnFrames;
    const auto start = std::chrono::steady_clock::now();
    app_->runFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    frameWallMs += ms;
    if (drawFrames) drawnFrameWallMs += ms;
    observeFrame();
}

void HeistRunner::observeFrame() {
    listenToAudio();
    const std::string scene = sceneName();
    if (scene != lastScene_) {
        if (!scene.empty()) {
            scenes.push_back(scene);
            sceneLoadMs[scene] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - leftScene_).count();
        }
        lastScene_ = scene;
        if (!scene.empty() && sceneEntered) sceneEntered(*this, scene);
    }
    if (quendrel_->currentScene && quendrel_->currentScene->unloadScene) leftScene_ = std::chrono::steady_clock::now();
    mix(scene.data(), scene.size());
    const std::int64_t money = saveValue("loot").isNumber() ? static_cast<std::int64_t>(saveValue("loot").asNumber()) : -1;
    mix(&money, sizeof money);
    if (!quendrel_->engine) {
        frameDigests.push_back(digest);
        frameScenes.push_back(scene);
        return;
    }
    for (Entity* e : crew()) {
        const Vec2 p = transformOf(e)->get_position();
        const std::int64_t xy[] = {std::llround(p.x * 100), std::llround(p.y * 100)};
        mix(xy, sizeof xy);
    }
    frameDigests.push_back(digest);
    frameScenes.push_back(scene);
}

void HeistRunner::mix(const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        digest ^= static_cast<const unsigned char*>(bytes)[i];
        digest *= 1099511628211ull;
    }
}

// Each scene brings its own audio system, which may take the address of the one freed before
// it: the listener is looked for in the signal itself, not by the system's address.
void HeistRunner::listenToAudio() {
    auto* audio = quendrel_->engine ? quendrel_->engine->getSystem<te::audio::AudioSystem>() : nullptr;
    if (audio && audio->soundPlayed && !audio->soundPlayed->has<&MusicListener::onSoundPlayed>(listener_.get()))
        audio->soundPlayed->add<&MusicListener::onSoundPlayed>(listener_.get());
}

bool HeistRunner::run(const HeistScript& script) {
    struct DrawnAfter {
        bool& drawFrames;
        ~DrawnAfter() { drawFrames = true; }
    } drawnAfter{drawFrames};
    for (std::size_t i = 0; i < script.size(); ++i) {
        const Step& step = script[i];
        const bool last = i + 1 == script.size();
        const bool beforeALook = takePictures && !last && script[i + 1].looks;
        // The frames an act runs itself come before the step's own, which are what a look reads.
        drawFrames = drawEveryFrame;
        if (step.act) step.act(*this);
        if (::testing::Test::HasFatalFailure()) return false;
        int n = 0;
        do {
            // A step of a known length draws only its last frame; one that waits for a
            // condition draws each, any of them may be its last.
            drawFrames = drawEveryFrame || last || (beforeALook && (step.frames == 0 || n + 1 >= step.frames));
            frame();
            ++n;
        } while (step.done && !step.done(*this) && n < step.frameLimit);
        if (step.done && !step.done(*this)) {
            ADD_FAILURE() << "step \"" << step.label << "\" timed out after " << n << " frames in scene \""
                          << sceneName() << "\"; its clickables:" << clickablesOf(quendrel_->engine.get());
            return false;
        }
    }
    return true;
}

std::string HeistRunner::sceneName() const { return quendrel_->currentScene ? quendrel_->currentScene->name : ""; }

Entity* HeistRunner::find(const std::string& nameOrTag) const {
    if (!quendrel_->engine) return nullptr;
    if (Entity* e = quendrel_->engine->getEntityByName(nameOrTag)) return e;
    const auto& tagged = quendrel_->engine->getEntitiesByTag(nameOrTag);
    if (!tagged.empty()) return tagged.front();
    // Else the first entity made from the definition of that name.
    for (Entity* e = quendrel_->engine->entities().head; e; e = e->next) {
        const runtime::Value made = runtime::getField(e->definition(), "definitionVarName");
        if (made.isString() && made.asString() == nameOrTag) return e;
    }
    return nullptr;
}

std::vector<Entity*> HeistRunner::crew() const {
    std::vector<Entity*> out;
    if (!quendrel_->engine) return out;
    for (Entity* e : crewIndex_->of(*quendrel_->engine)) {
        auto* team = e->get<te::game::TeamComponent>();
        // A character: the getaway car takes the crew's team while somebody sits inside.
        if (team && team->name == "goons" && transformOf(e) && e->has<vesker::components::CharacterInfoComponent>())
            out.push_back(e);
    }
    return out;
}

bool HeistRunner::screenPointOf(const Target& target, Vec2& pixel) const {
    Entity* e = target.pick(*this);
    if (!transformOf(e)) return false;
    const Vec2 at = clickPointOf(*e);
    if (target.space == Target::Space::world) return screenPointOfWorld(at, pixel);
    auto* cameras = quendrel_->engine->getSystem<te::rendering::CameraSystem>();
    if (!cameras || !cameras->screen) return false;
    cameras->screen->worldToScreen(pixel, at);
    return true;
}

Vec2 HeistRunner::clickPointOf(Entity& e) {
    const Vec2 origin = transformOf(&e)->get_position();
    // A button with a caption is clicked where a player sees it: the middle of its characters.
    if (auto* caption = e.get<te::rendering::PixelTextComponent>(); caption && !caption->characterEntities.empty()) {
        Vec2 low{1e18, 1e18}, high{-1e18, -1e18};
        for (const auto& c : caption->characterEntities) {
            const Vec2 p = transformOf(c.get())->get_position();
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        return (low + high) * 0.5;
    }
    auto* collider = e.get<te::physics::ColliderComponent>();
    if (!collider || collider->shapes.empty() || !(collider->minX <= collider->maxX)) return origin;
    // The middle of the click area: its bounds hold (x, -y), about the origin plus the offset.
    const Vec2 offset = collider->get_offset().value_or(Vec2());
    const double cx = (collider->minX + collider->maxX) / 2, cy = (collider->minY + collider->maxY) / 2;
    for (const Vec2 candidate : {origin + offset + Vec2{cx, cy}, origin + offset + Vec2{cx, -cy}, origin})
        if (collider->contains(candidate)) return candidate;
    return origin + offset + Vec2{cx, cy};
}

bool HeistRunner::screenPointOfWorld(Vec2 world, Vec2& pixel) const {
    auto* cameras = quendrel_->engine ? quendrel_->engine->getSystem<te::rendering::CameraSystem>() : nullptr;
    if (!cameras || !cameras->current) return false;
    cameras->current->worldToScreen(pixel, world);
    return true;
}

void HeistRunner::pushMouse(Uint32 type, Uint8 button, Vec2 pixel) const {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = app_->window().id();
        e.motion.x = static_cast<int>(pixel.x);
        e.motion.y = static_cast<int>(pixel.y);
    } else {
        e.button.windowID = app_->window().id();
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
    }
    SDL_PushEvent(&e);
}

void HeistRunner::pushKey(SDL_Keycode key, bool down) const {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = app_->window().id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

std::map<std::string, std::string> HeistRunner::storedFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(storage.dir))
        if (entry.is_regular_file() && !entry.is_symlink())
            files[entry.path().filename().string()] = platform::readFile(entry.path().string()).value_or("");
    return files;
}

double HeistRunner::simulateWithoutDrawing(int count) {
    ecs::core::Engine& engine = *quendrel_->engine;
    const double dt = 1.0 / 60.0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        {
            ecs::core::Engine::UpdatingScope updating(engine);
            for (ecs::core::System* s = engine.systems().head; s; s = s->next)
                if (s->priority < te::Game::preRenderPriority || s->priority > te::Game::postRenderPriority)
                    s->update(dt);
        }
        engine.updateComplete.dispatch();
        if (quendrel_->currentScene) quendrel_->currentScene->update(dt);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds > 0 ? count / seconds : 0;
}

void HeistRunner::savePicture(const std::string& name) const {
    if (!takePictures) return;
    rendering_testing::savePixels("heist_" + name, rendering_testing::readPixels(width_, height_));
}

std::vector<std::uint8_t> HeistRunner::windowPixels() const { return rendering_testing::readPixels(width_, height_).rgba; }

runtime::Value HeistRunner::saveValue(const std::string& key) const {
    const auto& save = quendrel_->currentSave;
    return save ? save->get(key) : runtime::Value();
}

// --- Step makers -----------------------------------------------------------------------------

Step waitForScene(const std::string& scene, int frameLimit) {
    return {"wait for the scene \"" + scene + "\"", {}, [scene](HeistRunner& r) { return r.sceneName() == scene; },
            frameLimit};
}

Step waitUntil(const std::string& label, std::function<bool(HeistRunner&)> condition, int frameLimit) {
    return {label, {}, std::move(condition), frameLimit};
}

Step waitFrames(int frames) {
    auto left = std::make_shared<int>(0);
    return {"wait " + std::to_string(frames) + " frames", [left, frames](HeistRunner&) { *left = frames; },
            [left](HeistRunner&) { return --*left <= 0; }, frames + 1, false, frames};
}

namespace {

// Moves the pointer to the pixel on one frame, then the button goes down and up on the next
// two, as a hand does.
Step pressAt(const std::string& label, std::function<bool(HeistRunner&, Vec2&)> where, Uint8 button) {
    auto phase = std::make_shared<int>(0);
    auto pixel = std::make_shared<Vec2>();
    return {label,
            [label, phase, pixel, where](HeistRunner& r) {
                *phase = 0;
                if (!where(r, *pixel)) {
                    ADD_FAILURE() << label << ": not found in the scene \"" << r.sceneName() << "\"";
                    *phase = -1;
                    return;
                }
                r.pushMouse(SDL_MOUSEMOTION, 0, *pixel);
            },
            [phase, pixel, button](HeistRunner& r) {
                if (*phase < 0) return false;
                switch ((*phase)++) {
                    case 0: r.pushMouse(SDL_MOUSEBUTTONDOWN, button, *pixel); return false;
                    case 1: r.pushMouse(SDL_MOUSEBUTTONUP, button, *pixel); return false;
                    default: return true;
                }
            },
            5};
}

std::string describe(const Target& t, Uint8 button) {
    return std::string(button == SDL_BUTTON_RIGHT ? "right-click " : "click ") + t.label;
}

Target named(const std::string& name, Target::Space space) {
    return {"\"" + name + "\"", [name](const HeistRunner& r) { return r.find(name); }, space};
}

}  // namespace

Step click(const Target& target, Uint8 button) {
    return pressAt(describe(target, button), [target](HeistRunner& r, Vec2& p) { return r.screenPointOf(target, p); },
                   button);
}

Step rightClick(const Target& target) { return click(target, SDL_BUTTON_RIGHT); }

Target screenEntity(const std::string& name) { return named(name, Target::Space::screen); }
Target worldEntity(const std::string& name) { return named(name, Target::Space::world); }

Target crewMember(int index) {
    return {"crew member " + std::to_string(index),
            [index](const HeistRunner& r) {
                const std::vector<Entity*> crew = r.crew();
                return index < static_cast<int>(crew.size()) ? crew[static_cast<std::size_t>(index)] : nullptr;
            },
            Target::Space::world};
}

Step holdKey(SDL_Keycode key, bool down) {
    return {std::string(down ? "hold " : "let go of ") + SDL_GetKeyName(key),
            [key, down](HeistRunner& r) { r.pushKey(key, down); }, {}, 1};
}

Step lookAt(const Target& target) {
    return {"look at " + target.label,
            [target](HeistRunner& r) {
                Entity* e = target.pick(r);
                Entity* rig = r.find("cameraRig");
                if (!transformOf(e) || !transformOf(rig)) {
                    ADD_FAILURE() << "look at " << target.label << ": no such entity or camera rig in \"" << r.sceneName() << "\"";
                    return;
                }
                transformOf(rig)->set_position(transformOf(e)->get_position());
            },
            {}, 2};
}

Step clickWorld(const std::string& label, Vec2 world, Uint8 button) {
    return pressAt(label, [world](HeistRunner& r, Vec2& p) { return r.screenPointOfWorld(world, p); }, button);
}

Step pressKey(SDL_Keycode key) {
    auto phase = std::make_shared<int>(0);
    return {std::string("press ") + SDL_GetKeyName(key),
            [phase, key](HeistRunner& r) {
                *phase = 0;
                r.pushKey(key, true);
            },
            [phase, key](HeistRunner& r) {
                if ((*phase)++ == 0) {
                    r.pushKey(key, false);
                    return false;
                }
                return true;
            },
            4};
}

Step picture(const std::string& name) {
    return {"picture " + name, [name](HeistRunner& r) { r.savePicture(name); }, {}, 1, true};
}

Step check(const std::string& label, std::function<void(HeistRunner&)> expectations) {
    return {label, [label, expectations](HeistRunner& r) {
                SCOPED_TRACE(label);
                expectations(r);
            },
            {}, 1};
}

}  // namespace heist_testing
