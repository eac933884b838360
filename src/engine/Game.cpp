#include "engine/Game.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <stdexcept>

#include "ecs/SizeClassPool.h"
#include "ecs/core/Entity.h"
#include "engine/Package.h"
#include "engine/RenderTickProvider.h"
#include "engine/ai/AIClasses.h"
#include "engine/audio/AudioAssetManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/CoreClasses.h"
#include "engine/core/TransformComponent.h"
#include "engine/core/TweenerComponent.h"
#include "engine/movement/MovementClasses.h"
#include "engine/navigation/HotspotSystem.h"
#include "engine/navigation/NavigationClasses.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/rendering/gpu/RenderingContext.h"
#include "engine/rendering/layers/RenderSystem.h"
#include "engine/rendering/sprites/SpriteComponent.h"
#include "engine/rendering/sprites/SpritesheetManager.h"
#include "engine/rendering/text/PixelTextComponent.h"
#include "engine/services/SaveFile.h"
#include "engine/spriter/SpriterClasses.h"
#include "engine/steering/SteeringClasses.h"
#include "engine/tiled/TileMapSystem.h"
#include "platform/Application.h"
#include "platform/DisplayObjectContainer.h"
#include "platform/Files.h"
#include "platform/KeyPoll.h"
#include "platform/OpenGLView.h"
#include "platform/Stage.h"
#include "platform/Process.h"
#include "runtime/Assert.h"
#include "runtime/SafeCall.h"
#include "runtime/Trace.h"
#include "script/Interp.h"
#include "util/GLUtils.h"

namespace tarnwick::engine {

using ecs::core::Entity;
using platform::DisplayState;
using runtime::Value;

namespace {

using runtime::argAt;

double number(runtime::Args a, std::size_t i) { return runtime::toNumber(argAt(a, i)); }

bool isTrue(const Value& v) { return v.isBool() && v.asBool(); }

// floor(size × 0.5) × 2: an odd size loses one pixel.
int evenFloor(int size) { return size > 0 ? size / 2 * 2 : 0; }

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The C library's strtol reading: "0x" and hexadecimal digits, else white space, a sign and
// decimal digits; what follows is ignored. Nothing when no digit was read.
std::optional<int> leadingInteger(const std::string& text) {
    const char* start = text.c_str();
    int base = 10;
    if (text.rfind("0x", 0) == 0) {
        start += 2;
        base = 16;
    }
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(start, &end, base);
    if (end == start) return std::nullopt;
    return static_cast<int>(value);
}

// Calls `fire` from its first rendering: the stage renders its children after each frame's
// events, so a watch put on the stage fires "after the next frame's events" at the latest.
class DisplayWatch final : public platform::DisplayObject {
public:
    explicit DisplayWatch(std::function<void()> fire) : fire_(std::move(fire)) {}
    void render() override {
        std::function<void()> fire = fire_;  // the call may take this watch off the stage
        fire();
    }

private:
    std::function<void()> fire_;
};

}  // namespace

QUENDREL_DEFINE_CLASS(Game, nullptr, [](runtime::ClassBuilder<Game>& b) {
    using runtime::Args;
    QUENDREL_FIELDS(b, engine, entityDefinitions, currentScene, hasFocus, exitQueued, w, h, blackBars,
                    dataName, killedAmount, unconsciousAmount, accidentalAmount, localisedTexts,
                    layerDefinitions, sceneFolderNames, stageResizedDuringLastFrame,
                    stoppedGameOnContextLost);
    QUENDREL_METHODS(b, get_isFullscreen, get_drawBlackBars, get_menuShowing, calculateDimensions,
                     toggleFullscreen, addBlackBars, removeBlackBars, exit, _exit, update, updateComplete,
                     pause, resume, slomo, getUnadjustedFrameTime, getTimeAdjustmentFactor, start);
    b.methodRaw("loadScene", [](Game& g, Args a) {
        g.loadScene(runtime::toString(argAt(a, 0)), argAt(a, 1));
        return Value();
    });
    b.methodRaw("loadSceneByClass", [](Game& g, Args a) {
        if (auto* c = argAt(a, 0).as<runtime::ClassValue>()) g.loadSceneByClass(c->cls, argAt(a, 1));
        return Value();
    });
    QUENDREL_METHOD(b, reloadScene);
    b.methodRaw("queueScene", [](Game& g, Args a) {
        g.queueScene(runtime::toString(argAt(a, 0)), argAt(a, 1));
        return Value();
    });
    b.methodRaw("queueSceneClass", [](Game& g, Args a) {
        if (auto* c = argAt(a, 0).as<runtime::ClassValue>()) g.queueSceneClass(c->cls, argAt(a, 1));
        return Value();
    });
    QUENDREL_METHODS(b, addMenuOpen, removeMenuOpen, loadLatestSave, startNewSave, showSaveIcon);
    b.methodRaw("spawn", [](Game& g, Args a) {
        return Value(
            g.spawn(runtime::toString(argAt(a, 0)), number(a, 1), number(a, 2), number(a, 3), number(a, 4)));
    });
    b.methodRaw("spawnAtHotspot", [](Game& g, Args a) {
        return Value(g.spawnAtHotspot(runtime::toString(argAt(a, 0)), runtime::toString(argAt(a, 1)), number(a, 2),
                                      number(a, 3), number(a, 4), number(a, 5), isTrue(argAt(a, 6))));
    });
    b.methodRaw("spawnEntityDefinition", [](Game& g, Args a) {
        return Value(
            g.spawnEntityDefinition(argAt(a, 0), number(a, 1), number(a, 2), number(a, 3), number(a, 4)));
    });
    b.staticFunction("getArgument", [](Args a) { return Game::getArgument(runtime::toString(argAt(a, 0))); });
    for (auto [name, value] : {std::pair{"beginningPriority", beginningPriority},
                               {"inputCapturePriority", inputCapturePriority},
                               {"primaryInputHandlingPriority", primaryInputHandlingPriority},
                               {"secondaryInputHandlingPriority", secondaryInputHandlingPriority},
                               {"preLogicPriority", preLogicPriority},
                               {"logicPriority", logicPriority},
                               {"postLogicPriority", postLogicPriority},
                               {"prePhysicsPriority", prePhysicsPriority},
                               {"physicsPriority", physicsPriority},
                               {"postPhysicsPriority", postPhysicsPriority},
                               {"preMovementPriority", preMovementPriority},
                               {"movementPriority", movementPriority},
                               {"postMovementPriority", postMovementPriority},
                               {"preRenderPriority", preRenderPriority},
                               {"renderPriority", renderPriority},
                               {"postRenderPriority", postRenderPriority},
                               {"endPriority", endPriority},
                               {"preCleanupPriority", preCleanupPriority},
                               {"cleanupPriority", cleanupPriority}})
        b.staticField(name, [value = value] { return Value(value); });
})

// ---- construction ------------------------------------------------------------------------

Game::Game() : engine(runtime::make<ecs::core::Engine>()), entityDefinitions(runtime::newRecord()) {
    engine->updateComplete.add<&Game::updateComplete>(this);
}

Game::Game(std::string_view name, bool startFullScreen, ReadyCallback readyCallback)
    : Game(Options{std::string(name), startFullScreen, std::move(readyCallback), true}) {}

Game::Game(Options options) : Game() {
    platform::Application* app = platform::Application::current();
    if (!app) throw std::logic_error("Game needs a live platform::Application");
    startFullScreen_ = options.startFullScreen;
    readyCallback_ = std::move(options.readyCallback);
    dataName = options.dataName.empty() ? "vesker" : options.dataName;

    platform::removeLeftoverTemporaryFiles(platform::storageDirectory());  // of runs that were killed
    gameData = std::make_unique<PersistedData>();
    gameData->load(dataName);
    allSaves = getSaves(dataName, options.listedSaveKeys);

    mainStage = &app->stage();
    setupStage();

    context = std::make_unique<rendering::RenderingContext>(
        w, h, getArgument("textureQuality"), getArgument("fboQuality"), getArgument("maxTextureSize"),
        getArgument("noNonPowerOfTwoTextures"));
    view = context->view;
    mainStage->addChild(*view);
    sceneContainer = std::make_unique<platform::DisplayObjectContainer>();
    mainStage->addChild(*sceneContainer);

    spritesheetManager = std::make_unique<rendering::SpritesheetManager>(*this, *context);
    audioAssetManager = std::make_unique<audio::AudioAssetManager>(this);

    // Not started here: loading the first scene starts the tick.
    tick = std::make_unique<RenderTickProvider>(view, maximumFrameTime);
    tick->add(ITickProvider::Listener::method<&Game::update>(this));

    knownScenes = runtime::make<runtime::StringMap>();
    sceneQueue.clear();
    keyPoll = std::make_unique<platform::KeyPoll>(*mainStage);
    // Closing the window is the same as the game's own exit.
    app->setCloseHandler([this] { exit(); });

    if (options.chooseDisplayMode) chooseDisplayMode();
}

Game::~Game() {
    if (mainStage) {
        // Made as a shell and never exited (a test): let go of the platform's hooks.
        removeStageListeners();
        if (platform::Application* app = platform::Application::current()) app->setCloseHandler(nullptr);
        if (tick) tick->stop();
        if (view) mainStage->removeChild(*view);
        if (sceneContainer) mainStage->removeChild(*sceneContainer);
        if (displayWatch_) mainStage->removeChild(*displayWatch_);
        keyPoll.reset();
    }
    // A game never exited still ends its scene and its systems while it is whole: their
    // clean-up reaches the services (sheets, menus, the rendering context) that the members
    // below take with them.
    endSceneAndSystems(engine.get());
}

void Game::endSceneAndSystems(ecs::core::Engine* e) {
    if (currentScene) {
        runtime::Ref<Scene> scene = currentScene;  // kept alive through its cleanup
        scene->cleanup();
        currentScene = nullptr;
    }
    if (!e) return;
    e->removeAllEntities();
    e->removeAllSystems();
    e->updateComplete.remove<&Game::updateComplete>(this);
}

void Game::setupStage() {
    // The stage is always top-left aligned and unscaled; only the background is ours to set.
    mainStage->setBackgroundColor(0x000000);
    w = evenFloor(mainStage->stageWidth());
    h = evenFloor(mainStage->stageHeight());
    auto listen = [this](std::string_view type, std::function<void()> handler) {
        stageListeners_.emplace_back(
            type, mainStage->addEventListener(type, [handler](const platform::StageEvent&) { handler(); }));
    };
    namespace events = platform::events;
    listen(events::RESIZE, [this] { onStageResized(); });
    listen(events::CONTEXT_LOST, [this] { onContextLost(); });
    listen(events::CONTEXT_RESTORED, [this] { onContextRestored(); });
    listen(events::FOCUS_OUT, [this] { onFocusLost(); });
    listen(events::FOCUS_IN, [this] { onFocus(); });
    // Losing the window counts as losing the focus.
    listen(events::DEACTIVATE, [this] { onFocusLost(); });
    listen(events::ACTIVATE, [this] { onFocus(); });
    mainStage->setFrameShownQuery([this] { return showsFrame(); });
}

// A scene already ended as a frame starts (by a click or a key handled before it, or between
// frames) is switched for the next at that frame's end: its last frame would be drawn, then
// shown only after the next scene has loaded, while the frame before stays up throughout the
// load. That frame runs as always but draws nothing into the window and is not shown, so the
// frame before stays up until the next scene's first. A scene that ends during a frame's
// update has that frame drawn and shown as always.
bool Game::showsFrame() {
    const bool switches = hasFocus && !exiting_ && engine && tick && tick->playing && currentScene &&
                          currentScene->unloadScene && currentScene.get() != unshownScene_;
    unshownScene_ = switches ? currentScene.get() : nullptr;
    return !switches;
}

void Game::removeStageListeners() {
    if (!mainStage) return;
    for (const auto& [type, id] : stageListeners_) mainStage->removeEventListener(type, id);
    stageListeners_.clear();
    mainStage->setFrameShownQuery(nullptr);
    if (readyResizeListener_) mainStage->removeEventListener(platform::events::RESIZE, readyResizeListener_);
    readyResizeListener_ = 0;
}

// ---- command line --------------------------------------------------------------------------

Value Game::getArgument(std::string_view name) {
    for (const std::string& argument : platform::processArguments()) {
        if (argument.empty() || argument[0] != '-') continue;
        std::string_view rest = std::string_view(argument).substr(1);
        std::size_t equals = rest.find('=');
        if (rest.substr(0, equals) != name) continue;
        if (equals == std::string_view::npos) return Value(true);
        std::string_view piece = rest.substr(equals + 1);
        piece = piece.substr(0, piece.find('='));  // pieces after the second are ignored
        std::string value = lowerCased(piece);
        if (value == "true" || value == "yes") return Value(true);
        if (value == "false" || value == "no") return Value(false);
        if (std::optional<int> n = leadingInteger(value)) return Value(*n);
        return Value(value);
    }
    return {};
}

// ---- display -------------------------------------------------------------------------------

void Game::chooseDisplayMode() {
    std::optional<DisplayState> wanted;
    if (isTrue(getArgument("window")) || isTrue(getArgument("windowed")))
        wanted = DisplayState::NORMAL;
    else if (isTrue(getArgument("fullscreen")) || startFullScreen_)
        wanted = DisplayState::FULL_SCREEN_INTERACTIVE;
    if (!wanted || !mainStage || mainStage->displayState() == *wanted) {
        displayReady();
        return;
    }
    waitForDisplay();
    requestDisplayState(*wanted);
}

void Game::waitForDisplay() {
    // Not only the "resize": some platforms never send one after a switch (a window manager
    // that keeps the size), so the first frame after the request calls it at the latest.
    readyResizeListener_ = mainStage->addEventListener(
        platform::events::RESIZE, [this](const platform::StageEvent&) { displayReady(); });
    if (!displayWatch_) displayWatch_ = std::make_unique<DisplayWatch>([this] { displayReady(); });
    mainStage->addChild(*displayWatch_);
}

void Game::displayReady() {
    if (readyCalled_) return;
    readyCalled_ = true;
    if (mainStage) {
        if (readyResizeListener_)
            mainStage->removeEventListener(platform::events::RESIZE, readyResizeListener_);
        if (displayWatch_) mainStage->removeChild(*displayWatch_);  // kept alive: it may be the caller
    }
    readyResizeListener_ = 0;
    if (readyCallback_) {
        ReadyCallback ready = std::move(readyCallback_);
        readyCallback_ = nullptr;
        ready();
    }
}

void Game::requestDisplayState(DisplayState state) {
    if (mainStage) mainStage->setDisplayState(state);
}

bool Game::get_isFullscreen() const {
    return mainStage && mainStage->displayState() == DisplayState::FULL_SCREEN_INTERACTIVE;
}

void Game::toggleFullscreen() {
    requestDisplayState(get_isFullscreen() ? DisplayState::NORMAL : DisplayState::FULL_SCREEN_INTERACTIVE);
}

void Game::removeBlackBars() {
    if (blackBars > 0) --blackBars;
}

bool Game::calculateDimensions() {
    if (!mainStage) return false;
    int oldW = w, oldH = h;
    w = evenFloor(mainStage->stageWidth());
    h = evenFloor(mainStage->stageHeight());
    return w != oldW || h != oldH;
}

void Game::applyStageResize() {
    if (calculateDimensions()) {
        if (context) context->resize(w, h);
        stageResized.dispatch(w, h);
    }
    stageResizedDuringLastFrame = false;
}

// ---- context loss --------------------------------------------------------------------------

void Game::onContextLost() {
    if (tick && tick->playing) {
        stoppedGameOnContextLost = true;
        pause();
    }
    if (context) context->contextLost();
}

void Game::onContextRestored() {
    if (context) context->contextRestored();
    if (tick && !tick->playing && stoppedGameOnContextLost) {
        // Cleared, so a later loss while the tick is stopped (between scenes) does not start it.
        stoppedGameOnContextLost = false;
        resume();
    }
}

// ---- exit ----------------------------------------------------------------------------------

void Game::exit() {
    if (tick && tick->playing)
        exitQueued = true;
    else
        _exit();
}

void Game::_exit() {
    if (exiting_) return;
    exiting_ = true;
    exitQueued = false;
    pause();
    removeStageListeners();
    if (platform::Application* app = platform::Application::current(); app && mainStage)
        app->setCloseHandler(nullptr);
    // _exit runs inside the engine's and the tick's own calls: what they stand on is kept
    // until the game goes.
    retiredEngine_ = std::move(engine);
    endSceneAndSystems(retiredEngine_.get());
    if (spritesheetManager) spritesheetManager->destroy();
    spritesheetManager.reset();
    if (audioAssetManager) audioAssetManager->destroy();
    audioAssetManager.reset();
    if (context) context->destroy();
    context.reset();
    if (view && mainStage) mainStage->removeChild(*view);
    retiredView_ = std::move(view);
    if (sceneContainer && mainStage) mainStage->removeChild(*sceneContainer);
    sceneContainer.reset();
    if (displayWatch_ && mainStage) mainStage->removeChild(*displayWatch_);
    mainStage = nullptr;
    if (tick) tick->remove(ITickProvider::Listener::method<&Game::update>(this));
    retiredTick_ = std::move(tick);
    knownScenes = nullptr;
    sceneQueue.clear();
    keyPoll.reset();
    ecs::core::Entity::clearEntityPools();
    script::collectCycles();
    PersistedData::finishWrites();    // the saves set last are on the disk before the process ends
    runtime::trace::reportRepeats();  // the counts of the last scene's repeated lines
    if (platform::Application* app = platform::Application::current()) app->requestExit(0);
}

int Game::runFrames() {
    platform::Application* app = platform::Application::current();
    QUENDREL_ASSERT(app, "the frames run on the live application");
    const int code = app->run();
    _exit();  // the first exit code stands
    return code;
}

// ---- frame loop ----------------------------------------------------------------------------

void Game::update(double dt) {
    PersistedData::reportFinishedWrites();  // a save written meanwhile that failed is traced here
    runtime::Ref<ecs::core::Engine> running = engine;  // _exit may let go of it meanwhile
    if (!running) return;
    // The stage cleared the window to its background just before it drew the view: a clear of
    // the window to that colour before anything draws is skipped.
    if (context && view && view->rendering() && view->stage()) {
        if (const auto background = view->stage()->backgroundColor()) {
            const auto [r, g, b, a] = rendering::RenderingContext::opaque(*background);
            context->noteWindowCleared(r, g, b, a);
        }
    }
    if (hasFocus) {
        running->update(dt);
        runtime::Ref<Scene> scene = currentScene;
        if (!scene) return;
        scene->update(dt);
    } else {
        {
            ecs::core::Engine::UpdatingScope updating(*running);
            for (ecs::core::System* s = running->systems().head; s; s = s->next)
                if (s->priority >= preRenderPriority && s->priority <= postRenderPriority) s->update(dt);
        }
        updateComplete();
    }
    openMenus.erase(
        std::remove_if(openMenus.begin(), openMenus.end(), [](const Value& m) { return m.isNull(); }),
        openMenus.end());
}

void Game::updateComplete() {
    if (exitQueued) _exit();
    // The targets the scene before left that this scene did not take in its start and first
    // frame (its cameras make theirs as they turn them on in that frame).
    if (context) context->releaseKeptFrameBuffers();
    if (context) context->releaseUndrawnAssetTextures();  // and the sheets it asked for but did not draw
    runtime::Ref<Scene> scene = currentScene;
    if (!scene) return;
    if (hasFocus) scene->updateComplete();
    scene = nullptr;  // a scene that ends below goes before the collection of its cycles
    if (stageResizedDuringLastFrame) applyStageResize();
    if (hasFocus && currentScene && currentScene->unloadScene) unloadCurrentScene();
}

void Game::pause() {
    if (tick) tick->stop();
}

void Game::resume() {
    if (tick) tick->start();
}

void Game::slomo(double factor) {
    if (tick) tick->timeAdjustment = factor;
}

std::string Game::get_currentSceneName() const { return currentScene ? currentScene->name : std::string(); }

double Game::getUnadjustedFrameTime() const { return tick ? tick->unadjustedFrameTime : 0.0; }

double Game::getTimeAdjustmentFactor() const { return tick ? tick->timeAdjustment : 1.0; }

Value Game::getSetting(std::string_view key) const { return gameData ? gameData->get(key) : Value(); }

// ---- scenes --------------------------------------------------------------------------------

std::string Game::getSceneFolderName(std::string_view sceneName) const {
    const Value* folder = sceneFolderNames ? sceneFolderNames->map.find(sceneName) : nullptr;
    return folder ? runtime::toString(*folder) : std::string();
}

void Game::registerScene(const std::string& name, const runtime::Class& sceneClass,
                         const std::string& folder) {
    if (!knownScenes) knownScenes = runtime::make<runtime::StringMap>();
    knownScenes->map.set(name, Value(runtime::ClassValue::of(sceneClass)));
    if (!sceneFolderNames) sceneFolderNames = runtime::make<runtime::StringMap>();
    if (!folder.empty()) sceneFolderNames->map.set(name, Value(folder));
}

void Game::start(const std::string& sceneName) {
    firstScene_ = sceneName;
    loadScene(sceneName);
}

const runtime::Class* Game::registeredScene(const std::string& name) const {
    const Value* registered = knownScenes ? knownScenes->map.find(name) : nullptr;
    auto* sceneClass = registered ? registered->as<runtime::ClassValue>() : nullptr;
    return sceneClass ? &sceneClass->cls : nullptr;
}

Value Game::get_scenePayload() const { return currentScene ? currentScene->payload : Value(); }

void Game::loadScene(const std::string& name, const Value& payload) {
    const runtime::Class* sceneClass = registeredScene(name);
    if (!sceneClass) {
        TRACE("No scene is registered under the name: " + name);
        return;
    }
    if (currentScene) {
        currentScene->end();
        sceneQueue.insert(sceneQueue.begin(), SceneRequest{sceneClass, payload, name});
    } else {
        loadSceneClass(*sceneClass, payload, name);
    }
}

void Game::loadSceneByClass(const runtime::Class& sceneClass, const Value& payload) {
    if (currentScene) {
        currentScene->end();
        sceneQueue.insert(sceneQueue.begin(), SceneRequest{&sceneClass, payload, std::nullopt});
    } else {
        loadSceneClass(sceneClass, payload);
    }
}

void Game::reloadScene() {
    if (runtime::Ref<Scene> scene = currentScene) {
        sceneQueue.insert(sceneQueue.begin(), SceneRequest{scene->getClass(), scene->payload, scene->name});
        scene->end();
    }
    openMenus.clear();
    blackBars = 0;
}

void Game::queueScene(const std::string& name, const Value& payload) {
    if (const runtime::Class* sceneClass = registeredScene(name))
        queueSceneClass(*sceneClass, payload);
    else
        TRACE("No scene is registered under the name: " + name);
}

void Game::queueSceneClass(const runtime::Class& sceneClass, const Value& payload) {
    sceneQueue.push_back(SceneRequest{&sceneClass, payload, std::nullopt});
}

void Game::loadSceneClass(const runtime::Class& sceneClass, const Value& payload, const std::string& name) {
    pause();  // the time spent loading never enters a frame
    runtime::Ref<Scene> scene;
    if (sceneClass.canConstruct())
        scene = runtime::Ref<Scene>(dynamic_cast<Scene*>(sceneClass.construct({}).get()));
    if (!scene) {
        TRACE("ERROR: Not a scene class: " + sceneClass.name());
        endFailedScene(name);
        return;
    }
    if (!name.empty()) scene->name = name;
    openMenus.clear();
    // The lines the scene before met again and again get their counts; the new scene reports
    // its broken content and traces its lines afresh.
    runtime::trace::reportRepeats();
    forgetReports();
    currentScene = scene;
    scene->init(this, sceneContainer.get(), payload);
    // A scene that runs out of memory on the way up is content too big for the machine (a
    // level that holds more than memory does): it fails like broken content, and dropping it
    // gives back what it took, so the scene after it can start.
    std::optional<std::string> failed;
    try {
        scene->start();
    } catch (const runtime::Failure& failure) {
        failed = runtime::toString(failure.value);
    } catch (const std::bad_alloc&) {
        failed = "it ran out of memory";
    }
    if (failed) {
        TRACE("ERROR: Scene " + (scene->name.empty() ? sceneClass.name() : scene->name) +
              " could not start: " + *failed);
        dropCurrentScene();
        endFailedScene(scene->name);
        return;
    }
    forceGC();
    platform::releaseFreedMemory();  // what the scene before freed goes back to the system
    resume();
}

void Game::unloadCurrentScene() {
    if (!currentScene) return;
    pause();
    dropCurrentScene();
    loadNextScene();
}

void Game::dropCurrentScene() {
    runtime::Ref<Scene> old = currentScene;  // still current while it is cleaned up
    if (context) context->keepTargets = true;  // for the next scene's cameras
    old->cleanup();
    if (context) context->keepTargets = false;
    currentScene = nullptr;
    ecs::core::Entity::clearEntityPools();  // with the scene go its pooled entities
    old = nullptr;                          // and what the scene object itself held
    forceGC();                              // and the reference cycles its values formed
    // The pools' chunks the scene's objects alone filled go back, so that the next scene's
    // objects of other sizes do not pile new chunks on top of them.
    ecs::SizeClassPool* pools[] = {&ecs::SizeClassPool::components(), &ecs::SizeClassPool::shared()};
    ecs::SizeClassPool::releaseEmptyChunks(pools);
}

void Game::loadNextScene() {
    if (!sceneQueue.empty()) {
        SceneRequest next = std::move(sceneQueue.front());
        sceneQueue.erase(sceneQueue.begin());
        loadSceneClass(*next.scene, next.payload, next.sceneName.value_or(""));
    } else if (const runtime::Class* first = registeredScene(firstScene_)) {
        loadSceneClass(*first, {}, firstScene_);
    } else {
        resume();  // no scene: the frames run on, and closing the window still ends the game
    }
}

// A scene that could not be made or started ends at once, except the first scene with
// nothing queued: there is nothing to go back to, so the frames run on without a scene.
void Game::endFailedScene(const std::string& name) {
    if (sceneQueue.empty() && name == firstScene_)
        resume();
    else
        loadNextScene();
}

void Game::forceGC() { script::collectCycles(); }

void Game::addMenuOpen(const Value& menu) {
    if (openMenus.empty()) {
        if (runtime::Ref<Scene> scene = currentScene) scene->menuShown();
        if (HudControl* h = hud()) h->hideLayers();
    }
    if (std::find(openMenus.begin(), openMenus.end(), menu) == openMenus.end()) openMenus.push_back(menu);
}

void Game::removeMenuOpen(const Value& menu) {
    auto open = std::find(openMenus.begin(), openMenus.end(), menu);
    if (open != openMenus.end()) openMenus.erase(open);
    if (!openMenus.empty()) return;
    if (runtime::Ref<Scene> scene = currentScene) scene->menuHidden();
    if (HudControl* h = hud()) h->showLayers();
}

bool Game::menuShowingBesides(const Value& menu) const {
    return std::any_of(openMenus.begin(), openMenus.end(), [&](const Value& open) { return !(open == menu); });
}

void Game::hideHudLayers() {
    if (HudControl* h = hud()) h->hideLayers();
}

void Game::showHudLayers() {
    if (HudControl* h = hud()) h->showLayers();
}

// The HUD belongs to the game's own layer, above this one: the first system that implements
// the shell's HUD interface. The engine's answer follows the system list, so a scene's cleanup
// that removes the HUD before another system that still closes a menu finds none.
// The engine is null once the game has exited: the systems torn down after it may still ask.
HudControl* Game::hud() { return engine ? engine->getSystem<HudControl>() : nullptr; }

// ---- saves ---------------------------------------------------------------------------------

std::vector<std::shared_ptr<PersistedData>> Game::getSaves(std::string_view name,
                                                           const std::vector<std::string>& listed) {
    if (listed.empty()) return PersistedData::listSaves(name);
    return PersistedData::listSaves(name, [&listed](std::string_view key) {
        return std::find(listed.begin(), listed.end(), key) != listed.end();
    });
}

void Game::loadSaveByName(std::string_view name) {
    for (const auto& save : allSaves)
        if (save && save->dataName == name) {
            loadSaveByFile(save);
            return;
        }
}

void Game::loadSaveByFile(const std::shared_ptr<PersistedData>& save) {
    if (!save) return;
    currentSave = save;
    save->load();
}

void Game::loadLatestSave() {
    if (allSaves.empty()) {
        startNewSave();
        return;
    }
    if (allSaves.size() == 1) {
        loadSaveByFile(allSaves.front());
        return;
    }
    std::int64_t best = 0;
    std::shared_ptr<PersistedData> chosen;
    for (const auto& save : allSaves) {
        const std::optional<std::string> date = savefile::read(save.get(), &savefile::SaveRecord::date);
        std::int64_t time = date ? PersistedData::parseDateText(*date) : 0;
        if (time > best) {
            best = time;
            chosen = save;
        }
    }
    if (chosen) loadSaveByFile(chosen);
}

std::string Game::uniqueSaveName(const std::string& base) const {
    auto taken = [this](const std::string& name) {
        for (const auto& save : allSaves)
            if (save && save->dataName == name) return true;
        return platform::fileExists(PersistedData::getDataPath(name));
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void Game::startNewSave() {
    PersistedData::finishWrites();  // the files are all there to choose a free name among
    std::string digits = PersistedData::currentDateText();
    for (char removed : {' ', '/', '-', ':'})
        digits.erase(std::remove(digits.begin(), digits.end(), removed), digits.end());
    auto save = std::make_shared<PersistedData>();
    save->dataName = uniqueSaveName(digits);
    savefile::set(*save, &savefile::SaveRecord::loot, Value(0), true);
    allSaves.push_back(save);
    save->save();
    loadSaveByFile(save);
}

void Game::showSaveIcon() {
    if (!engine) return;
    if (!saveIcon) {
        Value definition = entityDefinitions->get("saveIcon");
        if (definition.isNull()) {
            TRACE("No entity definition named: saveIcon");
            return;
        }
        saveIcon = Entity::create(definition);
    }
    if (!saveIcon->alive) engine->addEntity(saveIcon.get());
    if (auto* transform = saveIcon->get<core::TransformComponent>())
        transform->positionFromValues(w - 25, h - 15);
    if (auto* tweener = saveIcon->get<core::TweenerComponent>()) tweener->reset();
}

// ---- spawning ------------------------------------------------------------------------------

Entity* Game::spawn(std::string_view name, double x, double y, double rotation, double scale) {
    runtime::Value definition = entityDefinitions->get(name);
    if (definition.isNull()) return nullptr;
    return spawnEntityDefinition(definition, x, y, rotation, scale);
}

Entity* Game::spawnEntityDefinition(const runtime::Value& definition, double x, double y, double rotation,
                                    double scale) {
    using core::TransformComponent;
    runtime::Ref<Entity> entity = Entity::create(definition);
    auto* transform = entity->get<TransformComponent>();
    if (!transform) {
        auto created = Component::create<TransformComponent>();
        entity->add(created.get());
        transform = created.get();
    }
    if (x != 0 || y != 0) transform->positionFromValues(x, y);
    if (rotation != 0) transform->rotate(rotation);
    if (scale != 0) transform->localScaleFromValues(scale, scale);
    engine->addEntity(entity.get());
    return entity.get();
}

Entity* Game::spawnAtHotspot(std::string_view name, std::string_view hotspotName, double x, double y,
                             double rotation, double scale, bool useFacing) {
    auto* hotspots = engine ? engine->getSystem<navigation::HotspotSystem>() : nullptr;  // null after exit
    if (!hotspots) return nullptr;
    auto criteria = runtime::newRecord();
    criteria->set("name", hotspotName);
    const navigation::HotspotSystem::HotspotNodes matching = hotspots->getMatchingHotspots(Value(criteria), false);
    if (matching.empty()) return nullptr;
    return spawnAtSpecifiedHotspot(name, matching.front(), x, y, rotation, scale, useFacing);
}

Entity* Game::spawnAtSpecifiedHotspot(std::string_view name, const navigation::HotspotNode* hotspot, double x,
                                      double y, double rotation, double scale, bool useFacing) {
    if (!hotspot) return nullptr;
    if (useFacing && hotspot->waypoint->hasFacing) rotation = hotspot->waypoint->radFacing;
    const geom::Vec2 at = hotspot->transform->get_position() + geom::Vec2(x, y);
    return spawn(name, at.x, at.y, rotation, scale);
}

void registerGameClasses() {
    util::registerGLUtilsClasses();
    core::registerCoreClasses();
    rendering::registerSpriteClasses();
    rendering::registerRenderSystemClasses();
    rendering::registerTextClasses();
    audio::registerAudioClasses();
    physics::registerPhysicsClasses();
    movement::registerMovementClasses();
    control::registerControlClasses();
    ai::registerAIClasses();
    steering::registerSteeringClasses();
    tiled::registerTiledClasses();
    navigation::registerNavigationClasses();
    spriter::registerSpriterClasses();
    (void)Scene::staticClass();
    (void)Game::staticClass();
}

}  // namespace tarnwick::engine
