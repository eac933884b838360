// The game as a player starts it, for the content checks: the main class over the game's own
// assets (linked into a scratch root, saves in scratch storage) on the offscreen window.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "RenderScene.h"
#include "SceneFixture.h"
#include "ecs/core/Engine.h"
#include "engine/ai/AIComponent.h"
#include "engine/ai/AISystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "heist/scenes/LevelBase.h"
#include "heist/TheQuendrel.h"
#include "heist/ui/VeskerHUDSystem.h"

namespace content_testing {

class ContentGame : public app_testing::GameTest {
protected:
    void SetUp() override {
        app_testing::GameTest::SetUp();
        vesker::registerTheQuendrelClasses();
        previousRoot_ = runtime::assets::root();
        app_testing::linkGameAssets(storage.path("assets"));
        startApplication({"-window"}, app_testing::testWindow(windowWidth, windowHeight));
        ::testing::internal::CaptureStdout();  // the GPU report
        quendrel = runtime::make<vesker::TheQuendrel>();
        ::testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        if (quendrel && quendrel->engine) quendrel->_exit();  // takes the scene down while the shell stands
        quendrel = nullptr;
        runtime::assets::setRoot(previousRoot_);
        app_testing::GameTest::TearDown();
    }
    // Whether the frames draw the game's pictures (on unless told). A check that reads no pixel
    // may run its frames unseen (platform::Stage::leavePicturesOut): every system runs as
    // always and the light levels the guards see by are drawn; only the window's picture and
    // the cameras' own are left out, back whole from the first frame drawn again.
    void drawPictures(bool on) {
        app_testing::showPictures(*app, on);
    }
    // Draws one more frame and saves the window's picture of it as "<name>.png" under the build
    // folder; the frames after it run unseen again.
    void savePicture(const std::string& name) {
        drawPictures(true);
        frameAfter(16);
        rendering_testing::savePixels(name, rendering_testing::readPixels(windowWidth, windowHeight));
        drawPictures(false);
    }

    // Loads the scene registered as `name` and runs frames until it is the current one; false
    // when it never becomes current.
    bool enter(const std::string& name) {
        quendrel->loadScene(name);
        for (int i = 0; i < 10; ++i) {
            frameAfter(16);
            if (quendrel->currentScene && quendrel->currentScene->name == name) return true;
        }
        return false;
    }

    // Puts every crew member on the level into the car named "getawayCar" by the step a crew
    // order ends with ("getInVehicle"); false without a car or a crew, or when one stays out.
    bool boardCrew() {
        ecs::core::Engine& engine = *quendrel->engine;
        ecs::core::Entity* car = engine.getEntityByName("getawayCar");
        auto* ais = engine.getSystem<tarnwick::engine::ai::AISystem>();
        const std::vector<ecs::core::Entity*> crew = engine.getEntitiesByTag("goon");
        const tarnwick::engine::ai::StepHandler* getIn = ais ? ais->stepHandler("getInVehicle") : nullptr;
        if (!car || !getIn || crew.empty()) return false;
        auto params = runtime::newRecord();
        params->set("vehicleEntity", runtime::Value(runtime::Ref<ecs::core::Entity>(car)));
        for (ecs::core::Entity* member : crew) {
            auto* ai = member->get<tarnwick::engine::ai::AIComponent>();
            const auto result = ai ? (*getIn)(runtime::Value(params), member, nullptr) : std::nullopt;
            if (!result) return false;
            if (!ai->currentPlan) ai->currentPlan = runtime::make<tarnwick::engine::ai::Plan>();
            ai->checkState = false;
            auto& steps = ai->currentPlan->steps;
            steps.insert(steps.begin(), result->nodes.begin(), result->nodes.end());
        }
        for (int i = 0; i < 10 && !engine.getEntitiesByTag("goon").empty(); ++i) frameAfter(16);
        return engine.getEntitiesByTag("goon").empty();
    }
    // Enters the scene as the game does: a heist is entered from the city map after the crew got
    // into the hideout's car, and the level spawns that mission's crew.
    bool enterWithCrew(const std::string& name) {
        if (name == "Splash" || name == "Map" || name == "Hideout") return enter(name);
        return enter("Hideout") && boardCrew() && enter(name);
    }

    // Enters the level with its crew and answers its ready prompt, as the player starts a heist;
    // false when the level or its prompt never comes.
    bool playLevel(const std::string& name) {
        if (!enterWithCrew(name)) return false;
        auto* hud = quendrel->engine->getSystem<vesker::ui::VeskerHUDSystem>();
        if (!hud || !runUntil([&] { return hud->ready != nullptr; }, 120)) return false;
        hud->readyClicked(nullptr);
        frameAfter(16);
        return true;
    }
    // Presses and releases the key through the event pump, a frame each.
    void pressKey(SDL_Keycode sym) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = sym;
            SDL_PushEvent(&e);
            frameAfter(16);
        }
    }

    // Runs frames until the condition holds; false when it never does within `frames`.
    template <class Condition>
    bool runUntil(Condition done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frameAfter(16);
        }
        return done();
    }

    // Clicks the entity with the button (the left one unless told) through the event pump,
    // where the player sees it: a screen element where it stands, a world entity after the
    // view was centred on it.
    void clickOn(ecs::core::Entity& target, bool onScreen, Uint8 button = SDL_BUTTON_LEFT) {
        namespace te = tarnwick::engine;
        auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
        te::rendering::CameraComponent* camera =
            onScreen ? quendrel->engine->getSystem<te::rendering::CameraSystem>()->screen.get()
                     : level ? level->worldCameraComponent.get() : nullptr;
        if (!camera) return;
        if (!onScreen) {
            level->lookAtEntities({&target});
            for (int i = 0; i < 3; ++i) frameAfter(16);
        }
        pressAt(*camera, target.get<te::core::TransformComponent>()->get_position(), button);
    }
    // Clicks the floor at the world point, the view centred on the entity beside it first.
    void clickFloor(geom::Vec2 world, ecs::core::Entity& beside, Uint8 button = SDL_BUTTON_LEFT) {
        auto* level = dynamic_cast<vesker::scenes::LevelBase*>(quendrel->currentScene.get());
        if (!level || !level->worldCameraComponent) return;
        level->lookAtEntities({&beside});
        for (int i = 0; i < 3; ++i) frameAfter(16);
        pressAt(*level->worldCameraComponent, world, button);
    }
    // The pointer moved to the point's pixel, then the button pressed and released there.
    void pressAt(tarnwick::engine::rendering::CameraComponent& camera, geom::Vec2 world, Uint8 button) {
        geom::Vec2 pixel;
        camera.worldToScreen(pixel, world);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(pixel.x);
        motion.motion.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&motion);
        for (int i = 0; i < 3; ++i) frameAfter(16);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = motion.motion.x;
            e.button.y = motion.motion.y;
            SDL_PushEvent(&e);
        }
        for (int i = 0; i < 2; ++i) frameAfter(16);
    }

    runtime::Ref<vesker::TheQuendrel> quendrel;
    // The offscreen window; a check that looks at the game's own view sets the window size the
    // game opens with before SetUp.
    int windowWidth = 320;
    int windowHeight = 240;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace content_testing
