// The character UI under test on the offscreen GL window: the rendering tests' scene (a
// world camera, the renderer) with a screen camera for the UI layer, the physics, the pixel
// text, the timed removal and the planner, the game's character UI definitions and the
// atlases they name. Helpers place characters and save what was drawn.
#pragma once

#include <string>

#include "RenderScene.h"
#include "ecs/core/Engine.h"
#include "engine/EntityDefinitionsLoader.h"
#include "engine/ai/AIClasses.h"
#include "engine/ai/AISystem.h"
#include "engine/control/ControlClasses.h"
#include "engine/core/GarbageCollectorSystem.h"
#include "engine/core/TransformComponent.h"
#include "engine/game/DestroyerSystems.h"
#include "engine/game/EngineGameClasses.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBodyComponent.h"
#include "engine/rendering/cameras/CameraComponent.h"
#include "engine/rendering/cameras/CameraSystem.h"
#include "engine/rendering/layers/GameLayers.h"
#include "engine/rendering/text/PixelTextSystem.h"
#include "heist/components/ComponentsClasses.h"
#include "heist/rules/RulesClasses.h"
#include "heist/tables/CollisionCategoryDefinitions.h"
#include "heist/tables/LayerDefinitions.h"
#include "heist/ui/UiClasses.h"
#include "runtime/Content.h"
#include "runtime/Objects.h"
#include "support/Values.h"

namespace ui_testing {

using ecs::core::Entity;
using geom::Vec2;
using runtime::Ref;
using runtime::Value;
using tarnwick::engine::Component;
using tarnwick::engine::core::TransformComponent;
namespace te = tarnwick::engine;
namespace layers = tarnwick::engine::rendering::layers;

class UiScene : public rendering_testing::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        te::physics::registerPhysicsClasses();
        te::control::registerControlClasses();
        te::ai::registerAIClasses();
        te::game::registerEngineGameClasses();
        vesker::rules::registerHeistRulesClasses();
        te::rendering::registerTextClasses();
        vesker::components::registerComponentsClasses();
        vesker::ui::registerUiClasses();
        (void)vesker::CollisionCategoryDefinitions::staticClass();
        (void)vesker::LayerDefinitions::staticClass();
        for (auto [name, file, density] :
             {std::tuple{"ui", "ui", 64}, {"ingame-ui", "ui", 64}, {"ui_screen", "ui", 1}, {"ui_fonts", "font", 1}}) {
            auto entry = runtime::newRecord();
            entry->set("bitmap", std::string("assets/spritesheets/") + file + ".png");
            entry->set("definitions", std::string("assets/spritesheets/") + file + ".xml");
            entry->set("pixelDensity", density);
            entry->set("mipmap", false);
            sheets->addSpriteSheet(name, Value(entry));
        }
        game.definitions = runtime::newRecord();
        te::EntityDefinitionsLoader loader;
        loader.load("assets/definitions/CharacterUIEntityDefinitions.hx", game.definitions);
        add(runtime::make<te::physics::PhysicsSystem>(128.0), 2);
        add(runtime::make<te::ai::AISystem>(), 5);
        add(runtime::make<te::rendering::PixelTextSystem>(), 14);
        add(runtime::make<te::game::TimerDestroyerSystem>(), 3);
        add(runtime::make<te::core::GarbageCollectorSystem>(), 19);
    }
    template <class S>
    S* add(Ref<S> system, int priority) {
        engine->addSystem(system.get(), priority, &game);
        system->init();
        return system.get();
    }
    // The world camera at (x, y) with `scale` pixels to the unit, and the UI layer's camera
    // (pixels from the top-left corner, y down, where screen bodies copy world positions to).
    te::rendering::CameraComponent& cameraAt(double x, double y, double scale = 32) {
        te::rendering::CameraComponent& world =
            addCamera({layers::LAYER_FLOOR, layers::LAYER_OBJECTS, layers::LAYER_IN_GAME_UI}, x, y, scale);
        Ref<Entity> screen = cameras->createDefaultScreenCamera({layers::LAYER_UI}, 1);
        screen->get<te::rendering::CameraComponent>()->screenProjection = true;
        engine->addEntity(screen.get());
        return world;
    }
    Value definition(const char* name) { return runtime::content::get(Value(game.definitions), name); }
    // An entity with a transform at (x, y) and a world body, in the engine unless asked not.
    Ref<Entity> placed(double x, double y, bool add = true) {
        auto e = Entity::construct();
        auto t = Component::create<TransformComponent>();
        t->localPositionFromValues(x, y);
        e->add(t);
        e->add(Component::create<te::physics::RigidBodyComponent>(
            Value(test_support::record({{"isDynamic", Value(false)}, {"layer", Value(layers::LAYER_OBJECTS)}}))));
        if (add) engine->addEntity(e.get());
        return e;
    }
    // Draws a frame and saves the window under the rendering pictures' folder.
    std::string picture(const std::string& name) {
        frame(0);
        return rendering_testing::savePixels(name, window()).string();
    }
};

}  // namespace ui_testing
